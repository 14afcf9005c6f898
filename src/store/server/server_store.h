#pragma once

#include "store/uData.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;
class ServerParameters;

// The store on a PostgreSQL server that several copies of the program share, with the data
// manager's operations and meanings: it creates or completes the table `Stock` on opening and
// serves lookups and record operations. Operations never throw: they report failure by their
// result, and LastError() then holds the server's reason. Every value reaches the server as a
// bound parameter; only fixed names are written into statement texts. A store is used by one
// thread at a time.
//
// A lost connection makes the operation fail; the next operation outside a transaction
// connects again. Inside a transaction nothing reconnects until it is rolled back, since the
// server has already undone it.
class TServerStore {
public:
    // Connects with a libpq connection string or URI and creates or completes the table;
    // throws StoreOpenError (Code 0) when the string holds a password, the server cannot be
    // reached or the table cannot be made complete.
    explicit TServerStore(const std::string& connectionString);
    ~TServerStore();
    TServerStore(const TServerStore&) = delete;
    TServerStore& operator=(const TServerStore&) = delete;

    // Empties `target` and fills it with the distinct non-empty values of one text column, in
    // SYSTEMNOCASE order and told apart by it, each trimmed of codes 0 to 32: the same list the
    // file store gives. True when at least one value was added.
    bool LoadLookup(const char* recordType, const std::string& columnName,
                    std::vector<std::string>* target);

    // Every row that satisfies `where` (every row when empty), each `?` bound to the next
    // value, in ascending ID. The rows come from the server in batches through a cursor, so
    // they are never held twice. Null when the statement fails.
    std::unique_ptr<TOrmStockList> RetrieveRecords(const std::string& where = {},
                                                   const std::vector<BoundValue>& values = {});
    // The record with that ID, or an empty record whose ID is 0 when there is none.
    TOrmStock RetrieveRecord(std::int64_t id);
    // Inserts the record's fields; the server picks the ID. Writes the new ID (0 on failure)
    // into the record and returns it.
    std::int64_t AddRecord(TOrmStock& record);
    // Inserts many records with few round trips, each getting its new ID, or 0 when the server
    // refused that row; the other rows are kept. Inside a transaction the rows join it,
    // otherwise they are stored in one of their own. When rows were refused, LastError() holds
    // the first one's reason. False when a failure of the store as a whole stopped it: then
    // every ID is 0, and nothing of this call is kept once its transaction is rolled back.
    bool AddRecords(std::span<TOrmStock> records);
    // Writes all columns, or only the named ones, of the row with the record's ID. False for
    // ID 0, an unknown column name, a row that is not there, or a failed write.
    bool UpdateRecord(const TOrmStock& record, const std::vector<std::string>& columns = {});
    // Writes all columns of the row with the record's ID only when the row still holds what
    // `asRead` holds. When it holds something else the row is left alone, the result is false
    // and LastFailureIsConflict() is true.
    bool UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record);
    bool DeleteRecord(std::int64_t id);

    // A transaction, with savepoints so one step inside it can be undone alone.
    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();
    bool Savepoint(const std::string& name);
    bool ReleaseSavepoint(const std::string& name);
    bool RollbackToSavepoint(const std::string& name);

    // The server's reason for the last failed operation.
    const std::string& LastError() const { return FLastError; }
    // True when the last failure lies with the store as a whole (connection lost, no right to
    // write, server shutting down or out of space) rather than with the one record.
    bool LastFailureIsStoreWide() const;
    // True when the last failed update found the row changed by someone else since it was read.
    bool LastFailureIsConflict() const { return FConflict; }
    // The store as the user knows it: the database and the server's host, "stock on host".
    const std::string& Name() const { return FName; }

private:
    struct ResultFree {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultFree>;

    void CreateMissingTable();
    // Runs a statement with its values bound; a null or failed result records the failure and
    // gives null. A lost connection is taken up again first when no transaction is open.
    Result Run(const std::string& sql, const ServerParameters& parameters, int expected);
    Result Run(const std::string& sql, int expected);
    bool Execute(const std::string& sql);
    bool Connected();
    bool Fail(const pg_result* result);
    void ClearError();
    bool ReadRows(const std::string& cursorSql, const ServerParameters& parameters,
                  TOrmStockList& records);
    bool InsertBatch(std::span<TOrmStock> records);
    // Inserts each record under a savepoint of its own; the first refused row's reason goes
    // into `refusal`. False when a failure of the store as a whole stopped it.
    bool InsertOneByOne(std::span<TOrmStock> records, std::string& refusal);

    pg_conn* FConnection = nullptr;
    std::string FName;
    // A transaction opened by BeginTransaction is open on the server.
    bool FInTransaction = false;
    std::string FLastError;
    std::string FLastState;
    bool FConflict = false;
};
