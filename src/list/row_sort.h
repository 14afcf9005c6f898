#pragma once

#include "common/fill_later_vector.h"
#include "list/uSortObj.h"
#include "store/ustock_model.h"

#include <cstdint>
#include <span>

// The order a stable sort by LVSTCompareNodes gives the records, as indexes into `records`.
// Rather than comparing record against record, it sorts by sixteen-byte pieces of the keys,
// taken once per pass from the records, and sorts again only the runs that are still equal,
// by the next piece or the next criterion, all runs of one depth in one pass. So a million rows
// sort without following two record pointers in every comparison, every pass works on all
// processors (a long run sorted in parallel, short ones side by side), and equal rows keep
// their order.
FillLaterVector<std::uint32_t> StableSortOrder(std::span<const TOrmStock* const> records,
                                               const TSortList& sortList);
