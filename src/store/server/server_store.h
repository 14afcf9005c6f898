#pragma once

#include "store/server/server_timeouts.h"
#include "store/stock_store.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;
class ServerParameters;
struct ServerColumn;

// The stock table `Stock` on a PostgreSQL server that several copies of the program share. It
// creates or completes the table on opening. Every value reaches the server as a bound
// parameter; only names from the column table are written into statement texts.
//
// A lost connection makes the operation fail; the next operation outside a transaction
// connects again. Inside a transaction nothing reconnects until it is rolled back, since the
// server has already undone it.
class ServerStockStore final : public StockStore {
public:
    // Connects with a libpq connection string or URI and creates or completes the table,
    // every wait bounded by `wait` (see ServerTimeouts); `origin` names where the string was
    // set ("--server"), for a message about the string. Throws StoreOpenError (Code 0) when
    // the string does not parse or holds a password, the database is not in UTF-8, a table
    // Stock there has columns of other types, or the table cannot be made complete; and
    // StoreUnreachableError when the server cannot be reached.
    explicit ServerStockStore(const std::string& connectionString,
                              std::chrono::milliseconds wait = kDefaultBusyTimeout,
                              const std::string& origin = {});
    ~ServerStockStore() override;
    ServerStockStore(const ServerStockStore&) = delete;
    ServerStockStore& operator=(const ServerStockStore&) = delete;

    // The server tells values apart byte for byte; the file's collation is applied on this
    // side, so the list is the one the file store gives.
    bool LoadLookup(const StockTableColumn& column, std::vector<std::string>& values) override;
    // The rows come from the server as one binary COPY and each is read as it arrives, so they
    // are never held twice.
    std::unique_ptr<TOrmStockList> RetrieveRecords(StockRows rows) override;
    // The IDs go as one array, so any number of them fits one statement.
    std::unique_ptr<TOrmStockList> RetrieveRecordsByIds(std::span<const std::int64_t> ids) override;
    // Each batch a cursor fetches goes to the visitor.
    bool VisitRecords(StockRows rows, const RecordBatchVisitor& visitor) override;
    // One row by its ID, in one statement without a cursor.
    TOrmStock RetrieveRecord(std::int64_t id) override;
    std::unique_ptr<TOrmStockList> RetrieveBySerial(std::string_view scanned,
                                                    StockRows rows) override;
    std::int64_t AddRecord(const TOrmStock& record) override;
    // Sends the rows in batches, each one COPY in the binary form; a batch with a refused row
    // is undone and its rows go one by one.
    bool AddRecords(std::span<TOrmStock> records) override;
    const std::vector<std::string>& RefusalReasons() const override { return FRefusals; }
    bool UpdateRecord(const TOrmStock& record,
                      std::span<const StockTableColumn* const> columns) override;
    // One statement that writes the changed columns only when every column still equals
    // what was read; when it writes no row, a second one tells why.
    bool UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) override;
    bool DeleteRecord(std::int64_t id) override;
    // As UpdateRecordAsRead, deleting the row.
    bool DeleteRecordAsRead(const TOrmStock& asRead) override;

    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool RollbackTransaction() override;
    bool Savepoint(const std::string& name) override;
    bool ReleaseSavepoint(const std::string& name) override;
    bool RollbackToSavepoint(const std::string& name) override;

    // The lock and statement timeouts of this session and of the sessions after a reconnect;
    // the connection's own time-outs stay those it was opened with.
    void SetBusyTimeout(std::chrono::milliseconds timeout) override;

    // A database on a server is not replaced under its name.
    bool WasReplaced() const override { return false; }
    std::string ReplacedMessage() const override { return {}; }

    const std::string& LastError() const override { return FLastError; }
    // Connection lost, no right to write, server shutting down or out of space.
    bool LastFailureIsStoreWide() const override;
    bool LastFailureIsConflict() const override { return FConflict; }
    bool LastFailureIsUnreachable() const override;
    // The database and the server's host: "stock on host".
    const std::string& Name() const override { return FName; }

    // Listens for the notices the table's triggers send in the transaction of every change,
    // naming the changed IDs ("*" for many); the program's own changes are left out.
    bool WatchOthersChanges() override;
    StoreChanges TakeOthersChanges() override;
    // From the columns ChangedBy and ChangedAt the server keeps for every row; while the last
    // failure is a conflict on that row, the stamp read with it.
    std::string ChangeStamp(std::int64_t id) override;

private:
    struct ResultFree {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultFree>;

    // Refuses a database not in UTF-8 and a table of other types, and creates or completes
    // the table; a failure leaves its reason in FLastError.
    void PrepareTable();
    // The table's columns as the catalog has them, found as the statements find the table;
    // `exists` false when there is none.
    bool ReadTableColumns(bool& exists, std::vector<ServerColumn>& columns);
    // Sets the session's time-outs and checks the database's encoding, in one round trip.
    bool ApplySessionSettings();
    // Runs a statement with its values bound; a null or failed result records the failure and
    // gives null. A lost connection is taken up again first when no transaction is open.
    Result Run(const std::string& sql, const ServerParameters& parameters, int expected);
    Result Run(const std::string& sql, int expected);
    bool Execute(const std::string& sql);
    bool Connected();
    bool Fail(const pg_result* result);
    void ClearError();
    // The rows that satisfy `condition` (every row when empty), its marks bound to
    // `parameters`, to the visitor in ascending ID, through a cursor in the open transaction
    // or in one of its own that only reads.
    bool VisitWhere(const std::string& condition, const ServerParameters& parameters,
                    const RecordBatchVisitor& visitor);
    bool ReadRows(const std::string& cursorSql, const ServerParameters& parameters,
                  const RecordBatchVisitor& visitor);
    // Appends the rows `condition` selects (every row when empty), in the order of their IDs,
    // from one binary COPY. The condition holds no values from outside: COPY binds none.
    bool CopyRows(const std::string& condition, TOrmStockList& records);
    // Stores the records in one COPY; a refused row fails the whole batch.
    bool CopyBatch(std::span<TOrmStock> records);
    // The outcome of a guarded write's statement; a write of no row tells why from the row.
    bool WrittenAsRead(const Result& written, const TOrmStock& asRead);
    // Whether the row still holds what `asRead` holds; when not, the reason is recorded (the
    // row gone, or changed: a conflict).
    bool StillAsRead(const TOrmStock& asRead);
    // Inside the opening's transaction: adds what notes who changed a row last and tells
    // listeners of every change (two columns, their triggers), when the table of `columns`
    // lacks it. True when it wrote something; a role without the right to alter the table
    // leaves it as it is.
    bool CompleteChangeTracking(const std::vector<ServerColumn>& columns);
    // Whether the table of `columns` has every column and trigger of the change tracking;
    // `mayAdd` tells whether this role owns the table, as adding them needs.
    bool ChangeTrackingInstalled(const std::vector<ServerColumn>& columns, bool& mayAdd);
    // After a new connection: listens again; the notices of the time between are lost, so the
    // next TakeOthersChanges asks for a reload.
    void ResumeWatching();
    // Adds who changed the row last to the reason of a failed guarded write.
    void AddChangeStampToError(std::int64_t id);
    pg_conn* FConnection = nullptr;
    std::string FName;
    // A transaction opened by BeginTransaction is open on the server.
    bool FInTransaction = false;
    std::string FLastError;
    std::string FLastState;
    std::vector<std::string> FRefusals;
    bool FConflict = false;
    // Who changed the row of the last conflict, as its reason names them.
    std::int64_t FConflictId = 0;
    std::string FConflictStamp;
    ServerTimeouts FTimeouts;
    // The database's encoding, as the server named it when the session started.
    std::string FEncoding;
    bool FWatching = false;
    bool FMissedChanges = false;
};
