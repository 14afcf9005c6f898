#include "csv/csv_import.h"

#include "common/ascii_case.h"
#include "common/atomic_file.h"
#include "common/layer_error.h"
#include "common/progress_sink.h"
#include "csv/csv_reader.h"
#include "csv/stock_csv_columns.h"
#include "store/uData.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kProgressInterval = 4096;
// Rows are stored in batches under one savepoint, a refused row making its batch go again row
// by row.
constexpr std::size_t kBatchRows = 256;
constexpr const char* kRowSavepoint = "csv_import_row";
constexpr const char* kRecordNotAdded = "Error 200 - Record not added";

// Positions of the columns the import takes, in the order the record is filled.
enum UsedColumn { SerialNumber, MatNumber, Technology, Module, DOPDescription, UsedColumnCount };
constexpr std::array<std::string_view, UsedColumnCount> kUsedColumnNames = {
    StockCsvColumn::SerialNumber, StockCsvColumn::MatNumber, StockCsvColumn::Technology,
    StockCsvColumn::Module, StockCsvColumn::DOPDescription};
using ColumnPositions = std::array<std::size_t, UsedColumnCount>;

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

LayerError LoadError(const std::string& path, const std::string& reason) {
    return LayerError("Cannot import \"" + path + "\": " + reason);
}

// Checks that the header names every column.
void CheckHeader(const CsvRow& header, const std::string& path) {
    for (std::size_t column = 0; column < header.CellCount(); ++column) {
        if (header.Cell(column).empty()) {
            throw LoadError(path, "column " + std::to_string(column + 1) +
                                      " of the first line has no name");
        }
    }
}

ColumnPositions FindUsedColumns(const CsvRow& header, const std::string& path) {
    ColumnPositions positions{};
    for (std::size_t used = 0; used < UsedColumnCount; ++used) {
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < header.CellCount() && !found; ++column) {
            if (EqualIgnoringAsciiCase(header.Cell(column), kUsedColumnNames[used])) {
                found = column;
            }
        }
        if (!found) {
            throw LoadError(path, "the column \"" + std::string(kUsedColumnNames[used]) +
                                      "\" is missing");
        }
        positions[used] = *found;
    }
    return positions;
}

TOrmStock RecordFromRow(const CsvRow& row, const ColumnPositions& columns) {
    const auto cell = [&](UsedColumn used) { return row.Cell(columns[used]); };
    TOrmStock record;
    record.SetItemTexts({.SerialNo = cell(SerialNumber),
                         .MaterialNo = cell(MatNumber),
                         .Technology = cell(Technology),
                         .Module = cell(Module),
                         .DOPDescr = cell(DOPDescription),
                         .Notes = {}});
    record.IsActive = true;
    record.PrintFlag = true;
    return record;
}

// The shape of the file and where its used columns are.
struct FileLayout {
    std::string Path;
    std::size_t HeaderCells;
    ColumnPositions Columns;
};

// Reads the records of the next `count` data rows, the first of them being row `firstRow` of
// the file (the header is row 1). A row wider than the header makes the file unloadable.
std::vector<TOrmStock> ReadRecords(CsvRowReader& reader, std::size_t firstRow, std::size_t count,
                                   const FileLayout& layout) {
    std::vector<TOrmStock> records;
    records.reserve(count);
    CsvRow row;
    for (std::size_t number = firstRow; number < firstRow + count && reader.ReadRow(row);
         ++number) {
        if (row.CellCount() > layout.HeaderCells) {
            throw LoadError(layout.Path, "row " + std::to_string(number) + " has " +
                                             std::to_string(row.CellCount()) +
                                             " cells, the header only " +
                                             std::to_string(layout.HeaderCells));
        }
        records.push_back(RecordFromRow(row, layout.Columns));
    }
    return records;
}

// The import's one transaction: rolled back unless committed, so an exception or a cancel
// leaves the store as it was.
class ImportTransaction {
public:
    ImportTransaction(TDataMan& store, const std::string& path) : FStore(store), FPath(path) {
        if (!FStore.BeginTransaction()) {
            throw StoreError();
        }
    }
    ~ImportTransaction() {
        if (FOpen) {
            FStore.RollbackTransaction();
        }
    }
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    // Adds the records inside one savepoint when the store takes every one of them; otherwise
    // undoes them all and returns false, so they can be added one by one.
    bool AddAll(std::span<TOrmStock> records) {
        if (!FStore.Savepoint(kRowSavepoint)) {
            throw StoreError();
        }
        const bool allAdded =
            std::all_of(records.begin(), records.end(),
                        [this](TOrmStock& record) { return FStore.AddRecord(record) != 0; });
        if (!allAdded && FStore.LastFailureIsStoreWide()) {
            throw StoreError();
        }
        if (allAdded) {
            if (!FStore.ReleaseSavepoint(kRowSavepoint)) {
                throw StoreError();
            }
            return true;
        }
        if (!FStore.RollbackToSavepoint(kRowSavepoint)) {
            throw StoreError();
        }
        return false;
    }

    // Adds the record inside its own savepoint, so a refused row is undone alone.
    bool Add(TOrmStock& record) {
        if (!FStore.Savepoint(kRowSavepoint)) {
            throw StoreError();
        }
        if (FStore.AddRecord(record) != 0) {
            if (!FStore.ReleaseSavepoint(kRowSavepoint)) {
                throw StoreError();
            }
            return true;
        }
        if (FStore.LastFailureIsStoreWide()) {
            throw StoreError();
        }
        if (!FStore.RollbackToSavepoint(kRowSavepoint)) {
            throw StoreError();
        }
        return false;
    }

    void Commit() {
        if (!FStore.CommitTransaction()) {
            throw StoreError();
        }
        FOpen = false;
    }

private:
    LayerError StoreError() const {
        return LayerError("Cannot import \"" + FPath + "\" into \"" + FStore.FileName() +
                          "\": " + FStore.LastError());
    }

    TDataMan& FStore;
    const std::string& FPath;
    bool FOpen = true;
};

} // namespace

CsvImportResult ImportStockCsv(TDataMan& store, const std::string& path, ProgressSink* progress,
                               const CsvMessageSink& showMessage) {
    CsvImportResult result;
    if (!PathExists(path)) {
        result.FileMissing = true;
        showMessage("\"" + path + "\" does not exist");
        return result;
    }
    const std::string bytes = ReadWholeFile(path);
    CsvRowReader reader(bytes);
    CsvRow header;
    if (!reader.ReadRow(header)) {
        throw LoadError(path, "the file is empty");
    }
    CheckHeader(header, path);
    const std::size_t dataRows = CountCsvRows(bytes) - 1;
    if (dataRows == 0) {
        return result;
    }
    const FileLayout layout{path, header.CellCount(), FindUsedColumns(header, path)};

    ImportTransaction transaction(store, path);
    const auto total = static_cast<std::int64_t>(dataRows);
    // The rows of the next progress interval are read on another thread while the store takes
    // the records of the current one; the store's writing is what the import waits for. One
    // reading ends before the next starts, and the future's destruction waits for its thread.
    const auto readNext = [&reader, &layout, dataRows](std::size_t first) {
        const std::size_t count = std::min(kProgressInterval, dataRows - first + 1);
        return std::async(std::launch::async, ReadRecords, std::ref(reader), first + 1, count,
                          std::cref(layout));
    };
    std::future<std::vector<TOrmStock>> nextRecords = readNext(1);
    for (std::size_t first = 1; first <= dataRows; first += kProgressInterval) {
        std::vector<TOrmStock> records = nextRecords.get();
        if (first + kProgressInterval <= dataRows) {
            nextRecords = readNext(first + kProgressInterval);
        }
        for (std::size_t start = 0; start < records.size(); start += kBatchRows) {
            const std::span batch =
                std::span(records).subspan(start, std::min(kBatchRows, records.size() - start));
            if (transaction.AddAll(batch)) {
                result.Added += static_cast<std::int64_t>(batch.size());
                continue;
            }
            // The batch was undone; its rows are stored one by one, so only the refused stay out.
            for (TOrmStock& record : batch) {
                if (transaction.Add(record)) {
                    ++result.Added;
                } else {
                    ++result.Refused;
                }
            }
        }
        const auto done = static_cast<std::int64_t>(first - 1 + records.size());
        if (progress && !progress->Advance(done, total)) {
            result.Cancelled = true;
            result.Added = 0;
            return result;
        }
    }
    transaction.Commit();
    // Refused rows are told of once the others are stored: a file that turns out not to be
    // loadable, an import that is cancelled or a commit that fails stores nothing and tells no
    // row apart, and no message box waits while the store is held.
    for (std::int64_t refused = 0; refused < result.Refused; ++refused) {
        showMessage(kRecordNotAdded);
    }
    return result;
}
