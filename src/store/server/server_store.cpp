#include "store/server/server_store.h"

#include "common/ascii_case.h"
#include "store/add_row_by_row.h"
#include "store/server/server_arrays.h"
#include "store/server/server_conninfo.h"
#include "store/server/server_parameters.h"
#include "store/server/server_rows.h"
#include "store/server/server_values.h"
#include "store/system_nocase.h"

#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace {

// Rows fetched from the cursor per round trip, and rows inserted per statement.
constexpr int kFetchRows = 10000;
constexpr std::size_t kInsertRows = 10000;
constexpr const char* kBatchSavepoint = "stock_batch";
// Held while the table is created or completed, so two programs opening at once do not both
// try; the number only has to differ from other users' of the same database.
constexpr const char* kTableLock = "SELECT pg_advisory_xact_lock(7305210815)";
constexpr const char* kConnectionLost = "08006";
constexpr const char* kCannotConnect = "08001";

// Each stored column's type on the server. The flags keep the file's 1 and 0; the quantity is
// exact to the four decimals the program holds.
std::string ServerColumnDefinition(const StockTableColumn& column) {
    std::string definition(column.Name);
    switch (column.Kind) {
    case ColumnKind::Text:
        return definition + " text";
    case ColumnKind::Flag:
        return definition + " integer";
    case ColumnKind::Quantity:
        return definition + " numeric(19,4)";
    }
    return definition;
}

std::string WithoutTrailingNewlines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The array type a bulk insert sends a column's values in.
const char* ServerArrayType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return "text[]";
    case ColumnKind::Flag:
        return "integer[]";
    case ColumnKind::Quantity:
        return "bigint[]";
    }
    return "";
}

} // namespace

void ServerStockStore::ResultFree::operator()(pg_result* result) const {
    PQclear(result);
}

ServerStockStore::ServerStockStore(const std::string& connectionString) {
    const std::string fault = ServerConnectionStringFault(connectionString);
    if (!fault.empty()) {
        throw StoreOpenError(0, "Cannot open the store on the server: " + fault);
    }
    // The connection string stands in for the database name, so every setting in it counts;
    // the encoding that follows it is the program's own, since records are UTF-8.
    const char* const keywords[] = {"fallback_application_name", "dbname", "client_encoding",
                                    nullptr};
    const char* const values[] = {"stock", connectionString.c_str(), "UTF8", nullptr};
    FConnection = PQconnectdbParams(keywords, values, 1);
    const auto fail = [this](const std::string& reason) {
        PQfinish(FConnection);
        FConnection = nullptr;
        throw StoreOpenError(0, "Cannot open the store on the server: " + reason);
    };
    if (FConnection == nullptr || PQstatus(FConnection) != CONNECTION_OK) {
        fail(FConnection ? WithoutTrailingNewlines(PQerrorMessage(FConnection)) : "out of memory");
    }
    PQsetNoticeProcessor(
        FConnection, [](void*, const char*) {}, nullptr);
    FName = std::string(PQdb(FConnection)) + " on " + PQhost(FConnection);
    CreateMissingTable();
    if (!FLastError.empty()) {
        fail(FName + ": " + FLastError);
    }
}

ServerStockStore::~ServerStockStore() {
    PQfinish(FConnection);
}

void ServerStockStore::CreateMissingTable() {
    if (!BeginTransaction()) {
        return;
    }
    ServerParameters table;
    table.Text("stock");
    const Result lock = Run(kTableLock, PGRES_TUPLES_OK);
    const Result present = lock ? Run("SELECT column_name FROM information_schema.columns WHERE "
                                      "table_schema = current_schema() AND table_name = $1",
                                      table, PGRES_TUPLES_OK)
                                : nullptr;
    if (!present) {
        const std::string reason = FLastError;
        RollbackTransaction();
        FLastError = reason;
        return;
    }
    std::vector<std::string> statements;
    if (PQntuples(present.get()) == 0) {
        std::string sql = std::string("CREATE TABLE ") + TOrmStock::kTableName +
                          " (ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
        for (const auto& column : kStockTableColumns) {
            sql += ", " + ServerColumnDefinition(column);
        }
        statements.push_back(sql + ")");
    } else {
        for (const auto& column : kStockTableColumns) {
            bool found = false;
            for (int row = 0; row < PQntuples(present.get()) && !found; ++row) {
                found = EqualIgnoringAsciiCase(Field(present.get(), row, 0), column.Name);
            }
            if (!found) {
                statements.push_back(std::string("ALTER TABLE ") + TOrmStock::kTableName +
                                     " ADD COLUMN " + ServerColumnDefinition(column));
            }
        }
    }
    for (const auto& sql : statements) {
        if (!Execute(sql)) {
            const std::string reason = FLastError;
            RollbackTransaction();
            FLastError = reason;
            return;
        }
    }
    const bool tracking = CompleteChangeTracking();
    // Nothing written when nothing was missing, so a role that may only read opens the store.
    if (statements.empty() && !tracking ? !RollbackTransaction() : !CommitTransaction()) {
        FLastError = FLastError.empty() ? "the table could not be completed" : FLastError;
    }
}

bool ServerStockStore::Connected() {
    // Between transactions nothing is due from the server, so anything that arrives is its
    // goodbye: reading without waiting tells a connection the server closed (a restart) before
    // the next statement is sent, and that statement then goes over a new one. The first read
    // may take the server's last message, the second then finds the connection's end.
    for (int read = 0; read < 2 && !FInTransaction && PQstatus(FConnection) == CONNECTION_OK;
         ++read) {
        PQconsumeInput(FConnection);
    }
    if (PQstatus(FConnection) == CONNECTION_OK) {
        return true;
    }
    if (FInTransaction) {
        FLastError = "the connection to the server was lost; the server has undone the open "
                     "transaction";
        FLastState = kConnectionLost;
        return false;
    }
    PQreset(FConnection);
    if (PQstatus(FConnection) != CONNECTION_OK) {
        FLastError =
            "cannot reach the server: " + WithoutTrailingNewlines(PQerrorMessage(FConnection));
        FLastState = kCannotConnect;
        return false;
    }
    ResumeWatching();
    // The new connection starts with the server's settings.
    return FBusyTimeout.count() == 0 || ApplyBusyTimeout();
}

ServerStockStore::Result ServerStockStore::Run(const std::string& sql,
                                               const ServerParameters& parameters, int expected) {
    if (!Connected()) {
        return nullptr;
    }
    Result result(PQexecParams(FConnection, sql.c_str(), parameters.Count(), nullptr,
                               parameters.Values(), parameters.Lengths(), parameters.Formats(), 0));
    if (!result || PQresultStatus(result.get()) != expected) {
        Fail(result.get());
        return nullptr;
    }
    return result;
}

ServerStockStore::Result ServerStockStore::Run(const std::string& sql, int expected) {
    return Run(sql, ServerParameters(), expected);
}

bool ServerStockStore::Execute(const std::string& sql) {
    return Run(sql, PGRES_COMMAND_OK) != nullptr;
}

bool ServerStockStore::Fail(const pg_result* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    FLastState = state ? state : "";
    FLastError = WithoutTrailingNewlines(result ? PQresultErrorMessage(result) : "");
    if (FLastError.empty()) {
        FLastError = WithoutTrailingNewlines(PQerrorMessage(FConnection));
    }
    if (PQstatus(FConnection) != CONNECTION_OK) {
        FLastState = kConnectionLost;
        FLastError = "the connection to the server was lost: " + FLastError;
    }
    if (FLastError.empty()) {
        FLastError = "the server gave an unexpected answer";
    }
    return false;
}

void ServerStockStore::ClearError() {
    FLastError.clear();
    FLastState.clear();
    FConflict = false;
}

bool ServerStockStore::LastFailureIsStoreWide() const {
    if (PQstatus(FConnection) != CONNECTION_OK) {
        return true;
    }
    // Connection, resources, shut-down, system and internal faults; no right to write; a
    // transaction that only reads; login and database faults.
    static const char* const kStoreWideClasses[] = {"08", "53", "57", "58", "XX", "28", "3D", "F0"};
    static const char* const kStoreWideStates[] = {"42501", "25006", "25P02"};
    for (const char* prefix : kStoreWideClasses) {
        if (FLastState.starts_with(prefix)) {
            return true;
        }
    }
    return std::find(std::begin(kStoreWideStates), std::end(kStoreWideStates), FLastState) !=
           std::end(kStoreWideStates);
}

bool ServerStockStore::LoadLookup(const StockTableColumn& column,
                                  std::vector<std::string>& values) {
    ClearError();
    // Only a name from the column table is written into the statement text.
    const std::string c(column.Name);
    const Result lookup = Run("SELECT DISTINCT " + c + " FROM " + TOrmStock::kTableName +
                                  " WHERE " + c + " IS NOT NULL AND " + c + " <> ''",
                              PGRES_TUPLES_OK);
    if (!lookup) {
        return false;
    }
    // Values that differ only in case or Latin-1 accents count as one, and the order is the
    // file's collation's.
    std::vector<std::string_view> found;
    for (int row = 0; row < PQntuples(lookup.get()); ++row) {
        found.push_back(Field(lookup.get(), row, 0));
    }
    std::sort(found.begin(), found.end(), [](std::string_view a, std::string_view b) {
        const int order = CompareSystemNoCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    const auto last = std::unique(found.begin(), found.end(),
                                  [](auto a, auto b) { return CompareSystemNoCase(a, b) == 0; });
    for (auto value = found.begin(); value != last; ++value) {
        values.emplace_back(*value);
    }
    return true;
}

std::unique_ptr<TOrmStockList>
ServerStockStore::RetrieveRecords(const std::string& where, const std::vector<BoundValue>& values) {
    ClearError();
    std::string sql = "SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName;
    if (!where.empty()) {
        sql += " WHERE " + NumberedPlaceholders(where);
    }
    sql += " ORDER BY ID";
    ServerParameters parameters;
    for (const auto& value : values) {
        parameters.Bound(value);
    }
    auto records = std::make_unique<TOrmStockList>();
    // A cursor lives in a transaction: the caller's, or one of its own that only reads.
    const bool ownTransaction = !FInTransaction;
    if (ownTransaction && !Execute("BEGIN READ ONLY")) {
        return nullptr;
    }
    const bool read = ReadRows(sql, parameters, *records);
    if (ownTransaction) {
        const std::string reason = FLastError;
        const std::string state = FLastState;
        const bool ended = PQstatus(FConnection) != CONNECTION_OK ||
                           (read ? Execute("COMMIT") : Execute("ROLLBACK"));
        if (!read || !ended) {
            FLastError = read ? FLastError : reason;
            FLastState = read ? FLastState : state;
            return nullptr;
        }
    }
    return read ? std::move(records) : nullptr;
}

bool ServerStockStore::ReadRows(const std::string& query, const ServerParameters& parameters,
                                TOrmStockList& records) {
    if (!Run("DECLARE stock_rows NO SCROLL CURSOR FOR " + query, parameters, PGRES_COMMAND_OK)) {
        return false;
    }
    const std::string fetch = "FETCH FORWARD " + std::to_string(kFetchRows) + " FROM stock_rows";
    for (;;) {
        const Result batch = Run(fetch, PGRES_TUPLES_OK);
        if (!batch) {
            return false;
        }
        AppendRecords(batch.get(), records);
        if (PQntuples(batch.get()) < kFetchRows) {
            break;
        }
    }
    return Execute("CLOSE stock_rows");
}

TOrmStock ServerStockStore::RetrieveRecord(std::int64_t id) {
    ClearError();
    ServerParameters parameters;
    parameters.Integer(id);
    const Result row =
        Run("SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName + " WHERE ID=$1",
            parameters, PGRES_TUPLES_OK);
    TOrmStockList records;
    if (row) {
        AppendRecords(row.get(), records);
    }
    return records.empty() ? TOrmStock() : std::move(records.front());
}

std::int64_t ServerStockStore::AddRecord(const TOrmStock& record) {
    ClearError();
    TOrmStock added = record;
    return InsertBatch(std::span(&added, 1)) ? added.ID : 0;
}

bool ServerStockStore::InsertBatch(std::span<TOrmStock> records) {
    std::string sql =
        std::string("INSERT INTO ") + TOrmStock::kTableName + " (" + StoredColumnList() + ") ";
    ServerParameters parameters;
    std::string marks;
    std::string selected;
    std::string unnested;
    for (std::size_t i = 0; i < kStockTableColumns.size(); ++i) {
        const StockTableColumn& column = kStockTableColumns[i];
        const std::string separator = i == 0 ? "" : ", ";
        const std::string mark = "$" + std::to_string(i + 1);
        const std::string name(column.Name);
        marks += separator + mark;
        selected +=
            separator + (column.Kind == ColumnKind::Quantity ? name + "::numeric / 10000" : name);
        unnested += separator + mark + "::" + ServerArrayType(column.Kind);
    }
    if (records.size() == 1) {
        sql += "VALUES (" + marks + ")";
        parameters.Record(records.front());
    } else {
        // Each column's values go as one array, so the statement is the same short one for any
        // number of rows; the quantities go as ten-thousandths, divided exactly by the server.
        std::vector<BinaryArray> arrays;
        for (const auto& column : kStockTableColumns) {
            arrays.push_back(column.Kind == ColumnKind::Text   ? BinaryArray::Texts()
                             : column.Kind == ColumnKind::Flag ? BinaryArray::Integers()
                                                               : BinaryArray::BigIntegers());
        }
        for (const TOrmStock& record : records) {
            for (std::size_t i = 0; i < kStockTableColumns.size(); ++i) {
                const StockTableColumn& column = kStockTableColumns[i];
                switch (column.Kind) {
                case ColumnKind::Text:
                    arrays[i].AddText(record.Text(column.Text));
                    break;
                case ColumnKind::Flag:
                    arrays[i].AddInteger(record.*column.Flag ? 1 : 0);
                    break;
                case ColumnKind::Quantity:
                    arrays[i].AddBigInteger(record.Quantity);
                    break;
                }
            }
        }
        for (const auto& array : arrays) {
            parameters.Binary(array.Bytes());
        }
        sql += "SELECT " + selected + " FROM unnest(" + unnested + ") AS Row(" +
               StoredColumnList() + ")";
    }
    // The server numbers the rows in the order they come, and returns them in that order.
    const Result inserted = Run(sql + " RETURNING ID", parameters, PGRES_TUPLES_OK);
    if (!inserted || PQntuples(inserted.get()) != static_cast<int>(records.size())) {
        return inserted ? Fail(nullptr) : false;
    }
    for (std::size_t row = 0; row < records.size(); ++row) {
        records[row].ID = IntegerFromText(Field(inserted.get(), static_cast<int>(row), 0));
    }
    return true;
}

bool ServerStockStore::AddRecords(std::span<TOrmStock> records) {
    ClearError();
    for (TOrmStock& record : records) {
        record.ID = 0;
    }
    const bool ownTransaction = !FInTransaction;
    if (ownTransaction && !BeginTransaction()) {
        return false;
    }
    std::string refusal;
    bool stored = true;
    for (std::size_t start = 0; stored && start < records.size(); start += kInsertRows) {
        const auto batch = records.subspan(start, std::min(kInsertRows, records.size() - start));
        stored = Savepoint(kBatchSavepoint);
        if (stored && InsertBatch(batch)) {
            stored = ReleaseSavepoint(kBatchSavepoint);
            continue;
        }
        // A refused row undoes its batch, whose rows then go one by one so only it stays out.
        stored = stored && !LastFailureIsStoreWide() && RollbackToSavepoint(kBatchSavepoint) &&
                 AddRowByRow(*this, batch, refusal);
    }
    if (stored && ownTransaction) {
        stored = CommitTransaction();
    }
    if (!stored) {
        const std::string reason = FLastError;
        const std::string state = FLastState;
        if (ownTransaction) {
            RollbackTransaction();
        }
        for (TOrmStock& record : records) {
            record.ID = 0;
        }
        FLastError = reason;
        FLastState = state;
        return false;
    }
    FLastError = refusal;
    return true;
}

bool ServerStockStore::UpdateRecord(const TOrmStock& record,
                                    std::span<const StockTableColumn* const> columns) {
    ClearError();
    std::string sql = std::string("UPDATE ") + TOrmStock::kTableName + " SET ";
    ServerParameters parameters;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + std::string(columns[i]->Name) + "=$" + std::to_string(i + 1);
        parameters.Column(record, *columns[i]);
    }
    parameters.Integer(record.ID);
    const Result updated =
        Run(sql + " WHERE ID=$" + std::to_string(columns.size() + 1), parameters, PGRES_COMMAND_OK);
    if (!updated) {
        return false;
    }
    if (std::strcmp(PQcmdTuples(updated.get()), "0") == 0) {
        FLastError = "no record with ID " + std::to_string(record.ID);
        return false;
    }
    return true;
}

bool ServerStockStore::UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) {
    ClearError();
    std::string sql = std::string("UPDATE ") + TOrmStock::kTableName + " SET ";
    ServerParameters parameters;
    int mark = 0;
    for (const auto& column : kStockTableColumns) {
        sql += mark == 0 ? "" : ", ";
        sql += std::string(column.Name) + "=$" + std::to_string(++mark);
        parameters.Column(record, column);
    }
    sql += " WHERE ID=$" + std::to_string(++mark);
    parameters.Integer(record.ID);
    // The row still holds what was read when each column, a null read as empty, false or 0,
    // equals the value read. Texts compare byte for byte.
    for (const auto& column : kStockTableColumns) {
        const std::string name(column.Name);
        const std::string value = "$" + std::to_string(++mark);
        switch (column.Kind) {
        case ColumnKind::Text:
            sql += " AND COALESCE(" + name + ", '')=" + value;
            break;
        case ColumnKind::Flag:
            sql += " AND (COALESCE(" + name + ", 0)<>0)=" + value;
            break;
        case ColumnKind::Quantity:
            sql += " AND COALESCE(" + name + ", 0)=" + value;
            break;
        }
        parameters.Compared(asRead, column);
    }
    const Result updated = Run(sql, parameters, PGRES_COMMAND_OK);
    if (!updated) {
        return false;
    }
    if (std::strcmp(PQcmdTuples(updated.get()), "0") != 0) {
        return true;
    }
    ServerParameters id;
    id.Integer(record.ID);
    const Result still = Run(std::string("SELECT 1 FROM ") + TOrmStock::kTableName + " WHERE ID=$1",
                             id, PGRES_TUPLES_OK);
    if (!still) {
        return false;
    }
    FConflict = PQntuples(still.get()) > 0;
    FLastError = FConflict ? "the record was changed by someone else since it was read"
                           : "no record with ID " + std::to_string(record.ID);
    if (FConflict) {
        AddChangeStampToError(record.ID);
    }
    return false;
}

bool ServerStockStore::DeleteRecord(std::int64_t id) {
    ClearError();
    ServerParameters parameters;
    parameters.Integer(id);
    const Result removed = Run(std::string("DELETE FROM ") + TOrmStock::kTableName + " WHERE ID=$1",
                               parameters, PGRES_COMMAND_OK);
    if (!removed) {
        return false;
    }
    if (std::strcmp(PQcmdTuples(removed.get()), "0") == 0) {
        FLastError = "no record with ID " + std::to_string(id);
        return false;
    }
    return true;
}

void ServerStockStore::SetBusyTimeout(std::chrono::milliseconds timeout) {
    FBusyTimeout = timeout;
    ApplyBusyTimeout();
}

bool ServerStockStore::ApplyBusyTimeout() {
    ServerParameters parameters;
    parameters.Written(std::to_string(FBusyTimeout.count()) + "ms");
    return Run("SELECT set_config('lock_timeout', $1, false)", parameters, PGRES_TUPLES_OK) !=
           nullptr;
}
