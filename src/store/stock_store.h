#pragma once

#include "store/change_feed.h"
#include "store/stock_table.h"
#include "store/ustock_model.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Opening a store failed; `Code` is the store's result code (for SQLite 26 for a file that is
// not a database).
class StoreOpenError : public std::runtime_error {
public:
    StoreOpenError(int code, const std::string& message)
        : std::runtime_error(message), Code(code) {}
    int Code;
};

// Opening failed since the store's server could not be reached: trying again once it is back
// may succeed.
class StoreUnreachableError : public StoreOpenError {
public:
    explicit StoreUnreachableError(const std::string& message) : StoreOpenError(0, message) {}
};

// Which rows a read of the table takes.
enum class StockRows {
    All,    // every row
    Active, // the rows whose IsActive is 1
    // the rows the active ones leave out: IsActive 0, null or anything but 1
    Inactive,
};

// Takes the next rows of a read, in ascending ID, and may move them out of the list; false
// stops the read. It does not throw.
using RecordBatchVisitor = std::function<bool(TOrmStockList& batch)>;

// A database that holds the stock table, as the data manager talks to it. An implementation
// opens the database and creates or completes the table when it is made (throwing
// StoreOpenError when it cannot), and never throws after: each operation reports failure by its
// result and leaves the reason in LastError(). The data manager checks its callers' arguments
// (known columns, IDs, savepoint names) before it passes them on. A store is used by one thread
// at a time.
class StockStore {
public:
    // How long a statement waits for another connection's lock, unless the store is told.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    virtual ~StockStore() = default;

    // The values of one text column, not null and not empty, in SYSTEMNOCASE order and told
    // apart by it, as stored (untrimmed). False when the statement fails.
    virtual bool LoadLookup(const StockTableColumn& column, std::vector<std::string>& values) = 0;
    // The rows, in ascending ID. Null when the read fails.
    virtual std::unique_ptr<TOrmStockList> RetrieveRecords(StockRows rows) = 0;
    // The rows with these IDs, each once, in ascending ID; an ID no row has is left out. Null
    // when the read fails.
    virtual std::unique_ptr<TOrmStockList>
    RetrieveRecordsByIds(std::span<const std::int64_t> ids) = 0;
    // Hands the rows to `visitor` in ascending ID, a batch at a time, so that a reader of a
    // long table holds a few batches of it, never all of it; the visitor is not called when
    // there are none. False when the read failed (the reason is in LastError()) or the
    // visitor stopped it (LastError() is empty).
    virtual bool VisitRecords(StockRows rows, const RecordBatchVisitor& visitor) = 0;
    // The record with that ID (1 and up), or an empty record whose ID is 0 when there is none
    // or the read fails.
    virtual TOrmStock RetrieveRecord(std::int64_t id) = 0;
    // The chosen rows whose serial number `scanned` names (SerialMatches), in ascending ID;
    // the store reads only rows that may match. Null when the statement fails.
    virtual std::unique_ptr<TOrmStockList> RetrieveBySerial(std::string_view scanned,
                                                            StockRows rows) = 0;
    // Inserts the record's fields; the store picks the ID. The new ID, or 0 on failure.
    virtual std::int64_t AddRecord(const TOrmStock& record) = 0;
    // Inserts many records, each getting its new ID, or 0 when the store refused that row; the
    // other rows are kept. Inside a transaction the rows join it, otherwise they are stored in
    // one of their own. When rows were refused, LastError() holds the first one's reason and
    // RefusalReasons() each one's. False when a failure of the store as a whole stopped it: then
    // every ID is 0, and nothing of this call is kept once its transaction is rolled back.
    virtual bool AddRecords(std::span<TOrmStock> records) = 0;
    // After AddRecords: the reason of each record it left with ID 0, in their order, each row
    // having been tried alone once.
    virtual const std::vector<std::string>& RefusalReasons() const = 0;
    // Writes the columns of the row with the record's ID (not 0). False when no row has it.
    virtual bool UpdateRecord(const TOrmStock& record,
                              std::span<const StockTableColumn* const> columns) = 0;
    // Writes the columns in which the record differs from `asRead` (the same ID) to the row
    // with that ID, only when the row still holds what `asRead` holds as this store reads it:
    // texts byte for byte, a missing value read as empty, false or 0. When it holds something
    // else the row is left alone, the result is false and LastFailureIsConflict() is true; a
    // row that is gone fails as UpdateRecord does. A row the table's own rules leave unwritten
    // fails with their reason and is no conflict.
    virtual bool UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) = 0;
    virtual bool DeleteRecord(std::int64_t id) = 0;
    // Deletes the row with the record's ID only when it still holds what `asRead` holds, as
    // UpdateRecordAsRead tells it.
    virtual bool DeleteRecordAsRead(const TOrmStock& asRead) = 0;

    // A transaction that waits for other writers instead of failing at once, with savepoints
    // (named by plain identifiers) so one step inside it can be undone alone; rolling back to
    // a savepoint also releases it.
    virtual bool BeginTransaction() = 0;
    virtual bool CommitTransaction() = 0;
    virtual bool RollbackTransaction() = 0;
    virtual bool Savepoint(const std::string& name) = 0;
    virtual bool ReleaseSavepoint(const std::string& name) = 0;
    virtual bool RollbackToSavepoint(const std::string& name) = 0;

    // How long a statement waits for another connection's lock before it fails.
    virtual void SetBusyTimeout(std::chrono::milliseconds timeout) = 0;

    // True when the database the store opened is no longer the one under its name, so every
    // write fails with ReplacedMessage() as its reason.
    virtual bool WasReplaced() const = 0;
    virtual std::string ReplacedMessage() const = 0;

    // The store's reason for the last failed operation.
    virtual const std::string& LastError() const = 0;
    // True when the last failure lies with the store as a whole (read-only, locked, full,
    // damaged, unreachable) rather than with the one record.
    virtual bool LastFailureIsStoreWide() const = 0;
    // True when the last failed update found the row changed by someone else since it was read.
    virtual bool LastFailureIsConflict() const = 0;
    // True when the last failure was that the store's server could not be reached (or the
    // connection to it was lost); a file is always at hand.
    virtual bool LastFailureIsUnreachable() const { return false; }
    // The store as the user knows it: for a file, its name; for a server, "db on host".
    virtual const std::string& Name() const = 0;

    // Starts noting what other connections change, for TakeOthersChanges. False when the store
    // cannot tell; it then never reports a change.
    virtual bool WatchOthersChanges() { return false; }
    // What other connections changed since the last call, or since watching began, found
    // without waiting and without a round trip when nothing changed. Nothing while a
    // transaction is open.
    virtual StoreChanges TakeOthersChanges() { return {}; }
    // Who changed the row last and when, as "changed by clerk at 14:02"; empty when the store
    // does not keep it or the row is gone.
    virtual std::string ChangeStamp(std::int64_t /*id*/) { return {}; }
};
