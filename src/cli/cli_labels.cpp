/*
 * Turns the words of the labels command into label pages for a PDF file or a printer queue. The
 * list options are taken out first and the rest is parsed into a request, so wrong words are
 * refused before the application starts or the store is opened. The records come from an ID list
 * or from the sorted and filtered list, and both ways end in one vector of pointers into a list
 * that must outlive the output. A label left out makes the command fail, while characters lost
 * from a barcode only give a warning.
 */
#include "cli/cli_commands.h"
#include "cli/list_options.h"
#include "labels/add_label_page.h"
#include "labels/label_font.h"
#include "labels/label_limits.h"
#include "labels/label_print_jobs.h"
#include "labels/print_list.h"
#include "labels/stock_labels_pdf.h"
#include "labels/text_measure.h"

#include <QGuiApplication>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// What the labels command was asked for, beyond the list options.
struct LabelsRequest {
    // Has a value in every request TakeLabelsRequest returns, so RunLabelsCommand dereferences it
    // without a check.
    std::optional<LabelTape> Tape;
    // Exactly one of PdfPath and Printer is non-empty in a returned request; an empty one means
    // that output was not asked for.
    std::string PdfPath;
    std::string Printer;
    // No value means that the list options choose the rows.
    std::optional<std::vector<std::int64_t>> Ids;
    LabelOptions Options;
    // The fonts named on the command line; the others start from the options dialog's default.
    std::optional<QString> TextFontName;
    std::optional<QString> BarcodeFontName;
};

// The whole word must be the number. from_chars stops at the first character it cannot use, so
// "12x" leaves `end` at the x and is refused; a leading space or "+" and a number out of range are
// refused too. It ignores the locale, so a fraction is written with a period, as in 2.5.
template <typename Number> Number ParseNumber(const std::string& option, const std::string& value) {
    Number number{};
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        throw CliUsageError{"bad " + option + " value \"" + value + "\""};
    }
    return number;
}

LabelTape ParseTape(const std::string& value) {
    if (const LabelTapeInfo* tape = TapeOfCliWord(value)) {
        return tape->Tape;
    }
    throw CliUsageError{"bad --tape value \"" + value + "\": expected " + TapeCliWords(" or ")};
}

// The flags come first and go on to the next word; what remains must be an option followed by its
// value. An option given twice keeps the later value.
LabelsRequest TakeLabelsRequest(const std::vector<std::string>& words) {
    LabelsRequest request;
    for (std::size_t word = 0; word < words.size(); ++word) {
        const std::string& option = words[word];
        if (option == "--bold") {
            request.Options.TextBold = true;
            continue;
        }
        if (option == "--barcode-bold") {
            request.Options.BarcodeBold = true;
            continue;
        }
        if (option == "--check-character") {
            request.Options.CheckCharacter = true;
            continue;
        }
        // The last word has no value after it. "--pdf" here is told that it needs a value, while a
        // word without the dashes, such as "foo", is reported as unknown.
        if (word + 1 >= words.size()) {
            throw CliUsageError{option.rfind("--", 0) == 0
                                    ? option + " needs a value"
                                    : "unknown option \"" + option + "\" for labels"};
        }
        // Moves the loop past the value, which is taken whatever it looks like: "--pdf --bold"
        // names a file "--bold" and does not turn bold on.
        const std::string& value = words[++word];
        if (option == "--tape") {
            request.Tape = ParseTape(value);
        } else if (option == "--pdf") {
            request.PdfPath = value;
        } else if (option == "--printer") {
            request.Printer = value;
        } else if (option == "--ids") {
            request.Ids = ParseIdList(value);
            // Without this check a bad list would look the same as no --ids, and the command would
            // print the rows of the list instead.
            if (!request.Ids) {
                throw CliUsageError{"bad --ids value \"" + value +
                                    "\": expected IDs joined by \",\", such as 12,15,27"};
            }
        } else if (option == "--font") {
            request.TextFontName = QString::fromStdString(value);
        } else if (option == "--font-size") {
            request.Options.TextFontSize = ParseNumber<int>(option, value);
            if (request.Options.TextFontSize < kSmallestTextFontSize ||
                request.Options.TextFontSize > kLargestTextFontSize) {
                throw CliUsageError{"bad --font-size value \"" + value + "\": the font size is " +
                                    std::to_string(kSmallestTextFontSize) + " to " +
                                    std::to_string(kLargestTextFontSize) + " points"};
            }
        } else if (option == "--barcode-font") {
            request.BarcodeFontName = QString::fromStdString(value);
        } else if (option == "--ratio") {
            request.Options.WideBarRatio = ParseNumber<double>(option, value);
        } else {
            throw CliUsageError{"unknown option \"" + option + "\" for labels"};
        }
    }
    if (!request.Tape) {
        throw CliUsageError{"labels needs --tape " + TapeCliWords(" or --tape ")};
    }
    // The two sides are equal when both outputs are missing and also when both are given, so one
    // comparison refuses both cases.
    if (request.PdfPath.empty() == request.Printer.empty()) {
        throw CliUsageError{"labels needs either --pdf OUT or --printer QUEUE"};
    }
    return request;
}

// Tells whether a list option would change the rows. An empty filter text counts as no filter.
bool ChoosesRows(const ListOptions& options) {
    return options.ShowInactive || !options.Filter.empty() || !options.Sort.empty();
}

// Fonts need a GUI application; without a display setting it runs on the offscreen platform.
std::unique_ptr<QGuiApplication> StartGuiApplication() {
    // Qt allows one application object per process, so an existing one is used, and the null
    // result leaves the caller nothing to destroy.
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // Must come before the application is made, which is when Qt picks its platform. A platform
    // the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and not locals of this function.
    static int argc = 1;
    static char name[] = "stock-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

// Writes the label pages the preview would show to a PDF file, or prints them on a CUPS queue as
// the preview's Print does, one job per label: the records of --ids in the store's order, or
// else the rows the list options select in the grid's order.
int RunLabelsCommand(const CliContext& context) {
    // A copy, because TakeListOptions removes words from it. It has to run before
    // TakeLabelsRequest, which would refuse --filter or --sort as unknown.
    std::vector<std::string> words = context.Args;
    const ListOptions listOptions = TakeListOptions(words);
    const LabelsRequest request = TakeLabelsRequest(words);
    if (request.Ids && ChoosesRows(listOptions)) {
        throw CliUsageError{"--ids cannot be combined with --inactive, --filter or --sort"};
    }
    // Held until the command returns and declared before the measurer and the report, so it is
    // destroyed after them.
    const auto application = StartGuiApplication();
    const auto opened = OpenStore(context.Store, context.BusyTimeout);
    TDataMan& store = *opened;

    // One of these two owns the records, depending on --ids. They stand outside the branches
    // because `records` only points into them and is used until the end.
    std::unique_ptr<TOrmStockList> printList;
    std::optional<ListedStock> listed;
    std::vector<const TOrmStock*> records;
    if (request.Ids) {
        // Null means that the read failed. A list that was read but is empty goes on to "Nothing
        // to print" below.
        printList = RetrievePrintList(store, *request.Ids);
        if (!printList) {
            return ReportReadFailure(store.FileName(), store.LastError(), context.Err);
        }
        for (const TOrmStock& stock : *printList) {
            records.push_back(&stock);
        }
    } else {
        listed.emplace(store, listOptions);
        if (listed->Outcome() == LoadOutcome::NoList) {
            return ReportReadFailure(store.FileName(), listed->StoreError(), context.Err);
        }
        records = listed->VisibleRecords();
    }
    if (records.empty()) {
        context.Err << "Nothing to print\n";
        return kExitFailure;
    }

    // The same fonts the options dialog starts from, unless named.
    LabelOptions options = request.Options;
    const QString defaultFamily = DefaultLabelFontFamily();
    options.TextFontName = request.TextFontName.value_or(defaultFamily);
    options.BarcodeFontName = request.BarcodeFontName.value_or(defaultFamily);
    const FontMetricsMeasurer measurer;
    // Called by hand for each label when printing, and handed to the PDF export as a callback. It
    // leaves the exit code alone.
    const auto warnLosingCharacters = [&](const LabelPage& page, int index) {
        for (const QString& label : LabelLosingCharacters(page, index)) {
            if (page.Content.SerialNo.isEmpty()) {
                // Its line says it gets no barcode.
                context.Err << "stock-cli: " << label.toStdString() << "\n";
            } else {
                context.Err << "stock-cli: the barcode of " << label.toStdString()
                            << " leaves out characters Code 39 cannot encode\n";
            }
        }
    };
    // A label too long to make is named as it is left out; the command then fails.
    std::size_t leftOut = 0;
    const auto warnLeftOut = [&](const QString& label) {
        context.Err << "stock-cli: " << label.toStdString() << ": left out\n";
        ++leftOut;
    };
    if (!request.Printer.empty()) {
        LabelReport report;
        for (const TOrmStock* stock : records) {
            AddStockLabel(*request.Tape, report, *stock, options, measurer);
            // Looks at the last page after each label, so the warnings come in the order of the
            // records. Page indexes start at 0: with three pages the last is 2.
            warnLosingCharacters(report.Page(report.PageCount() - 1), report.PageCount() - 1);
        }
        const LabelQueue queue(QString::fromStdString(request.Printer));
        // A paused queue keeps the jobs until it is resumed; one that refuses them stays an
        // error, which Send reports.
        if (queue.Paused() && !queue.RefusesJobs()) {
            context.Err << "stock-cli: " << queue.Condition()
                        << "; the labels wait there until it is resumed\n";
        }
        const LabelPrintChoice choice;
        const QueuedLabels queued = queue.Send(queue.LayOut(report, measurer), choice);
        for (const QString& label : queued.LeftOut) {
            warnLeftOut(label);
        }
        if (!queued.Jobs.empty()) {
            context.Out << SentLabelsText(queued.Labels, queue.Name(), queued.Jobs).toStdString()
                        << "\n";
        }
        // The other labels' jobs have already been sent when this reports a failure, so running
        // the same command again would send them a second time.
        return queued.LeftOut.isEmpty() ? kExitOk : kExitFailure;
    }
    ExportStockLabelsPdf(*request.Tape, records, options, measurer, request.PdfPath,
                         warnLosingCharacters, warnLeftOut);
    // The export has called warnLeftOut by now, so the count is final: 10 records with 2 left out
    // give "8 labels written" and exit code 1.
    context.Out << records.size() - leftOut << " labels written to " << request.PdfPath << "\n";
    return leftOut == 0 ? kExitOk : kExitFailure;
}
