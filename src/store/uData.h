#pragma once

#include "store/ustock_model.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

struct sqlite3;

// Opening the store failed; `Code` is the SQLite result code (26 for a file that is not a
// database).
class StoreOpenError : public std::runtime_error {
public:
    StoreOpenError(int code, const std::string& message)
        : std::runtime_error(message), Code(code) {}
    int Code;
};

// A value bound to one `?` of a where clause.
using BoundValue = std::variant<std::int64_t, double, std::string>;

// The only way into the store: opens or creates the SQLite file, completes its table and
// serves lookups and record operations. Operations never throw: they report failure by their
// result, and LastError() then holds SQLite's reason. A store is used by one thread at a
// time.
class TDataMan {
public:
    static constexpr const char* DefaultFileName = "stock.db";

    // Opens or creates the file and completes the table; throws StoreOpenError.
    explicit TDataMan(const std::string& fileName = DefaultFileName);
    ~TDataMan();
    TDataMan(const TDataMan&) = delete;
    TDataMan& operator=(const TDataMan&) = delete;

    // Empties `target` and fills it with the distinct non-empty values of one text column of
    // the table `recordType`, in collation order, each trimmed of codes 0 to 32. True when at
    // least one value was added. An unknown table or column gives false.
    bool LoadLookup(const char* recordType, const std::string& columnName,
                    std::vector<std::string>* target);

    // Every row that satisfies `where` (every row when empty), each `?` bound to the next
    // value, in the store's order. Null when the statement fails. A long table is read in ID
    // ranges on several connections at once.
    std::unique_ptr<TOrmStockList> RetrieveRecords(const std::string& where = {},
                                                   const std::vector<BoundValue>& values = {});
    // The record with that ID, or an empty record whose ID is 0 when there is none.
    TOrmStock RetrieveRecord(std::int64_t id);
    // Inserts the record's fields; the store picks the ID. Writes the new ID (0 on failure)
    // into the record and returns it.
    std::int64_t AddRecord(TOrmStock& record);
    // Writes all columns, or only the named ones, of the row with the record's ID. False for
    // ID 0, an unknown column name, or a failed write.
    bool UpdateRecord(const TOrmStock& record, const std::vector<std::string>& columns = {});
    bool DeleteRecord(std::int64_t id);

    // A transaction that waits for other writers instead of failing at once, with savepoints
    // so one step inside it can be undone alone.
    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    bool Savepoint(const std::string& name);
    bool ReleaseSavepoint(const std::string& name);
    bool RollbackToSavepoint(const std::string& name);

    // How long a statement waits for another connection's lock before it fails: five seconds
    // from the opening on.
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // True when the file at the store's path is no longer the file that was opened: renamed,
    // replaced or removed since. The store then writes nothing: every write fails with
    // ReplacedMessage() as its reason.
    bool WasReplaced() const;
    // What the user is told of a replaced store.
    std::string ReplacedMessage() const;

    // SQLite's reason for the last failed operation.
    const std::string& LastError() const { return FLastError; }
    // True when the last failure lies with the store as a whole (read-only, locked, full,
    // damaged) rather than with the one record: every further write would fail the same way.
    bool LastFailureIsStoreWide() const;
    const std::string& FileName() const { return FFileName; }

private:
    class Statement;
    class CachedUse;

    void CreateMissingTables();
    // The rows of `select` read into `records`; false when a step fails.
    static bool ReadRecords(Statement& select, TOrmStockList& records);
    // RetrieveRecords on this connection alone.
    std::unique_ptr<TOrmStockList> RetrieveOnOneConnection(const std::string& where,
                                                           const std::vector<BoundValue>& values);
    // The rows of a long table that satisfy `where`, read in ID ranges on several connections
    // at once while this connection's read keeps every one of them on the same state of the
    // file. Null when the table is short, the store lives in memory or in WAL mode, a
    // transaction is open, or another connection cannot read; the caller then reads the plain
    // way.
    std::unique_ptr<TOrmStockList> RetrieveInIdRanges(const std::string& where,
                                                      const std::vector<BoundValue>& values);
    bool Execute(const std::string& sql);
    // Steps a statement that is prepared once and kept, for the statements an import repeats
    // for every row.
    bool ExecuteCached(const std::string& sql);
    CachedUse Cached(const std::string& sql);
    bool Fail();
    void ClearError();
    // Fails the write about to be made when the store was replaced.
    bool RefusedAsReplaced();

    std::string FFileName;
    sqlite3* FConnection = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> FCache;
    std::string FLastError;
    int FLastErrorCode = 0;
    // The opened file's identity, to tell it from another file put at its path.
    bool FIdentityKnown = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

// The one data manager of the running program; the main window creates and frees it.
extern std::unique_ptr<TDataMan> DataMan;
