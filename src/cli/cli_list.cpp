#include "cli/cli_commands.h"
#include "common/quantity_format.h"
#include "store/uData.h"

#include <ostream>

namespace {

// Prints each record as stored: the ID and the ten fields, tab-separated.
void PrintRecord(std::ostream& out, const TOrmStock& record) {
    out << record.ID << '\t' << record.SerialNo << '\t' << record.MaterialNo << '\t'
        << record.Technology() << '\t' << record.Module() << '\t' << record.LocalDescr << '\t'
        << record.DOPDescr << '\t' << record.Notes << '\t' << (record.IsActive ? 1 : 0) << '\t'
        << (record.PrintFlag ? 1 : 0) << '\t' << FormatQuantity(record.Quantity, '.') << '\n';
}

} // namespace

int RunListCommand(const CliContext& context) {
    bool inactive = false;
    for (const auto& word : context.Args) {
        if (word == "--inactive") {
            inactive = true;
        } else {
            throw CliUsageError{"unknown option \"" + word + "\" for list"};
        }
    }
    TDataMan store(context.DbPath);
    const auto records = inactive ? store.RetrieveRecords()
                                  : store.RetrieveRecords("IsActive=?", {std::int64_t{1}});
    if (!records) {
        context.Err << "stock-cli: cannot read \"" << context.DbPath << "\": " << store.LastError()
                    << "\n";
        return kExitFailure;
    }
    for (const auto& record : *records) {
        PrintRecord(context.Out, record);
    }
    return kExitOk;
}
