/*
 * Runs the stock table's SQL on a single SQLite connection that stays open for the store's
 * lifetime. The constructor opens the file, registers the collation the text columns use and
 * completes the table, in that order. Reads of many rows first try the ID-range readers, then fall
 * back to Select on this connection; both ways share the condition built by ConditionOf. Failures
 * return false, null, zero or an empty record, and leave their text and code in FLastError and
 * FLastErrorCode, which the next operation usually clears. Statements repeated during an import
 * are kept in FCache, keyed by their SQL text.
 */
#include "store/sqlite_stock_store.h"

#include "common/ascii_case.h"
#include "store/serial_query.h"
#include "store/sqlite_statement.h"
#include "store/system_nocase.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// SQLite applies a page size only while the database is still empty; an existing file keeps its
// own. With 4096-byte pages, 10000 cached pages come to about 41 MB at most.
constexpr int kPageSize = 4096;
constexpr int kCacheSizePages = 10000;
constexpr int kNotADatabase = SQLITE_NOTADB;

// A column's type as the table's create statement spells it.
std::string_view SqliteType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        // The collation belongs to the connection, not the file, so a connection must register it
        // before it compares or sorts these columns.
        return "TEXT COLLATE SYSTEMNOCASE";
    case ColumnKind::Flag:
        return "INTEGER";
    case ColumnKind::Quantity:
        return "FLOAT";
    }
    return {};
}

std::string ColumnDefinition(const StockTableColumn& column) {
    return std::string(column.Name) + " " + std::string(SqliteType(column.Kind));
}

std::string CreateTableStatement() {
    std::string sql = std::string("CREATE TABLE ") + TOrmStock::kTableName +
                      "(ID INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& column : kStockTableColumns) {
        sql += ", " + ColumnDefinition(column);
    }
    return sql + ");";
}

std::string AddColumnStatement(const StockTableColumn& column) {
    return std::string("ALTER TABLE ") + TOrmStock::kTableName + " ADD COLUMN " +
           ColumnDefinition(column) + "; ";
}

std::string InsertStatement() {
    std::string marks;
    for (std::size_t i = 0; i < kStockTableColumns.size(); ++i) {
        // Three columns give "?, ?, ?". The marks follow kStockTableColumns, so StoredColumnList
        // must name the columns in that same order.
        marks += i ? ", ?" : "?";
    }
    return std::string("INSERT INTO ") + TOrmStock::kTableName + " (" + StoredColumnList() +
           ") VALUES (" + marks + ")";
}

// The rows a visit on one connection hands over at a time.
constexpr std::size_t kVisitedRows = 8192;

// The condition of a read of many rows, with the values of its `?` marks.
struct RowCondition {
    std::string Where;
    std::vector<BoundValue> Values;
};

// Active means exactly 1. Inactive uses IS NOT because a plain <> is never true for NULL: rows
// holding 0 or NULL both count as inactive, so no row falls between the two. An empty Where
// selects all rows.
RowCondition ConditionOf(StockRows rows) {
    switch (rows) {
    case StockRows::All:
        break;
    case StockRows::Active:
        return {"IsActive=?", {std::int64_t{1}}};
    case StockRows::Inactive:
        return {"IsActive IS NOT ?", {std::int64_t{1}}};
    }
    return {};
}

} // namespace

void SqliteStockStore::ConnectionClose::operator()(sqlite3* connection) const {
    // sqlite3_close refuses while a statement is still unfinalized. FCache is declared after
    // FConnection, so its statements are destroyed first; keep that order of the members.
    sqlite3_close(connection);
}

// A kept statement in use; it is reset when the use ends, so it holds no lock between uses.
// Null when the statement could not be prepared.
class SqliteStockStore::CachedUse {
public:
    // The statement belongs to FCache; this object only borrows it and must not outlive the store.
    explicit CachedUse(SqliteStatement* statement) : FStatement(statement) {}
    ~CachedUse() {
        if (FStatement) {
            FStatement->Reset();
        }
    }
    CachedUse(const CachedUse&) = delete;
    CachedUse& operator=(const CachedUse&) = delete;

    explicit operator bool() const { return FStatement != nullptr; }
    SqliteStatement* operator->() { return FStatement; }

private:
    SqliteStatement* FStatement;
};

SqliteStockStore::SqliteStockStore(const std::string& fileName,
                                   std::chrono::milliseconds busyTimeout)
    : FFileName(fileName) {
    // The reason arrives as a string of its own, because the text from sqlite3_errmsg dies with
    // the connection that is closed here before the throw.
    const auto fail = [this](int code, const std::string& reason) {
        const std::string message = "Cannot open the store \"" + FFileName + "\": " + reason;
        FConnection.reset();
        throw StoreOpenError(code, message);
    };
    // A store is used by one thread at a time, so its connection needs no lock of its own
    // around every call.
    sqlite3* opened = nullptr;
    const int result =
        sqlite3_open_v2(fileName.c_str(), &opened,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a connection even when opening fails, and it must be closed too,
    // so it is owned before the result is checked. It is null when memory ran out, hence the
    // fallback to sqlite3_errstr.
    FConnection.reset(opened);
    if (result != SQLITE_OK) {
        fail(result, opened ? sqlite3_errmsg(opened) : sqlite3_errstr(result));
    }
    sqlite3_extended_result_codes(opened, 1);
    // Set before the first statement, so the opening itself already waits for another connection's
    // lock.
    SetBusyTimeout(busyTimeout);
    // Opening alone does not read the file's content. Counting the schema's rows forces that read,
    // so a file that is no database is found here and not at the first query.
    if (!Execute("PRAGMA page_size=" + std::to_string(kPageSize)) ||
        !Execute("PRAGMA cache_size=" + std::to_string(kCacheSizePages)) ||
        !Execute("select count(*) from sqlite_master")) {
        fail(kNotADatabase, FLastError);
    }
    // Must come before CreateMissingTables, whose column definitions name this collation.
    const int registered = RegisterSystemNoCase(opened);
    if (registered != SQLITE_OK) {
        fail(registered, sqlite3_errmsg(opened));
    }
    // CreateMissingTables throws with the bare reason; passing it through fail adds the file name
    // and closes the connection.
    try {
        CreateMissingTables();
    } catch (const StoreOpenError& error) {
        fail(error.Code, error.what());
    }
    FIdentity = IdentityOf(FFileName);
}

SqliteStockStore::~SqliteStockStore() = default;

void SqliteStockStore::SetBusyTimeout(std::chrono::milliseconds timeout) {
    // SQLite takes a timeout of zero or less as no waiting at all.
    sqlite3_busy_timeout(FConnection.get(), static_cast<int>(timeout.count()));
}

bool SqliteStockStore::WasReplaced() const {
    // Without an identity from the opening there is nothing to compare, and the store counts as
    // not replaced.
    return FIdentity && IdentityOf(FFileName) != FIdentity;
}

std::string SqliteStockStore::ReplacedMessage() const {
    return "The store \"" + FFileName +
           "\" was replaced or removed while it was open; restart the program to open it again";
}

bool SqliteStockStore::RefusedAsReplaced() {
    if (!WasReplaced()) {
        return false;
    }
    FLastError = ReplacedMessage();
    // The low byte of this code is SQLITE_READONLY (1032 & 0xFF = 8), so LastFailureIsStoreWide
    // reports true and AddRecords does not go on to try row by row.
    FLastErrorCode = SQLITE_READONLY_DBMOVED;
    return true;
}

SqliteStockStore::CachedUse SqliteStockStore::Cached(const std::string& sql) {
    const auto kept = FCache.find(sql);
    if (kept != FCache.end()) {
        return CachedUse(kept->second.get());
    }
    // A statement that fails to prepare is not kept, so the next call tries again. Map entries
    // stay in place when others are added, so the pointer handed out remains valid.
    auto statement = std::make_unique<SqliteStatement>(FConnection.get(), sql);
    if (!statement->Prepared()) {
        return CachedUse(nullptr);
    }
    return CachedUse(FCache.emplace(sql, std::move(statement)).first->second.get());
}

bool SqliteStockStore::ExecuteCached(const std::string& sql) {
    ClearError();
    auto statement = Cached(sql);
    if (!statement) {
        return Fail();
    }
    statement->Step();
    // These statements return no rows, so only Done tells success. Fail runs before the CachedUse
    // resets the statement, while the connection still holds this step's error.
    return statement->Done() || Fail();
}

bool SqliteStockStore::Execute(const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(FConnection.get(), sql.c_str(), nullptr, nullptr, &message);
    // Success leaves an earlier error as it was; callers that need a clean state call ClearError
    // first.
    if (result != SQLITE_OK) {
        FLastError = message ? message : sqlite3_errstr(result);
        FLastErrorCode = result;
    }
    sqlite3_free(message);
    return result == SQLITE_OK;
}

// Call this right after the failing call, since a later call on the connection replaces its error.
// It returns false so that callers can write "|| Fail()".
bool SqliteStockStore::Fail() {
    FLastError = sqlite3_errmsg(FConnection.get());
    FLastErrorCode = sqlite3_extended_errcode(FConnection.get());
    return false;
}

void SqliteStockStore::ClearError() {
    FLastError.clear();
    FLastErrorCode = SQLITE_OK;
    FConflict = false;
}

bool SqliteStockStore::LastFailureIsStoreWide() const {
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xFF is 10, SQLITE_IOERR.
    switch (FLastErrorCode & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

void SqliteStockStore::CreateMissingTables() {
    sqlite3* connection = FConnection.get();
    const auto failWith = [connection](const std::string& reason) {
        throw StoreOpenError(sqlite3_extended_errcode(connection), reason);
    };
    bool stockExists = false;
    {
        SqliteStatement tables(connection, "SELECT name FROM sqlite_master WHERE type='table' "
                                           "AND name NOT LIKE 'sqlite_%';");
        if (!tables.Prepared()) {
            failWith(sqlite3_errmsg(connection));
        }
        while (tables.Step()) {
            // SQLite ignores ASCII case in table names, so a table spelled differently is the same
            // table and creating it again would fail.
            stockExists =
                stockExists || EqualIgnoringAsciiCase(tables.Text(0), TOrmStock::kTableName);
        }
        if (!tables.Done()) {
            failWith(sqlite3_errmsg(connection));
        }
    }
    std::vector<std::string> statements;
    if (!stockExists) {
        statements.push_back(CreateTableStatement());
    } else {
        std::vector<std::string> present;
        SqliteStatement columns(connection,
                                std::string("PRAGMA table_info(") + TOrmStock::kTableName + ")");
        if (!columns.Prepared()) {
            failWith(sqlite3_errmsg(connection));
        }
        while (columns.Step()) {
            // Column 1 of table_info holds the column's name; column 0 is its position.
            present.push_back(columns.Text(1));
        }
        if (!columns.Done()) {
            failWith(sqlite3_errmsg(connection));
        }
        // Only absent columns are added. One that is present keeps its declared type and
        // collation, even if they differ from ColumnDefinition.
        for (const auto& column : kStockTableColumns) {
            const bool found = std::any_of(present.begin(), present.end(), [&](const auto& name) {
                return EqualIgnoringAsciiCase(name, column.Name);
            });
            if (!found) {
                statements.push_back(AddColumnStatement(column));
            }
        }
    }
    if (statements.empty()) {
        // A complete table needs no transaction, so opening it takes no write lock.
        return;
    }
    // All changes go in together, so a failure midway does not leave the table with only some of
    // its new columns.
    if (!Execute("BEGIN TRANSACTION;")) {
        failWith(FLastError);
    }
    for (const auto& sql : statements) {
        if (!Execute(sql)) {
            // Copied first, because a ROLLBACK that fails would overwrite FLastError.
            const std::string reason = FLastError;
            Execute("ROLLBACK TRANSACTION;");
            failWith(reason);
        }
    }
    if (!Execute("COMMIT TRANSACTION;")) {
        const std::string reason = FLastError;
        Execute("ROLLBACK TRANSACTION;");
        failWith(reason);
    }
}

bool SqliteStockStore::LoadLookup(const StockTableColumn& column,
                                  std::vector<std::string>& values) {
    ClearError();
    // Only a name from the column table is written into the statement text.
    // Values the column's collation holds equal are one, spelled as the row with the lowest ID
    // spells it: with one min() a grouped query takes its other columns from that row.
    const std::string c(column.Name);
    SqliteStatement lookup(FConnection.get(), "SELECT " + c + ", min(ID) FROM " +
                                                  TOrmStock::kTableName + " WHERE " + c +
                                                  " IS NOT NULL AND " + c + " <> '' GROUP BY " + c +
                                                  " ORDER BY " + c);
    if (!lookup.Prepared()) {
        return Fail();
    }
    while (lookup.Step()) {
        // If the collation holds "Shelf" (ID 3) and "SHELF" (ID 7) equal, the list gets "Shelf"
        // once. Values are appended, and those read before a failing step stay in the list.
        values.push_back(lookup.Text(0));
    }
    return lookup.Done() || Fail();
}

std::unique_ptr<TOrmStockList> SqliteStockStore::RetrieveRecords(StockRows rows) {
    ClearError();
    const RowCondition condition = ConditionOf(rows);
    // Null means the table was not read in ranges, so the plain read below is the normal path for
    // a short table.
    if (auto records = RetrieveInIdRanges(condition.Where, condition.Values)) {
        return records;
    }
    return RetrieveOnOneConnection(condition.Where, condition.Values);
}

std::unique_ptr<TOrmStockList>
SqliteStockStore::RetrieveRecordsByIds(std::span<const std::int64_t> ids) {
    ClearError();
    std::string array = "[";
    for (const std::int64_t id : ids) {
        // IDs 4 and 9 give "[4,9]"; no IDs give "[]", which matches nothing. The result is ordered
        // by ID, holds a repeated ID once and omits unknown ones, so it need not line up with
        // `ids`.
        array += (array.size() > 1 ? "," : "") + std::to_string(id);
    }
    return RetrieveOnOneConnection("ID IN (SELECT value FROM json_each(?))", {array + "]"});
}

bool SqliteStockStore::VisitRecords(StockRows rows, const RecordBatchVisitor& visitor) {
    ClearError();
    const RowCondition condition = ConditionOf(rows);
    // An empty optional means no visit took place. A contained false means one ran and ended
    // early, so it must not be repeated, or the visitor would see rows twice.
    if (const auto visited = VisitInIdRanges(condition.Where, condition.Values, visitor)) {
        return *visited;
    }
    return VisitOnOneConnection(condition.Where, condition.Values, visitor);
}

// SQLite's LIKE ignores the case of ASCII letters, and the serial numbers' collation their case.
std::unique_ptr<TOrmStockList> SqliteStockStore::RetrieveBySerial(std::string_view scanned,
                                                                  StockRows rows) {
    ClearError();
    RowCondition condition = ConditionOf(rows);
    std::string serial = "SerialNo=?";
    condition.Values.emplace_back(std::string(scanned));
    if (std::string pattern = SerialLikePattern(scanned); !pattern.empty()) {
        serial += " OR SerialNo LIKE ? ESCAPE '!'";
        condition.Values.emplace_back(std::move(pattern));
    }
    // The parentheses matter because AND binds tighter than OR; without them a LIKE match would
    // bypass the activity condition. The values follow the marks: for Active rows 1, the scanned
    // text, then the pattern.
    const std::string where =
        condition.Where.empty() ? serial : condition.Where + " AND (" + serial + ")";
    auto records = RetrieveOnOneConnection(where, condition.Values);
    if (records) {
        KeepSerialMatches(*records, scanned);
    }
    return records;
}

TOrmStock SqliteStockStore::RetrieveRecord(std::int64_t id) {
    ClearError();
    auto records = RetrieveOnOneConnection("ID=?", {id});
    // A failed read and a missing row both return an empty record; LastError has text only after
    // the failure.
    if (!records || records->empty()) {
        return {};
    }
    return std::move(records->front());
}

// `where` goes into the SQL as it stands, so it holds only fixed text, and variable values go
// through the marks. Callers keep `values` alive until the reading ends, since a text bound in
// place would otherwise dangle.
std::unique_ptr<SqliteStatement> SqliteStockStore::Select(const std::string& where,
                                                          const std::vector<BoundValue>& values) {
    auto select = std::make_unique<SqliteStatement>(
        FConnection.get(), "SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName +
                               (where.empty() ? "" : " WHERE " + where) + " ORDER BY ID");
    bool bound = select->Prepared();
    for (std::size_t i = 0; bound && i < values.size(); ++i) {
        // SQLite counts marks from 1, so values[0] goes to mark 1.
        bound = select->Bind(static_cast<int>(i + 1), values[i]);
    }
    if (!bound) {
        Fail();
        return nullptr;
    }
    return select;
}

std::unique_ptr<TOrmStockList>
SqliteStockStore::RetrieveOnOneConnection(const std::string& where,
                                          const std::vector<BoundValue>& values) {
    const auto select = Select(where, values);
    if (!select) {
        return nullptr;
    }
    auto records = std::make_unique<TOrmStockList>();
    // A failing step discards the rows read so far: null means failure, an empty list means no row
    // matched.
    if (!select->ReadRecords(*records)) {
        Fail();
        return nullptr;
    }
    return records;
}

bool SqliteStockStore::VisitOnOneConnection(const std::string& where,
                                            const std::vector<BoundValue>& values,
                                            const RecordBatchVisitor& visitor) {
    const auto select = Select(where, values);
    if (!select) {
        return false;
    }
    TOrmStockList batch;
    batch.reserve(kVisitedRows);
    while (select->Step()) {
        select->ReadRecord(batch.emplace_back());
        // 20000 rows reach the visitor as 8192, 8192 and 3616. A visitor that returns false ends
        // the visit with no error recorded, which sets it apart from a failed read.
        if (batch.size() == kVisitedRows) {
            if (!visitor(batch)) {
                return false;
            }
            batch.clear();
        }
    }
    // Checked before the last batch goes out, so rows gathered just before a failure are not
    // handed over.
    if (!select->Done()) {
        return Fail();
    }
    return batch.empty() || visitor(batch);
}

std::int64_t SqliteStockStore::AddRecord(const TOrmStock& record) {
    ClearError();
    // Inside a transaction its beginning looked already, so an import looks once, not per row.
    if (sqlite3_get_autocommit(FConnection.get()) != 0 && RefusedAsReplaced()) {
        return 0;
    }
    // Built from constants alone, so one text serves all stores, and its unchanging value is the
    // key in FCache.
    static const std::string sql = InsertStatement();
    auto insert = Cached(sql);
    if (!insert) {
        Fail();
        return 0;
    }
    bool bound = true;
    for (const auto& column : kStockTableColumns) {
        // Relies on ReadIndex giving the place of the column's mark in the insert, counted from 1.
        bound = bound && insert->BindColumn(ReadIndex(column), record, column);
    }
    // The comma runs the step first and then asks Done, because Step returns false both at a
    // normal end and on failure.
    if (!bound || (insert->Step(), !insert->Done())) {
        Fail();
        return 0;
    }
    // ID is the INTEGER PRIMARY KEY and thus the rowid. Zero is kept for failure, as AddAllOrNone
    // expects.
    return sqlite3_last_insert_rowid(FConnection.get());
}

bool SqliteStockStore::UpdateRecord(const TOrmStock& record,
                                    std::span<const StockTableColumn* const> columns) {
    ClearError();
    if (RefusedAsReplaced()) {
        return false;
    }
    // `columns` must not be empty, or the SET clause has nothing to set and preparing fails;
    // UpdateRecordAsRead skips the call when nothing changed. With two columns the values take
    // marks 1 and 2 and the ID takes mark 3.
    std::string sql = std::string("UPDATE ") + TOrmStock::kTableName + " SET ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + std::string(columns[i]->Name) + "=?";
    }
    sql += " WHERE ID=?";
    SqliteStatement update(FConnection.get(), sql);
    if (!update.Prepared()) {
        return Fail();
    }
    // The record's texts outlive the statement, so they are bound where they are.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!update.BindColumn(static_cast<int>(i + 1), record, *columns[i])) {
            return Fail();
        }
    }
    if (!update.Bind(static_cast<int>(columns.size() + 1), record.ID) ||
        (update.Step(), !update.Done())) {
        return Fail();
    }
    // FLastErrorCode stays SQLITE_OK here, as SQLite reported no error. WriteAsRead relies on that
    // to recognize a write a trigger left undone, and then replaces this message.
    if (sqlite3_changes(FConnection.get()) == 0) {
        FLastError = "no record with ID " + std::to_string(record.ID);
        return false;
    }
    return true;
}

bool SqliteStockStore::DeleteRecord(std::int64_t id) {
    ClearError();
    if (RefusedAsReplaced()) {
        return false;
    }
    SqliteStatement remove(FConnection.get(),
                           std::string("DELETE FROM ") + TOrmStock::kTableName + " WHERE ID=?");
    if (!remove.Prepared() || !remove.Bind(1, id) || (remove.Step(), !remove.Done())) {
        return Fail();
    }
    // As in UpdateRecord, the code stays SQLITE_OK so that WriteAsRead can tell this case from a
    // real error.
    if (sqlite3_changes(FConnection.get()) == 0) {
        FLastError = "no record with ID " + std::to_string(id);
        return false;
    }
    return true;
}

bool SqliteStockStore::BeginTransaction() {
    ClearError();
    if (RefusedAsReplaced()) {
        return false;
    }
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at
    // the first write.
    return Execute("BEGIN IMMEDIATE TRANSACTION;");
}

bool SqliteStockStore::CommitTransaction() {
    ClearError();
    // A commit that fails as busy leaves the transaction open, to be committed again or rolled
    // back.
    return Execute("COMMIT TRANSACTION;");
}

bool SqliteStockStore::RollbackTransaction() {
    // This drops the error that led to the rollback, so callers that want to report it copy it
    // first.
    ClearError();
    return Execute("ROLLBACK TRANSACTION;");
}

bool SqliteStockStore::Savepoint(const std::string& name) {
    // Outside a transaction a savepoint opens one. The name becomes part of the SQL and of the
    // FCache key, so use a few fixed, plain identifiers; each new name adds kept statements.
    return ExecuteCached("SAVEPOINT " + name + ";");
}

bool SqliteStockStore::ReleaseSavepoint(const std::string& name) {
    // Releasing the outermost savepoint commits when that savepoint opened the transaction, so it
    // can fail as a commit can.
    return ExecuteCached("RELEASE SAVEPOINT " + name + ";");
}

// Both steps clear the last error, which is why AddAllOrNone saves the reason and code beforehand
// and restores them afterwards.
bool SqliteStockStore::RollbackToSavepoint(const std::string& name) {
    // Rolling back to a savepoint keeps it open; release it so the names do not pile up.
    return ExecuteCached("ROLLBACK TRANSACTION TO SAVEPOINT " + name + ";") &&
           ExecuteCached("RELEASE SAVEPOINT " + name + ";");
}
