#pragma once

#include "store/stock_store.h"

#include <memory>
#include <string_view>

// RetrieveBySerial on a store's RetrieveRecords: reads the active rows, or the inactive ones,
// whose serial number may be one `scanned` names (the text itself, or one whose Code 39
// characters are those of the scan), which is every row the scan names and few others, and
// keeps those it names. `caselessLike` is the store's operator that matches a LIKE pattern
// without the case of ASCII letters.
std::unique_ptr<TOrmStockList> RetrieveSerialMatches(StockStore& store, std::string_view scanned,
                                                     bool active, std::string_view caselessLike);
