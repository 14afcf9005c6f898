#pragma once

#include "store/uData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The IDs of a list such as "12,15,27": decimal integers joined by "," with no spaces. Nothing
// for any other text, the empty one included.
std::optional<std::vector<std::int64_t>> ParseIdList(const std::string& idList);

// The records of the IDs, in the store's order (by ID); null when the store gave no list.
std::unique_ptr<TOrmStockList> RetrievePrintList(TDataMan& store, std::vector<std::int64_t> ids);
