#include "list/row_comparison.h"

#include "list/cell_text.h"
#include "list/stock_columns.h"

namespace {

int CompareByCriterion(const TSortObj& criterion, const TOrmStock& a, const TOrmStock& b) {
    const int column = criterion.Column();
    if (IsStoredTextColumn(column)) {
        return criterion.CompareStrings(StoredText(a, column), StoredText(b, column));
    }
    switch (column) {
    case colID:
        return criterion.CompareValues(a.ID, b.ID);
    case colActive:
        return criterion.CompareStrings(BoolToYN(a.IsActive), BoolToYN(b.IsActive));
    case colNotes:
        return criterion.Directed(CompareFlattenedNotes(a.Notes(), b.Notes()));
    case colQuantity:
        return criterion.CompareValues(a.Quantity, b.Quantity);
    default:
        return 0;
    }
}

} // namespace

int LVSTCompareNodes(const TSortList& sortList, const TOrmStock* a, const TOrmStock* b) {
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    return CompareNodesFrom(sortList, 0, *a, *b);
}

int CompareNodesFrom(const TSortList& sortList, std::size_t firstCriterion, const TOrmStock& a,
                     const TOrmStock& b) {
    for (std::size_t criterion = firstCriterion; criterion < sortList.Items.size(); ++criterion) {
        const int result = CompareByCriterion(sortList.Items[criterion], a, b);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}
