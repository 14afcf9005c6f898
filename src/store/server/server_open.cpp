// Opening the server store: the connection with its time-outs, the database's encoding, and
// the table looked for, checked and created or completed.

#include "store/server/server_conninfo.h"
#include "store/server/server_parameters.h"
#include "store/server/server_rows.h"
#include "store/server/server_schema_check.h"
#include "store/server/server_states.h"
#include "store/server/server_store.h"
#include "store/store_wait.h"

#include <libpq-fe.h>
#include <string_view>

namespace {

constexpr const char* kCannotOpen = "Cannot open the store on the server: ";
// Held while the table is created or completed, so two programs opening at once do not both
// try; the number only has to differ from other users' of the same database.
constexpr const char* kTableLock = "SELECT pg_advisory_xact_lock(7305210815)";
constexpr const char* kDatabaseEncoding = "UTF8";

// libpq's reason for a failed connection on one line: its hints follow on lines of their own,
// which become sentences after it.
std::string OnOneLine(const std::string& reason) {
    std::string line;
    for (std::size_t i = 0; i < reason.size(); ++i) {
        if (reason[i] != '\n') {
            line += reason[i];
            continue;
        }
        while (i + 1 < reason.size() && (reason[i + 1] == '\t' || reason[i + 1] == ' ')) {
            ++i;
        }
        // Each hint is a sentence of its own.
        line += line.empty() || std::string_view(".:?").find(line.back()) != std::string_view::npos
                    ? " "
                    : ". ";
    }
    return line;
}

std::string WaitText(const ServerTimeouts& timeouts) {
    return std::to_string(timeouts.LockWait().count()) + " ms";
}

} // namespace

ServerStockStore::ServerStockStore(const std::string& connectionString,
                                   std::chrono::milliseconds wait, const std::string& origin)
    : FTimeouts(wait) {
    const std::string fault = ServerConnectionStringFault(connectionString);
    if (!fault.empty()) {
        throw StoreOpenError(0, kCannotOpen + fault + (origin.empty() ? "" : " (" + origin + ")"));
    }
    // The connection string stands in for the database name, so every setting in it counts,
    // but for those that follow it: the encoding is the program's own, since records are
    // UTF-8, and the time-outs are the program's wait.
    std::vector<std::pair<std::string, std::string>> settings = {
        {"fallback_application_name", "stock"},
        {"dbname", connectionString},
        {"client_encoding", "UTF8"},
    };
    const auto timeouts = FTimeouts.ConnectionSettings();
    settings.insert(settings.end(), timeouts.begin(), timeouts.end());
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : settings) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    {
        const StoreWait waiting;
        FConnection = PQconnectdbParams(keywords.data(), values.data(), 1);
    }
    if (FConnection == nullptr || PQstatus(FConnection) != CONNECTION_OK) {
        const std::string reason =
            FConnection ? OnOneLine(TrimmedMessage(PQerrorMessage(FConnection))) : "out of memory";
        PQfinish(FConnection);
        FConnection = nullptr;
        throw StoreUnreachableError(kCannotOpen + reason);
    }
    PQsetNoticeProcessor(
        FConnection, [](void*, const char*) {}, nullptr);
    FName = std::string(PQdb(FConnection)) + " on " + PQhost(FConnection);
    PrepareTable();
    if (!FLastError.empty()) {
        const bool unreachable = LastFailureIsUnreachable();
        const std::string message = kCannotOpen + FName + ": " + FLastError;
        PQfinish(FConnection);
        FConnection = nullptr;
        if (unreachable) {
            throw StoreUnreachableError(message);
        }
        throw StoreOpenError(0, message);
    }
}

bool ServerStockStore::ApplySessionSettings() {
    ServerParameters parameters;
    std::string sql = "SELECT current_setting('server_encoding')";
    int mark = 0;
    for (const auto& [name, value] : FTimeouts.SessionSettings()) {
        sql += ", set_config($" + std::to_string(mark + 1) + ", $" + std::to_string(mark + 2) +
               ", false)";
        mark += 2;
        parameters.Written(name);
        parameters.Written(value);
    }
    const Result set = Run(sql, parameters, PGRES_TUPLES_OK);
    if (set) {
        FEncoding = Field(set.get(), 0, 0);
    }
    return set != nullptr;
}

void ServerStockStore::SetBusyTimeout(std::chrono::milliseconds timeout) {
    FTimeouts = ServerTimeouts(timeout);
    ApplySessionSettings();
}

bool ServerStockStore::ReadTableColumns(bool& exists, std::vector<ServerColumn>& columns) {
    // to_regclass finds the table along the search path as the statements do, and the catalog
    // lists its columns whatever the role's rights on them. The table counts only when its
    // catalog row is seen too: to_regclass may already find a table another program has just
    // made, whose columns the statement's older snapshot does not show yet.
    ServerParameters table;
    table.Text(TOrmStock::kTableName);
    const Result found =
        Run("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
            "format_type(a.atttypid, NULL), "
            "CASE WHEN a.atttypid = 'numeric'::regtype AND a.atttypmod >= 4 "
            "THEN ((a.atttypmod - 4) >> 16) & 65535 ELSE -1 END, "
            "CASE WHEN a.atttypid = 'numeric'::regtype AND a.atttypmod >= 4 "
            "THEN (a.atttypmod - 4) & 65535 "
            "WHEN a.atttypid = 'varchar'::regtype AND a.atttypmod >= 4 THEN a.atttypmod - 4 "
            "ELSE -1 END, "
            "a.attidentity <> '' OR a.atthasdef "
            "FROM pg_class t LEFT JOIN pg_attribute a "
            "ON a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "WHERE t.oid = to_regclass($1) ORDER BY a.attnum",
            table, PGRES_TUPLES_OK);
    if (!found) {
        return false;
    }
    exists = PQntuples(found.get()) > 0;
    columns.clear();
    for (int row = 0; exists && row < PQntuples(found.get()); ++row) {
        if (PQgetisnull(found.get(), row, 0)) {
            continue;
        }
        ServerColumn column;
        column.Name = Field(found.get(), row, 0);
        column.Type = Field(found.get(), row, 1);
        column.BaseType = Field(found.get(), row, 2);
        const int precision = std::stoi(std::string(Field(found.get(), row, 3)));
        const int limit = std::stoi(std::string(Field(found.get(), row, 4)));
        // A numeric's precision and scale; a varchar's length stands as its precision.
        column.Precision = column.BaseType == "numeric" ? precision : limit;
        column.Scale = column.BaseType == "numeric" ? limit : -1;
        column.HasDefault = Field(found.get(), row, 5) == "t";
        columns.push_back(std::move(column));
    }
    return true;
}

void ServerStockStore::PrepareTable() {
    ClearError();
    if (!ApplySessionSettings()) {
        return;
    }
    if (FEncoding != kDatabaseEncoding) {
        FLastError = "the database's encoding is " + FEncoding +
                     "; the store keeps its texts in UTF-8 and needs a database in " +
                     kDatabaseEncoding + " (createdb --encoding=UTF8 --template=template0)";
        return;
    }
    // Looked for before anything is created, so a role that may use the table but not create
    // one opens it, and a complete table takes no lock.
    bool exists = false;
    std::vector<ServerColumn> columns;
    if (!ReadTableColumns(exists, columns)) {
        return;
    }
    StockTablePlan plan = exists ? PlanStockTable(columns) : StockTablePlan{};
    if (!plan.Refusal.empty()) {
        FLastError = plan.Refusal;
        return;
    }
    // A role that does not own the table could not add the change tracking, so it takes no
    // lock to try.
    bool mayAdd = false;
    if (exists && plan.Missing.empty() &&
        (ChangeTrackingInstalled(columns, mayAdd) || !mayAdd || !FLastError.empty())) {
        return;
    }
    // Under the lock the table is looked at again: another program may have made it since.
    const auto undo = [this](const std::string& reason) {
        RollbackTransaction();
        FLastError = reason;
    };
    if (!BeginTransaction()) {
        return;
    }
    if (!Run(kTableLock, PGRES_TUPLES_OK)) {
        return undo(FLastState == kLockNotAvailable || FLastState == kCanceled
                        ? "another program is creating or completing the table " +
                              std::string(TOrmStock::kTableName) + " and has not finished within " +
                              WaitText(FTimeouts)
                        : FLastError);
    }
    if (!ReadTableColumns(exists, columns)) {
        return undo(FLastError);
    }
    plan = exists ? PlanStockTable(columns) : StockTablePlan{};
    if (!plan.Refusal.empty()) {
        return undo(plan.Refusal);
    }
    std::vector<std::string> statements;
    if (!exists) {
        statements.push_back(CreateStockTableStatement());
    }
    for (const StockTableColumn* column : plan.Missing) {
        statements.push_back(std::string("ALTER TABLE ") + TOrmStock::kTableName + " ADD COLUMN " +
                             ServerColumnDefinition(*column));
    }
    for (const auto& sql : statements) {
        if (!Execute(sql)) {
            // The ALTER waits for every other session that has the table open; it gives up
            // within the wait, so those sessions and the ones queued behind it go on.
            return undo(FLastState == kLockNotAvailable || FLastState == kCanceled
                            ? "the table " + std::string(TOrmStock::kTableName) +
                                  " lacks columns, and another session kept it in use for " +
                                  WaitText(FTimeouts) + ", so nothing was added"
                            : FLastError);
        }
    }
    const bool tracking = CompleteChangeTracking(columns);
    // Nothing written when nothing was missing, so a role that may only read opens the store.
    if (statements.empty() && !tracking ? !RollbackTransaction() : !CommitTransaction()) {
        FLastError = FLastError.empty() ? "the table could not be completed" : FLastError;
    }
}
