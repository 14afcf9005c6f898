#include "store/sqlite_stock_store.h"

#include <sqlite3.h>

namespace {

// The file's data version as this connection sees it, or nothing when it cannot be read.
std::optional<std::int64_t> DataVersion(sqlite3* connection) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA data_version", -1, &statement, nullptr) !=
        SQLITE_OK) {
        return std::nullopt;
    }
    std::optional<std::int64_t> version;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return version;
}

} // namespace

bool SqliteStockStore::WatchOthersChanges() {
    FDataVersion = DataVersion(FConnection.get());
    return FDataVersion.has_value();
}

StoreChanges SqliteStockStore::TakeOthersChanges() {
    StoreChanges changes;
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
