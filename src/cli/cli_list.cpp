#include "cli/cli_commands.h"
#include "cli/list_options.h"
#include "list/cell_text.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace {

// Writes a cell so that the row stays one line of ten cells: a tab, a line feed, a carriage
// return and the backslash itself are written as \t, \n, \r and \\.
void PrintCell(std::ostream& out, std::string_view text) {
    for (;;) {
        const auto special = text.find_first_of("\t\n\r\\");
        out << text.substr(0, special);
        if (special == std::string_view::npos) {
            return;
        }
        switch (text[special]) {
        case '\t':
            out << "\\t";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        default:
            out << "\\\\";
        }
        text.remove_prefix(special + 1);
    }
}

// Prints one line of the ten columns' texts in index order, tab-separated.
template <typename Text> void PrintColumns(std::ostream& out, Text text) {
    for (int column = 0; column < kStockColumnCount; ++column) {
        out << (column > 0 ? "\t" : "");
        PrintCell(out, text(column));
    }
    out << '\n';
}

void PrintCaptions(std::ostream& out) {
    PrintColumns(out, [](int column) { return StockColumnCaption(column); });
}

void PrintRecord(std::ostream& out, const TOrmStock& record) {
    PrintColumns(out, [&record](int column) { return CellText(record, column, "."); });
}

// Lines held until the read they come from is complete, so that a read that fails on the way
// writes no part of the list: in an unnamed temporary file, so that a long list is not held
// in memory.
class HeldLines {
public:
    HeldLines() {
        if (!FFile) {
            throw std::runtime_error(std::string("cannot make a temporary file: ") +
                                     std::strerror(errno));
        }
    }

    std::ostream& Lines() { return FLines; }
    // Moves the lines written so far to the file.
    void Hold() {
        const std::string lines = std::move(FLines).str();
        FLines.str({});
        if (std::fwrite(lines.data(), 1, lines.size(), FFile.get()) != lines.size()) {
            throw std::runtime_error(std::string("cannot write a temporary file: ") +
                                     std::strerror(errno));
        }
    }
    // Writes every line held to `out`.
    void WriteTo(std::ostream& out) {
        Hold();
        std::rewind(FFile.get());
        std::vector<char> chunk(kChunkBytes);
        while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), FFile.get())) {
            out.write(chunk.data(), static_cast<std::streamsize>(read));
        }
    }

private:
    static constexpr std::size_t kChunkBytes = 1 << 20;
    struct FileClose {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileClose> FFile{std::tmpfile()};
    std::ostringstream FLines;
};

// Prints the rows in the store's order as the store reads them, a batch at a time, so the
// list is never held whole; the output is the one of the list in the grid.
int PrintRowsAsRead(TDataMan& store, StockRows rows, const CliContext& context) {
    HeldLines held;
    PrintCaptions(held.Lines());
    std::int64_t count = 0;
    std::exception_ptr failure;
    const bool read = store.VisitRecords(rows, [&](TOrmStockList& batch) {
        for (const TOrmStock& record : batch) {
            PrintRecord(held.Lines(), record);
        }
        count += static_cast<std::int64_t>(batch.size());
        // A failed write ends the read and is thrown once the store has ended it.
        try {
            held.Hold();
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
        return true;
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!read) {
        return ReportReadFailure(store.FileName(), store.LastError(), context.Err);
    }
    if (count == 0) {
        context.Err << "No records\n";
    }
    held.WriteTo(context.Out);
    context.Err << StockListModel::StatusText(count, false).toStdString() << "\n";
    return kExitOk;
}

} // namespace

// Prints the grid as the window would show it: the captions, then one line per visible row
// with the cells' texts, tab-separated; the status text ends standard error.
int RunListCommand(const CliContext& context) {
    std::vector<std::string> words = context.Args;
    const ListOptions options = TakeListOptions(words);
    if (!words.empty()) {
        throw CliUsageError{"unknown option \"" + words.front() + "\" for list"};
    }
    const auto opened = OpenStore(context.Store, context.BusyTimeout);
    TDataMan& store = *opened;
    if (options.InStoreOrder()) {
        return PrintRowsAsRead(store, options.Rows(), context);
    }
    const ListedStock listed(store, options);
    if (const auto exitCode = ReportEmptyLoad(listed, store.FileName(), context.Err)) {
        return *exitCode;
    }
    PrintCaptions(context.Out);
    const StockListModel& model = listed.Model();
    for (int row = 0; row < model.VisibleCount(); ++row) {
        PrintRecord(context.Out, *model.GetNodeRecord(row));
    }
    context.Err << listed.Model().StatusText().toStdString() << "\n";
    return kExitOk;
}

// Prints the items each serial number names, active or not, as a scan in the window finds
// them: the captions, then per serial number its items' rows in the store's order. A serial
// number that names none is reported and makes the exit code 1.
int RunFindCommand(const CliContext& context) {
    const std::vector<std::string>& serials = context.Args;
    if (serials.empty()) {
        throw CliUsageError{"find needs a serial number"};
    }
    if (const auto option =
            std::find_if(serials.begin(), serials.end(),
                         [](const std::string& word) { return word.starts_with("--"); });
        option != serials.end()) {
        throw CliUsageError{"unknown option \"" + *option + "\" for find"};
    }
    const auto opened = OpenStore(context.Store, context.BusyTimeout);
    // Each serial number's rows, active and inactive, in ID order.
    std::vector<TOrmStockList> found;
    for (const std::string& serial : serials) {
        auto items = opened->RetrieveBySerial(serial, StockRows::All);
        if (!items) {
            return ReportReadFailure(opened->FileName(), opened->LastError(), context.Err);
        }
        found.push_back(std::move(*items));
    }
    PrintCaptions(context.Out);
    int exitCode = kExitOk;
    for (std::size_t index = 0; index < serials.size(); ++index) {
        if (found[index].empty()) {
            context.Err << "stock-cli: no item with serial number \"" << serials[index] << "\"\n";
            exitCode = kExitFailure;
        }
        for (const TOrmStock& record : found[index]) {
            PrintRecord(context.Out, record);
        }
    }
    return exitCode;
}
