#pragma once

#include "common/file_identity.h"
#include "store/sqlite_statement.h"
#include "store/stock_store.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;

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
    std::unique_ptr<TOrmStockList> RetrieveRecords(StockRows rows) override;
    // One statement, the IDs bound as one JSON array, so any number of them fits.
    std::unique_ptr<TOrmStockList> RetrieveRecordsByIds(std::span<const std::int64_t> ids) override;
    // A long table is read in rounds of ID ranges on several connections at once, the next
    // round while the visitor takes the one before.
    bool VisitRecords(StockRows rows, const RecordBatchVisitor& visitor) override;
    TOrmStock RetrieveRecord(std::int64_t id) override;
    std::unique_ptr<TOrmStockList> RetrieveBySerial(std::string_view scanned,
                                                    StockRows rows) override;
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
    // The statement that selects ReadColumnList() of the rows that satisfy `where` (every row
    // when empty), in ascending ID, with the values bound to its `?` marks; null, the
    // failure recorded, when it cannot be prepared or bound.
    std::unique_ptr<SqliteStatement> Select(const std::string& where,
                                            const std::vector<BoundValue>& values);
    // A read of the rows that satisfy `where` on this connection alone.
    std::unique_ptr<TOrmStockList> RetrieveOnOneConnection(const std::string& where,
                                                           const std::vector<BoundValue>& values);
    bool VisitOnOneConnection(const std::string& where, const std::vector<BoundValue>& values,
                              const RecordBatchVisitor& visitor);
    // The rows of a long table that satisfy `where`, read in ID ranges on several connections
    // at once while this connection's read keeps every one of them on the same state of the
    // file. Null when the table is short, the store lives in memory or in WAL mode, a
    // transaction is open, or another connection cannot read; the caller then reads the plain
    // way.
    std::unique_ptr<TOrmStockList> RetrieveInIdRanges(const std::string& where,
                                                      const std::vector<BoundValue>& values);
    // The visit of a long table in rounds of ID ranges, each round read on several
    // connections at once; a range another connection cannot read is read on this one. No
    // value when the table is not read in ranges (as for RetrieveInIdRanges); the caller
    // then visits the plain way.
    std::optional<bool> VisitInIdRanges(const std::string& where,
                                        const std::vector<BoundValue>& values,
                                        const RecordBatchVisitor& visitor);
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
    std::optional<FileIdentity> FIdentity;
    // The data version last seen, once watching began.
    std::optional<std::int64_t> FDataVersion;
};
