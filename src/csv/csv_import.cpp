#include "csv/csv_import.h"

#include "common/ascii_case.h"
#include "common/layer_error.h"
#include "common/progress_sink.h"
#include "common/regular_file.h"
#include "csv/csv_reader.h"
#include "csv/stock_csv_columns.h"
#include "store/uData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <vector>

namespace {

// Rows read and stored at a time: one bulk add each, and one step of progress.
constexpr std::size_t kProgressInterval = 4096;
constexpr const char* kRecordNotAdded = "Error 200 - Record not added";

// Where in the file each column the import takes stands, in the order of
// StockCsvColumn::kImported.
constexpr std::size_t kUsedColumnCount = StockCsvColumn::kImported.size();
using ColumnPositions = std::array<std::size_t, kUsedColumnCount>;

LayerError LoadError(const std::string& path, const std::string& reason) {
    return LayerError("Cannot import " + Quoted(path) + ": " + reason);
}

// The file an import reads, open for reading; nothing is open when nothing stands at the path.
RegularFile OpenImportFile(const std::string& path) {
    try {
        return RegularFile(path);
    } catch (const FileOpenError& error) {
        throw LoadError(path, error.what());
    }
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
    for (std::size_t used = 0; used < kUsedColumnCount; ++used) {
        std::optional<std::size_t> found;
        for (std::size_t column = 0; column < header.CellCount() && !found; ++column) {
            if (EqualIgnoringAsciiCase(header.Cell(column),
                                       StockCsvColumn::kImported.at(used)->CsvName)) {
                found = column;
            }
        }
        if (!found) {
            // A first line of one cell that holds commas is a file separated by commas, which
            // is the likely reason.
            const bool commas =
                header.CellCount() == 1 && header.Cell(0).find(',') != std::string_view::npos;
            throw LoadError(path, "the column \"" +
                                      std::string(StockCsvColumn::kImported.at(used)->CsvName) +
                                      "\" is missing" +
                                      (commas ? " (the file is separated by commas, not by "
                                                "semicolons)"
                                              : ""));
        }
        positions[used] = *found;
    }
    return positions;
}

TOrmStock RecordFromRow(const CsvRow& row, const ColumnPositions& columns) {
    TOrmStock::ItemTexts item;
    for (std::size_t used = 0; used < kUsedColumnCount; ++used) {
        item.*StockCsvColumn::kImported.at(used)->ItemText = row.Cell(columns.at(used));
    }
    TOrmStock record;
    record.SetItemTexts(item);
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

// The records of some data rows, and where the reading stood after them.
struct RecordBatch {
    std::vector<TOrmStock> Records;
    // Rows with nothing in them among those.
    std::int64_t EmptyLines = 0;
    std::uint64_t BytesRead = 0;
    // No row is left after these.
    bool Last = false;
};

// Reads the records of the next `count` data rows, the first of them being row `firstRow` of
// the file (the header is row 1). A row wider than the header makes the file unloadable.
RecordBatch ReadRecords(CsvRowReader& reader, std::size_t firstRow, std::size_t count,
                        const FileLayout& layout) {
    RecordBatch batch;
    batch.Records.reserve(count);
    CsvRow row;
    for (std::size_t number = firstRow; number < firstRow + count && reader.ReadRow(row);
         ++number) {
        if (row.CellCount() > layout.HeaderCells) {
            throw LoadError(layout.Path, "row " + std::to_string(number) + " has " +
                                             std::to_string(row.CellCount()) +
                                             " cells, the header only " +
                                             std::to_string(layout.HeaderCells));
        }
        if (row.CellCount() <= 1 && row.Cell(0).empty()) {
            ++batch.EmptyLines;
        }
        batch.Records.push_back(RecordFromRow(row, layout.Columns));
    }
    batch.BytesRead = reader.BytesRead();
    batch.Last = reader.AtEnd();
    return batch;
}

// The number of data rows the file is likely to hold, from the rows read so far and the bytes
// they took: the progress total before the end is reached.
std::int64_t ExpectedRows(std::int64_t done, std::uint64_t bytesRead, std::uint64_t headerBytes,
                          std::uint64_t fileSize) {
    const std::uint64_t dataRead = bytesRead - headerBytes;
    if (dataRead == 0 || fileSize <= bytesRead) {
        return done;
    }
    const double expected = static_cast<double>(done) *
                            static_cast<double>(fileSize - headerBytes) /
                            static_cast<double>(dataRead);
    return std::max(done, static_cast<std::int64_t>(std::llround(expected)));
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

    // Adds the records, the first of them from row `firstRow` of the file; each the store
    // refused keeps ID 0 and is told of in `refusals` by its row and the store's reason, the
    // others are kept. A failure of the store as a whole throws.
    std::int64_t Add(std::span<TOrmStock> records, std::size_t firstRow,
                     std::vector<std::string>& refusals) {
        if (!FStore.AddRecords(records)) {
            throw StoreError();
        }
        // The store tried each refused row alone and kept its own reason.
        const std::vector<std::string>& reasons = FStore.RefusalReasons();
        std::size_t refused = 0;
        std::int64_t added = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].ID != 0) {
                ++added;
                continue;
            }
            const std::string reason = refused < reasons.size() ? reasons[refused] : std::string();
            ++refused;
            refusals.push_back("Row " + std::to_string(firstRow + i) + " of " + Quoted(FPath) +
                               ": " + (reason.empty() ? "the store gave no reason" : reason));
        }
        return added;
    }

    void Commit() {
        if (!FStore.CommitTransaction()) {
            throw StoreError();
        }
        FOpen = false;
    }

private:
    LayerError StoreError() const {
        return LayerError("Cannot import " + Quoted(FPath) + " into " + Quoted(FStore.FileName()) +
                          ": " + FStore.LastError());
    }

    TDataMan& FStore;
    const std::string& FPath;
    bool FOpen = true;
};

} // namespace

CsvImportResult ImportStockCsv(TDataMan& store, const std::string& path, ProgressSink* progress,
                               const CsvMessageSink& showMessage) {
    CsvImportResult result;
    RegularFile file = OpenImportFile(path);
    if (!file.Exists()) {
        result.FileMissing = true;
        showMessage(Quoted(path) + " does not exist");
        return result;
    }
    CsvRowReader reader([&file](char* into, std::size_t size) { return file.Read(into, size); });
    CsvRow header;
    if (!reader.ReadRow(header)) {
        throw LoadError(path, "the file is empty");
    }
    CheckHeader(header, path);
    if (reader.AtEnd()) {
        return result;
    }
    const std::uint64_t headerBytes = reader.BytesRead();
    const FileLayout layout{path, header.CellCount(), FindUsedColumns(header, path)};

    ImportTransaction transaction(store, path);
    std::vector<std::string> refusals;
    // The rows of the next progress interval are read on another thread while the store takes
    // the records of the current one; the store's writing is what the import waits for. One
    // reading ends before the next starts, and the future's destruction waits for its thread.
    const auto readFrom = [&reader, &layout](std::size_t firstRow) {
        return std::async(std::launch::async, ReadRecords, std::ref(reader), firstRow,
                          kProgressInterval, std::cref(layout));
    };
    // Row 1 is the header.
    std::future<RecordBatch> nextBatch = readFrom(2);
    for (std::int64_t done = 0;;) {
        RecordBatch batch = nextBatch.get();
        if (!batch.Last) {
            nextBatch = readFrom(static_cast<std::size_t>(done) + batch.Records.size() + 2);
        }
        std::vector<TOrmStock>& records = batch.Records;
        const std::int64_t added =
            transaction.Add(records, static_cast<std::size_t>(done) + 2, refusals);
        result.Added += added;
        result.Refused += static_cast<std::int64_t>(records.size()) - added;
        result.EmptyLines += batch.EmptyLines;
        done += static_cast<std::int64_t>(records.size());
        const std::int64_t total =
            batch.Last ? done : ExpectedRows(done, batch.BytesRead, headerBytes, file.Size());
        if (progress && !progress->Advance(done, total)) {
            result.Cancelled = true;
            result.Added = 0;
            result.EmptyLines = 0;
            return result;
        }
        if (batch.Last) {
            break;
        }
    }
    transaction.Commit();
    // Refused rows are told of once the others are stored: a file that turns out not to be
    // loadable, an import that is cancelled or a commit that fails stores nothing and tells no
    // row apart, and no message box waits while the store is held.
    for (const std::string& refusal : refusals) {
        showMessage(std::string(kRecordNotAdded) + "\n" + refusal);
    }
    return result;
}
