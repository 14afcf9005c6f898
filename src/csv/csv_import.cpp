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

// Checks that the table is a loadable stock file: a header of non-empty names and no data row
// wider than it.
void CheckShape(const CsvTable& table, const std::string& path) {
    if (table.RowCount() == 0) {
        throw LoadError(path, "the file is empty");
    }
    const std::size_t columns = table.CellCount(0);
    for (std::size_t column = 0; column < columns; ++column) {
        if (table.Cell(0, column).empty()) {
            throw LoadError(path, "column " + std::to_string(column + 1) +
                                      " of the first line has no name");
        }
    }
    for (std::size_t row = 1; row < table.RowCount(); ++row) {
        if (table.CellCount(row) > columns) {
            throw LoadError(path, "row " + std::to_string(row + 1) + " has " +
                                      std::to_string(table.CellCount(row)) +
                                      " cells, the header only " + std::to_string(columns));
        }
    }
}

ColumnPositions FindUsedColumns(const CsvTable& table, const std::string& path) {
    ColumnPositions positions{};
    for (std::size_t used = 0; used < UsedColumnCount; ++used) {
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < table.CellCount(0) && !found; ++column) {
            if (EqualIgnoringAsciiCase(table.Cell(0, column), kUsedColumnNames[used])) {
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

TOrmStock RecordFromRow(const CsvTable& table, std::size_t row, const ColumnPositions& columns) {
    const auto cell = [&](UsedColumn used) { return table.Cell(row, columns[used]); };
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

// The records of the data rows from `first` to `last`.
std::vector<TOrmStock> RecordsFromRows(const CsvTable& table, std::size_t first, std::size_t last,
                                       const ColumnPositions& columns) {
    std::vector<TOrmStock> records;
    records.reserve(last - first + 1);
    for (std::size_t row = first; row <= last; ++row) {
        records.push_back(RecordFromRow(table, row, columns));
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
    const CsvTable table = ReadCsv(ReadWholeFile(path));
    CheckShape(table, path);
    const std::size_t dataRows = table.RowCount() - 1;
    if (dataRows == 0) {
        return result;
    }
    const ColumnPositions columns = FindUsedColumns(table, path);

    ImportTransaction transaction(store, path);
    const auto total = static_cast<std::int64_t>(dataRows);
    // The records of the next progress interval are made on another thread while the store
    // takes the current one; the store's writing is what the import waits for. The table
    // outlives the future, whose destruction waits for the thread.
    const auto makeRecords = [&table, &columns, dataRows](std::size_t first) {
        const std::size_t last = std::min(dataRows, first + kProgressInterval - 1);
        return std::async(std::launch::async, RecordsFromRows, std::cref(table), first, last,
                          std::cref(columns));
    };
    std::future<std::vector<TOrmStock>> nextRecords = makeRecords(1);
    for (std::size_t first = 1; first <= dataRows; first += kProgressInterval) {
        std::vector<TOrmStock> records = nextRecords.get();
        if (first + kProgressInterval <= dataRows) {
            nextRecords = makeRecords(first + kProgressInterval);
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
                    showMessage(kRecordNotAdded);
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
    return result;
}
