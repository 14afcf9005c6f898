// The file store's writes of many rows and its guarded update.

#include "store/add_row_by_row.h"
#include "store/sqlite_statement.h"
#include "store/sqlite_stock_store.h"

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
    for (TOrmStock& record : records) {
        record.ID = 0;
    }
    if (AddAllOrNone(records)) {
        return true;
    }
    std::string refusal;
    // The rows were undone; they go one by one, all under one savepoint, so only the refused
    // stay out and a failure of the store as a whole keeps none of them.
    const bool stored = !LastFailureIsStoreWide() && Savepoint(kBatchSavepoint) &&
                        AddRowByRow(*this, records, refusal) && ReleaseSavepoint(kBatchSavepoint);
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
    FLastError = refusal;
    return true;
}

bool SqliteStockStore::UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) {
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
    // One row, read on this connection inside the savepoint the update holds.
    const auto stored = RetrieveOnOneConnection("ID=?", {record.ID});
    if (!stored) {
        return undo();
    }
    if (stored->empty()) {
        FLastError = "no record with ID " + std::to_string(record.ID);
        return undo();
    }
    if (!ChangedColumns(stored->front(), asRead).empty()) {
        FConflict = true;
        FLastError = "the record was changed by someone else since it was read";
        return undo();
    }
    const auto columns = ChangedColumns(asRead, record);
    if (!columns.empty() && !UpdateRecord(record, columns)) {
        return undo();
    }
    if (!(ownTransaction ? Execute("COMMIT TRANSACTION;") : ReleaseSavepoint(kReadSavepoint))) {
        return undo();
    }
    return true;
}
