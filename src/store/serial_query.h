#pragma once

#include "store/stock_store.h"

#include <string>
#include <string_view>

// What a store's RetrieveBySerial reads by: the rows whose serial number is `scanned` itself
// or matches this LIKE pattern, escaped by '!', of the scan's Code 39 characters in their order
// with what the barcode leaves out anywhere between them (compared without the case of ASCII
// letters). That is every row the scan names and few others. Empty when the scan holds what
// no label shows, so that only the text itself is named.
std::string SerialLikePattern(std::string_view scanned);

// Keeps the records whose serial number `scanned` names, in their order.
void KeepSerialMatches(TOrmStockList& records, std::string_view scanned);
