#include "store/serial_query.h"
#include "store/server/server_store.h"

std::unique_ptr<TOrmStockList> ServerStockStore::RetrieveBySerial(std::string_view scanned,
                                                                  bool active) {
    return RetrieveSerialMatches(*this, scanned, active, "ILIKE");
}
