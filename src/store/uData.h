#pragma once

#include "store/lookup_result.h"
#include "store/stock_store.h"
#include "store/ustock_model.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The only way into the store: serves lookups and record operations over a StockStore, by
// default the SQLite file it opens or creates. It checks what its callers pass (table and
// column names, IDs, savepoint names) before the store sees it. Operations never throw: they
// report failure by their result, and LastError() then holds the reason. A data manager is
// used by one thread at a time.
class TDataMan {
public:
    static constexpr const char* kDefaultFileName = "stock.db";

    // Opens or creates the SQLite file and completes the table, waiting up to `busyTimeout`
    // for another program's lock; throws StoreOpenError.
    explicit TDataMan(const std::string& fileName = kDefaultFileName,
                      std::chrono::milliseconds busyTimeout = StockStore::kDefaultBusyTimeout);
    // Serves the operations over a store opened already.
    explicit TDataMan(std::unique_ptr<StockStore> store);
    ~TDataMan();
    TDataMan(const TDataMan&) = delete;
    TDataMan& operator=(const TDataMan&) = delete;

    // Empties `target` and fills it with the distinct non-empty values of one text column of
    // the table `recordType`, in collation order, each trimmed of codes 0 to 32. True when at
    // least one value was added; else lrNone for a column without values, and lrFailed for an
    // unknown table or column or a failed read.
    LookupResult LoadLookup(const char* recordType, const std::string& columnName,
                            std::vector<std::string>* target);

    // Every row, or only the active ones, in ascending ID. Null when the read fails. A long
    // table is read in ID ranges on several connections at once (the SQLite file).
    std::unique_ptr<TOrmStockList> RetrieveRecords(StockRows rows = StockRows::All);
    // The rows with these IDs, each once, in ascending ID; an ID no row has is left out.
    std::unique_ptr<TOrmStockList> RetrieveRecordsByIds(std::span<const std::int64_t> ids);
    // Hands every row, or only the active ones, to `visitor` in ascending ID, a batch at a
    // time, so a long table is never held whole. False when the read failed (LastError()
    // says why) or the visitor stopped it.
    bool VisitRecords(StockRows rows, const RecordBatchVisitor& visitor);
    // The record with that ID, or an empty record whose ID is 0 when there is none.
    TOrmStock RetrieveRecord(std::int64_t id);
    // The active records, or the inactive ones, whose serial number `scanned` names (as a
    // scanner reads a label, see SerialMatches), in ascending ID; read without reading the
    // others. Null when the statement fails.
    std::unique_ptr<TOrmStockList> RetrieveBySerial(std::string_view scanned, StockRows rows);
    // Inserts the record's fields; the store picks the ID. Writes the new ID (0 on failure)
    // into the record and returns it.
    std::int64_t AddRecord(TOrmStock& record);
    // Inserts many records with few round trips, each getting its new ID, or 0 when the store
    // refused that row; the other rows are kept. Inside a transaction the rows join it. When
    // rows were refused, LastError() holds the first one's reason and RefusalReasons() each
    // one's, in the order of the rows. False when a failure of the store as a whole stopped it:
    // then every ID is 0.
    bool AddRecords(std::span<TOrmStock> records);
    const std::vector<std::string>& RefusalReasons() const;
    // Writes all columns, or only the named ones, of the row with the record's ID. False for
    // ID 0, an unknown column name, or a failed write.
    bool UpdateRecord(const TOrmStock& record, const std::vector<std::string>& columns = {});
    // Writes the columns in which the record differs from `asRead`, the record as it was
    // read, to the row with its ID, only when the row still holds what `asRead` holds. False
    // when it does not (then LastFailureIsConflict() is true and nothing changed), for a row
    // that is gone, and for a failed write.
    bool UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record);
    bool DeleteRecord(std::int64_t id);
    // Deletes the row with the ID of `asRead` only when it still holds what `asRead` holds;
    // false as for UpdateRecordAsRead.
    bool DeleteRecordAsRead(const TOrmStock& asRead);

    // A transaction that waits for other writers instead of failing at once, with savepoints
    // so one step inside it can be undone alone.
    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    bool Savepoint(const std::string& name);
    bool ReleaseSavepoint(const std::string& name);
    bool RollbackToSavepoint(const std::string& name);

    // How long a statement waits for another connection's lock before it fails.
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // True when the store is no longer the one that was opened (for a file: renamed, replaced
    // or removed since). The store then writes nothing: every write fails with
    // ReplacedMessage() as its reason.
    bool WasReplaced() const;
    // What the user is told of a replaced store.
    std::string ReplacedMessage() const;

    // The reason for the last failed operation.
    const std::string& LastError() const;
    // True when the last failure lies with the store as a whole (read-only, locked, full,
    // damaged) rather than with the one record: every further write would fail the same way.
    bool LastFailureIsStoreWide() const;
    // True when the last failed update found the row changed by someone else since it was read.
    bool LastFailureIsConflict() const;
    // The store's server could not be reached, or the connection to it was lost.
    bool LastFailureIsUnreachable() const;
    // The store as the user knows it: for a file, its name; for a server, "db on host".
    const std::string& FileName() const;

    // Starts noting what other programs change in the store; false when it cannot tell.
    bool WatchOthersChanges();
    // What other programs changed since the last call, found without waiting.
    StoreChanges TakeOthersChanges();
    // Who changed the record last and when ("changed by clerk at 14:02"); empty when the store
    // does not keep it.
    std::string ChangeStamp(std::int64_t id);

private:
    // Starts an operation: forgets the last refusal.
    void Begin();
    // Fails the operation before the store sees it, with `reason` as its last error.
    bool Refuse(std::string reason);
    // One step of the store at a savepoint, whose name is written into the statement text,
    // so only a plain identifier reaches the store.
    bool AtSavepoint(bool (StockStore::*step)(const std::string&), const std::string& name);

    // The store connection, under the design's name; freeing it closes the file or the server's
    // connection.
    std::unique_ptr<StockStore> Store;
    bool FRefused = false;
    std::string FRefusal;
};

// The one data manager of the running program; the main window creates and frees it.
extern std::unique_ptr<TDataMan> DataMan;
