/*
 * Notices commits made by other connections by comparing SQLite's data_version with the one last
 * kept; the connection's own commits do not change it. WatchOthersChanges must first have stored a
 * version, or TakeOthersChanges reports nothing.
 */
#include "store/sqlite_statement.h"
#include "store/sqlite_stock_store.h"

#include <sqlite3.h>

namespace {

// The file's data version as this connection sees it, or nothing when it cannot be read.
std::optional<std::int64_t> DataVersion(sqlite3* connection) {
    SqliteStatement statement(connection, "PRAGMA data_version");
    if (!statement.Prepared() || !statement.Step()) {
        return std::nullopt;
    }
    return statement.Integer(0);
}

} // namespace

bool SqliteStockStore::WatchOthersChanges() {
    FDataVersion = DataVersion(FConnection.get());
    return FDataVersion.has_value();
}

StoreChanges SqliteStockStore::TakeOthersChanges() {
    StoreChanges changes;
    // Autocommit is off inside a transaction; the kept version then stays as it is, so a later
    // call can still report the change.
    if (!FDataVersion || !sqlite3_get_autocommit(FConnection.get())) {
        return changes;
    }
    const std::optional<std::int64_t> version = DataVersion(FConnection.get());
    if (version && *version != *FDataVersion) {
        FDataVersion = version;
        changes.Reload = true;
    }
    return changes;
}
