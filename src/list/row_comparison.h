#pragma once

#include "list/uSortObj.h"
#include "store/ustock_model.h"

// Compares two rows' records by the criteria in priority order: negative when `a` sorts
// before `b`, positive when after, 0 when every criterion finds them equal, when there is no
// criterion, or when a row has no record. ID and Quantity compare as numbers, Active by its
// "N"/"Y" text, Notes by its flattened text, the other columns by their bytes.
int LVSTCompareNodes(const TSortList& sortList, const TOrmStock* a, const TOrmStock* b);

// The same by the criteria from the one with index `firstCriterion` on.
int CompareNodesFrom(const TSortList& sortList, std::size_t firstCriterion, const TOrmStock& a,
                     const TOrmStock& b);
