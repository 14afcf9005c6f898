#include "cli/cli_commands.h"
#include "cli/list_options.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "store/uData.h"

#include <ostream>

namespace {

// The one FILE word a CSV command takes, once its options are taken out.
const std::string& OnlyFile(const std::vector<std::string>& words, const char* command) {
    if (words.size() != 1) {
        throw CliUsageError{std::string(command) + " needs exactly one FILE"};
    }
    return words.front();
}

// Exports the rows in the store's order as the store reads them, a batch at a time, so the
// list is never held whole.
int ExportRowsAsRead(TDataMan& store, StockRows rows, const std::string& file,
                     const CliContext& context) {
    bool read = true;
    const auto result = ExportStockCsvBatches(
        [&](const RecordBatchVisitor& visitor) { return read = store.VisitRecords(rows, visitor); },
        '.', file);
    if (!read) {
        return ReportReadFailure(store.FileName(), store.LastError(), context.Err);
    }
    if (!result.Written) {
        context.Err << "stock-cli: " << result.Message << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

// Imports the file as new records; the messages the window would show go to standard error.
// Refused rows make it fail, after the others are stored, and the last line says how many.
int RunImportCommand(const CliContext& context) {
    const std::string& file = OnlyFile(context.Args, "import");
    const auto opened = OpenStore(context.Store, context.BusyTimeout);
    TDataMan& store = *opened;
    // Each line of a message is one of stock-cli's.
    const auto result =
        ImportStockCsv(store, file, nullptr, [&context](const std::string& message) {
            std::size_t start = 0;
            for (std::size_t end; (end = message.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                context.Err << "stock-cli: " << message.substr(start, end - start) << "\n";
            }
            context.Err << "stock-cli: " << message.substr(start) << "\n";
        });
    if (result.Refused > 0) {
        context.Err << "stock-cli: " << result.Refused << " of " << result.Refused + result.Added
                    << " rows were refused; the other " << result.Added << " are stored\n";
    }
    return result.FileMissing || result.Refused > 0 ? kExitFailure : kExitOk;
}

// Exports the rows that list shows with the same options, in its order, with '.' as the
// decimal separator.
int RunExportCommand(const CliContext& context) {
    std::vector<std::string> words = context.Args;
    const ListOptions options = TakeListOptions(words);
    const std::string& file = OnlyFile(words, "export");
    const auto opened = OpenStore(context.Store, context.BusyTimeout);
    TDataMan& store = *opened;
    if (options.InStoreOrder()) {
        return ExportRowsAsRead(store, options.Rows(), file, context);
    }
    const ListedStock listed(store, options);
    if (listed.Outcome() == LoadOutcome::NoList) {
        return ReportReadFailure(store.FileName(), listed.StoreError(), context.Err);
    }
    const auto result = ExportStockCsv(listed.VisibleRecords(), '.', file);
    if (!result.Written) {
        context.Err << "stock-cli: " << result.Message << "\n";
        return kExitFailure;
    }
    return kExitOk;
}
