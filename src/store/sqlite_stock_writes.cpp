// The file store's writes of many rows and its guarded update and delete.

#include "store/add_row_by_row.h"
#include "store/sqlite_statement.h"
#include "store/sqlite_stock_store.h"
#include "store/stock_table.h"

#include <sqlite3.h>

namespace {

constexpr const char* kBatchSavepoint = "stock_batch";
constexpr const char* kReadSavepoint = "stock_as_read";

} // namespace

bool SqliteStockStore::AddAllOrNone(std::span<TOrmStock> records) {
    if (!Savepoint(kBatchSavepoint)) {
        return false;
    }
    for (TOrmStock& record : records) {
        record.ID = AddRecord(record);
        if (record.ID == 0) {
            const std::string reason = FLastError;
            const int code = FLastErrorCode;
            RollbackToSavepoint(kBatchSavepoint);
            FLastError = reason;
            FLastErrorCode = code;
            return false;
        }
    }
    return ReleaseSavepoint(kBatchSavepoint);
}

bool SqliteStockStore::AddRecords(std::span<TOrmStock> records) {
    ClearError();
    FRefusals.clear();
    for (TOrmStock& record : records) {
        record.ID = 0;
    }
    if (AddAllOrNone(records)) {
        return true;
    }
    std::vector<std::string> refusals;
    // The rows were undone; they go one by one, all under one savepoint, so only the refused
    // stay out and a failure of the store as a whole keeps none of them.
    const bool stored = !LastFailureIsStoreWide() && Savepoint(kBatchSavepoint) &&
                        AddRowByRow(*this, records, refusals) && ReleaseSavepoint(kBatchSavepoint);
    if (!stored) {
        const std::string reason = FLastError;
        const int code = FLastErrorCode;
        if (sqlite3_get_autocommit(FConnection.get()) == 0) {
            RollbackToSavepoint(kBatchSavepoint);
        }
        for (TOrmStock& record : records) {
            record.ID = 0;
        }
        FLastError = reason;
        FLastErrorCode = code;
        return false;
    }
    FLastError = refusals.empty() ? std::string() : refusals.front();
    FRefusals = std::move(refusals);
    return true;
}

bool SqliteStockStore::WriteAsRead(const TOrmStock& asRead, const std::function<bool()>& write) {
    ClearError();
    if (RefusedAsReplaced()) {
        return false;
    }
    // The row is read and written under one write lock, so no other connection comes between;
    // it is compared as this store reads it, so a value read is a value that matches.
    const bool ownTransaction = sqlite3_get_autocommit(FConnection.get()) != 0;
    if (!(ownTransaction ? Execute("BEGIN IMMEDIATE TRANSACTION;") : Savepoint(kReadSavepoint))) {
        return false;
    }
    const auto undo = [&] {
        const std::string reason = FLastError;
        const int code = FLastErrorCode;
        const bool conflict = FConflict;
        if (ownTransaction) {
            Execute("ROLLBACK TRANSACTION;");
        } else {
            RollbackToSavepoint(kReadSavepoint);
        }
        FLastError = reason;
        FLastErrorCode = code;
        FConflict = conflict;
        return false;
    };
    // One row, read on this connection inside the savepoint the write holds.
    const auto stored = RetrieveOnOneConnection("ID=?", {asRead.ID});
    if (!stored) {
        return undo();
    }
    if (stored->empty()) {
        FLastError = "no record with ID " + std::to_string(asRead.ID);
        return undo();
    }
    if (!ChangedColumns(stored->front(), asRead).empty()) {
        FConflict = true;
        FLastError = "the record was changed by someone else since it was read";
        return undo();
    }
    if (!write()) {
        // The row is there, read under this lock: a write that changed nothing without an
        // error was left undone by a trigger of the table.
        if (FLastErrorCode == SQLITE_OK) {
            FLastError = "a trigger on the table left the record as it was";
        }
        return undo();
    }
    if (!(ownTransaction ? Execute("COMMIT TRANSACTION;") : ReleaseSavepoint(kReadSavepoint))) {
        return undo();
    }
    return true;
}

bool SqliteStockStore::UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) {
    const auto changed = ChangedColumns(asRead, record);
    return WriteAsRead(asRead, [&] { return changed.empty() || UpdateRecord(record, changed); });
}

bool SqliteStockStore::DeleteRecordAsRead(const TOrmStock& asRead) {
    return WriteAsRead(asRead, [&] { return DeleteRecord(asRead.ID); });
}
