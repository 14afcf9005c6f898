#include "store/serial_query.h"
#include "store/sqlite_stock_store.h"

// SQLite's LIKE ignores the case of ASCII letters, and the serial numbers' collation their case.
std::unique_ptr<TOrmStockList> SqliteStockStore::RetrieveBySerial(std::string_view scanned,
                                                                  bool active) {
    return RetrieveSerialMatches(*this, scanned, active, "LIKE");
}
