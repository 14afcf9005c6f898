#include "cli/cli_commands.h"
#include "cli/list_options.h"
#include "list/cell_text.h"
#include "list/stock_columns.h"
#include "store/serial_match.h"

#include <algorithm>
#include <ostream>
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
    const ListedStock listed(store, options);
    if (const auto exitCode = ReportEmptyLoad(listed, store.FileName(), context.Err)) {
        return *exitCode;
    }
    PrintColumns(context.Out, [](int column) { return StockColumnCaption(column); });
    for (const TOrmStock* record : listed.VisibleRecords()) {
        PrintColumns(context.Out, [record](int column) { return CellText(*record, column, "."); });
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
    const auto records = opened->RetrieveRecords();
    if (!records) {
        return ReportReadFailure(opened->FileName(), opened->LastError(), context.Err);
    }
    PrintColumns(context.Out, [](int column) { return StockColumnCaption(column); });
    int exitCode = kExitOk;
    for (const std::string& serial : serials) {
        const auto found = MatchSerial(*records, serial);
        if (found.empty()) {
            context.Err << "stock-cli: no item with serial number \"" << serial << "\"\n";
            exitCode = kExitFailure;
        }
        for (const TOrmStock* record : found) {
            PrintColumns(context.Out,
                         [record](int column) { return CellText(*record, column, "."); });
        }
    }
    return exitCode;
}
