/*
 * Finds the rows for a scanned serial in two steps: the server selects by exact or pattern match,
 * then the collected rows pass through KeepSerialMatches.
 */
#include "store/serial_query.h"
#include "store/server/server_parameters.h"
#include "store/server/server_store.h"

std::unique_ptr<TOrmStockList> ServerStockStore::RetrieveBySerial(std::string_view scanned,
                                                                  bool active) {
    ClearError();
    // IS DISTINCT FROM also takes rows whose IsActive is null, which a plain <>1 would drop.
    std::string condition = active ? "IsActive=1" : "IsActive IS DISTINCT FROM 1";
    // The parenthesis, closed in the VisitWhere call, stops the OR below from letting in rows of
    // the other IsActive state.
    condition += " AND (SerialNo=$1";
    ServerParameters parameters;
    parameters.Text(scanned);
    const std::string pattern = SerialLikePattern(scanned);
    if (!pattern.empty()) {
        condition += " OR SerialNo ILIKE $2 ESCAPE '!'";
        parameters.Text(pattern);
    }
    auto records = std::make_unique<TOrmStockList>();
    const auto append = [&records](TOrmStockList& batch) {
        std::move(batch.begin(), batch.end(), std::back_inserter(*records));
        return true;
    };
    if (!VisitWhere(condition + ")", parameters, append)) {
        return nullptr;
    }
    KeepSerialMatches(*records, scanned);
    return records;
}
