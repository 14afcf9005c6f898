#include "store/change_stamp.h"
#include "store/server/server_parameters.h"
#include "store/server/server_rows.h"
#include "store/server/server_schema_check.h"
#include "store/server/server_store.h"
#include "store/server/server_values.h"

#include <algorithm>
#include <libpq-fe.h>
#include <utility>

namespace {

constexpr const char* kTrackingSavepoint = "stock_change_tracking";

// The columns and triggers of the change tracking, by their names as the server keeps them;
// the triggers of the table the statements find, and whether this role owns it.
constexpr const char* kTrackingColumns[] = {"changedby", "changedat"};
constexpr const char* kTrackingTriggers =
    "SELECT (SELECT count(*) FROM pg_trigger WHERE tgrelid = t.oid AND tgname IN "
    "('stock_stamp_change', 'stock_notify_insert', 'stock_notify_update', "
    "'stock_notify_delete', 'stock_notify_truncate')), pg_has_role(t.relowner, 'USAGE') "
    "FROM pg_class t WHERE t.oid = to_regclass($1)";
constexpr int kTriggerCount = 5;

// Every statement is safe to run again; each step is done whole or not at all. A new row
// takes its stamp from the defaults, so an import pays for no row trigger; an update gets it
// from the trigger, whoever writes it. The notice goes out once per statement, naming up to
// 50 IDs, or "*" for more, and the server sends it with the transaction's commit.
constexpr const char* kTrackingStatements[] = {
    "ALTER TABLE Stock ADD COLUMN IF NOT EXISTS ChangedBy text",
    "ALTER TABLE Stock ALTER COLUMN ChangedBy SET DEFAULT current_user",
    "ALTER TABLE Stock ADD COLUMN IF NOT EXISTS ChangedAt timestamptz",
    "ALTER TABLE Stock ALTER COLUMN ChangedAt SET DEFAULT now()",
    "CREATE OR REPLACE FUNCTION stock_stamp_change() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN NEW.ChangedBy := current_user; NEW.ChangedAt := now(); RETURN NEW; END $$",
    "CREATE OR REPLACE FUNCTION stock_notify_change() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "DECLARE ids text; BEGIN "
    "IF TG_OP = 'TRUNCATE' THEN PERFORM pg_notify('stock_changes', '*'); RETURN NULL; END IF; "
    "SELECT CASE WHEN count(*) > 50 THEN '*' ELSE string_agg(ID::text, ',') END INTO ids "
    "FROM (SELECT ID FROM stock_changed_rows LIMIT 51) AS changed; "
    "IF ids IS NOT NULL THEN PERFORM pg_notify('stock_changes', ids); END IF; "
    "RETURN NULL; END $$",
    "DROP TRIGGER IF EXISTS stock_stamp_change ON Stock",
    "CREATE TRIGGER stock_stamp_change BEFORE UPDATE ON Stock FOR EACH ROW "
    "EXECUTE FUNCTION stock_stamp_change()",
    "DROP TRIGGER IF EXISTS stock_notify_insert ON Stock",
    "CREATE TRIGGER stock_notify_insert AFTER INSERT ON Stock REFERENCING NEW TABLE AS "
    "stock_changed_rows FOR EACH STATEMENT EXECUTE FUNCTION stock_notify_change()",
    "DROP TRIGGER IF EXISTS stock_notify_update ON Stock",
    "CREATE TRIGGER stock_notify_update AFTER UPDATE ON Stock REFERENCING NEW TABLE AS "
    "stock_changed_rows FOR EACH STATEMENT EXECUTE FUNCTION stock_notify_change()",
    "DROP TRIGGER IF EXISTS stock_notify_delete ON Stock",
    "CREATE TRIGGER stock_notify_delete AFTER DELETE ON Stock REFERENCING OLD TABLE AS "
    "stock_changed_rows FOR EACH STATEMENT EXECUTE FUNCTION stock_notify_change()",
    "DROP TRIGGER IF EXISTS stock_notify_truncate ON Stock",
    "CREATE TRIGGER stock_notify_truncate AFTER TRUNCATE ON Stock FOR EACH STATEMENT "
    "EXECUTE FUNCTION stock_notify_change()",
};

} // namespace

bool ServerStockStore::ChangeTrackingInstalled(const std::vector<ServerColumn>& columns,
                                               bool& mayAdd) {
    mayAdd = false;
    ServerParameters table;
    table.Text(TOrmStock::kTableName);
    const Result present = Run(kTrackingTriggers, table, PGRES_TUPLES_OK);
    if (!present || PQntuples(present.get()) != 1) {
        return false;
    }
    mayAdd = Field(present.get(), 0, 1) == "t";
    const bool hasColumns = std::all_of(
        std::begin(kTrackingColumns), std::end(kTrackingColumns), [&columns](const char* name) {
            return std::any_of(columns.begin(), columns.end(),
                               [name](const ServerColumn& column) { return column.Name == name; });
        });
    return hasColumns && IntegerFromText(Field(present.get(), 0, 0)) == kTriggerCount;
}

bool ServerStockStore::CompleteChangeTracking(const std::vector<ServerColumn>& columns) {
    bool mayAdd = false;
    if (ChangeTrackingInstalled(columns, mayAdd) || !mayAdd) {
        return false;
    }
    if (!Savepoint(kTrackingSavepoint)) {
        return false;
    }
    for (const char* sql : kTrackingStatements) {
        if (!Execute(sql)) {
            // Without the right to alter the table the store works as before, only unseen by
            // the others' windows until the table's owner opens it once.
            const bool undone = !LastFailureIsStoreWide() || FLastState == "42501";
            if (undone && RollbackToSavepoint(kTrackingSavepoint)) {
                ClearError();
            }
            return false;
        }
    }
    return ReleaseSavepoint(kTrackingSavepoint);
}

std::string ServerStockStore::ChangeStamp(std::int64_t id) {
    if (FConflict && id == FConflictId) {
        return FConflictStamp;
    }
    if (FInTransaction) {
        return {};
    }
    // Asking leaves the reason of the last failure as it was.
    const std::string error = FLastError;
    const std::string state = FLastState;
    ServerParameters parameters;
    parameters.Integer(id);
    const Result row = Run("SELECT ChangedBy, extract(epoch FROM ChangedAt)::bigint FROM " +
                               std::string(TOrmStock::kTableName) + " WHERE ID=$1",
                           parameters, PGRES_TUPLES_OK);
    std::string stamp;
    if (row && PQntuples(row.get()) == 1 && !PQgetisnull(row.get(), 0, 0) &&
        !PQgetisnull(row.get(), 0, 1)) {
        stamp = ChangeStampText(Field(row.get(), 0, 0), IntegerFromText(Field(row.get(), 0, 1)));
    }
    FLastError = error;
    FLastState = state;
    return stamp;
}

void ServerStockStore::AddChangeStampToError(std::int64_t id) {
    FConflictId = 0;
    const std::string stamp = ChangeStamp(id);
    // Kept for the caller that names them in its own words.
    FConflictId = id;
    FConflictStamp = stamp;
    if (!stamp.empty()) {
        FLastError += " (" + stamp + ")";
    }
}
