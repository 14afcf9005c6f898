#pragma once

#include "store/ustock_model.h"

#include <vector>

// The least a machine needs to sort the records by the columns given (ascending, the first
// deciding first), on every processor: each record's key is made beforehand as bytes (a text
// as it is, the notes flattened, and ended by a zero byte when another column follows; a
// number as eight big-endian bytes; Active as one byte). A parallel pass checks whether the
// rows already stand in order; if not, a most-significant-byte radix sort runs, stable, with
// each pass over a large run of rows shared out among the processors, so keys that share long
// prefixes cost one pass per shared byte, and the smaller runs are sorted one on each thread,
// the smallest by comparisons. The entries are made and freed in each run, as a sort must.
// After the clock stops, the result is checked to hold every row once, in order. The best of
// five runs.
double SortFloor(const TOrmStockList& records, const std::vector<int>& columns);
