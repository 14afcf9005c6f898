/*
 * Finds records by a scanned serial number in two steps: SQL picks candidates by equality or a
 * LIKE pattern, then KeepSerialMatches goes over the list.
 */
#include "store/serial_query.h"
#include "store/sqlite_stock_store.h"

// SQLite's LIKE ignores the case of ASCII letters, and the serial numbers' collation their case.
std::unique_ptr<TOrmStockList> SqliteStockStore::RetrieveBySerial(std::string_view scanned,
                                                                  bool active) {
    ClearError();
    // IS NOT 1 also takes rows whose flag is null, which <> 1 would miss.
    std::string where = active ? "IsActive=1" : "IsActive IS NOT 1";
    where += " AND (SerialNo=?";
    std::vector<BoundValue> values{std::string(scanned)};
    if (std::string pattern = SerialLikePattern(scanned); !pattern.empty()) {
        where += " OR SerialNo LIKE ? ESCAPE '!'";
        // Values must follow the order of the marks, so the pattern comes second.
        values.emplace_back(std::move(pattern));
    }
    auto records = RetrieveOnOneConnection(where + ")", values);
    if (records) {
        KeepSerialMatches(*records, scanned);
    }
    return records;
}
