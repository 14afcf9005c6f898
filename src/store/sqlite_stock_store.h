#pragma once

#include "store/stock_store.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

struct sqlite3;
class SqliteStatement;

// The stock table in a SQLite file: opens or creates the file and completes its table.
class SqliteStockStore final : public StockStore {
public:
    // Opens or creates the file and completes the table, waiting up to `busyTimeout` for
    // another connection's lock from the opening on; throws StoreOpenError.
    explicit SqliteStockStore(const std::string& fileName,
                              std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    ~SqliteStockStore() override;
    SqliteStockStore(const SqliteStockStore&) = delete;
    SqliteStockStore& operator=(const SqliteStockStore&) = delete;

    bool LoadLookup(const StockTableColumn& column, std::vector<std::string>& values) override;
    std::unique_ptr<TOrmStockList> RetrieveRecords(const std::string& where,
                                                   const std::vector<BoundValue>& values) override;
    TOrmStock RetrieveRecord(std::int64_t id) override;
    std::int64_t AddRecord(const TOrmStock& record) override;
    bool AddRecords(std::span<TOrmStock> records) override;
    const std::vector<std::string>& RefusalReasons() const override { return FRefusals; }
    bool UpdateRecord(const TOrmStock& record,
                      std::span<const StockTableColumn* const> columns) override;
    // Reads the row and writes it under one write lock, comparing what this store reads.
    bool UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) override;
    bool DeleteRecord(std::int64_t id) override;
    bool DeleteRecordAsRead(const TOrmStock& asRead) override;

    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool RollbackTransaction() override;
    bool Savepoint(const std::string& name) override;
    bool ReleaseSavepoint(const std::string& name) override;
    bool RollbackToSavepoint(const std::string& name) override;

    void SetBusyTimeout(std::chrono::milliseconds timeout) override;

    // True when the file at the store's path is no longer the file that was opened: renamed,
    // replaced or removed since.
    bool WasReplaced() const override;
    std::string ReplacedMessage() const override;

    const std::string& LastError() const override { return FLastError; }
    bool LastFailureIsStoreWide() const override;
    bool LastFailureIsConflict() const override { return FConflict; }
    const std::string& Name() const override { return FFileName; }

    // Another connection's commit changes the file's data version; which rows it changed the
    // file does not tell, so any change asks for a reload.
    bool WatchOthersChanges() override;
    StoreChanges TakeOthersChanges() override;

private:
    struct ConnectionClose {
        void operator()(sqlite3* connection) const;
    };
    class CachedUse;

    void CreateMissingTables();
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
    // Runs `write` under one write lock once the row is found as `asRead` holds it.
    bool WriteAsRead(const TOrmStock& asRead, const std::function<bool()>& write);
    // Adds every record under one savepoint, or none of them.
    bool AddAllOrNone(std::span<TOrmStock> records);
    std::string FFileName;
    std::unique_ptr<sqlite3, ConnectionClose> FConnection;
    std::map<std::string, std::unique_ptr<SqliteStatement>> FCache;
    std::string FLastError;
    int FLastErrorCode = 0;
    std::vector<std::string> FRefusals;
    bool FConflict = false;
    // The opened file's identity, to tell it from another file put at its path.
    bool FIdentityKnown = false;
    dev_t FDevice = 0;
    ino_t FInode = 0;
    // The data version last seen, once watching began.
    std::optional<std::int64_t> FDataVersion;
};
