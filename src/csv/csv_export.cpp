#include "csv/csv_export.h"

#include "common/atomic_file.h"
#include "common/progress_sink.h"
#include "common/quantity_format.h"
#include "csv/csv_writer.h"
#include "csv/stock_csv_columns.h"

#include <filesystem>

namespace {

constexpr std::size_t kProgressInterval = 4096;
// The text goes to the file in pieces of about this size, so a large export is encoded into
// one small buffer that stays in the cache instead of one string as large as the file.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

void AddRecordRow(CsvWriter& writer, const TOrmStock& record, char decimalSeparator) {
    writer.AddCell(std::to_string(record.ID));
    writer.AddCell(record.SerialNo());
    writer.AddCell(record.MaterialNo());
    writer.AddCell(record.Technology());
    writer.AddCell(record.Module());
    writer.AddCell(record.LocalDescr());
    writer.AddCell(record.DOPDescr());
    writer.AddCell(record.Notes());
    writer.AddCell(FormatQuantity(record.Quantity, decimalSeparator));
    writer.EndRow();
}

} // namespace

CsvExportResult ExportStockCsv(const std::vector<const TOrmStock*>& records, char decimalSeparator,
                               const std::string& path, ProgressSink* progress) {
    CsvExportResult result;
    if (PathExists(path)) {
        result.Message = "\"" + path + "\" already exists";
        return result;
    }
    const auto total = static_cast<std::int64_t>(records.size());
    AtomicFileWriter file(path, ExistingFile::Refuse);
    CsvWriter writer;
    writer.Reserve(2 * kPieceBytes);
    for (const auto name : StockCsvColumn::All) {
        writer.AddCell(name);
    }
    writer.EndRow();
    std::size_t done = 0;
    for (const TOrmStock* record : records) {
        if (record) {
            AddRecordRow(writer, *record, decimalSeparator);
        }
        if (writer.Text().size() >= kPieceBytes) {
            file.Write(writer.Text());
            writer.ClearText();
        }
        ++done;
        const bool report = done % kProgressInterval == 0 || done == records.size();
        if (progress && report && !progress->Advance(static_cast<std::int64_t>(done), total)) {
            result.Cancelled = true;
            return result;
        }
    }
    file.Write(writer.Text());
    file.Commit();
    result.Written = true;
    return result;
}
