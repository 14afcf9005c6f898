#pragma once

#include "store/ustock_model.h"

#include <span>
#include <string>
#include <vector>

class StockStore;

// Adds each record under a savepoint of its own, so a row the store refuses stays out alone and
// gets ID 0 while the others keep theirs; each refused row's reason is appended to `refusals`,
// in the order of the rows. False when a failure of the store as a whole stopped it. Both stores
// fall back on this when a batch of rows was refused.
bool AddRowByRow(StockStore& store, std::span<TOrmStock> records,
                 std::vector<std::string>& refusals);
