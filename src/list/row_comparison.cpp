/*
 * Orders two stock records by a list of sort criteria, where the first criterion that tells them
 * apart decides. The column's description selects which field is compared and how, and the
 * criterion object does the comparing or applies its direction. The pointer version screens out
 * null records and then shares the loop that can start at a later criterion.
 */
#include "list/row_comparison.h"

#include "list/cell_text.h"
#include "list/stock_columns.h"

namespace {

int CompareByCriterion(const TSortObj& criterion, const TOrmStock& a, const TOrmStock& b) {
    const int column = criterion.Column();
    const StockColumnDescription* description = GridColumn(column);
    if (description == nullptr) {
        // An undescribed column counts as a tie, so the next criterion decides.
        return 0;
    }
    switch (description->Value) {
    case StockValue::ID:
        return criterion.CompareValues(a.ID, b.ID);
    case StockValue::Text:
        return column == colNotes
                   ? criterion.Directed(CompareFlattenedNotes(a.Notes(), b.Notes()))
                   : criterion.CompareStrings(StoredText(a, column), StoredText(b, column));
    case StockValue::Flag:
        return criterion.CompareStrings(BoolToYN(a.*description->Flag),
                                        BoolToYN(b.*description->Flag));
    case StockValue::Quantity:
        return criterion.CompareValues(a.Quantity, b.Quantity);
    }
    return 0;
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
    // A start index equal to the list's size is valid and gives 0.
    for (std::size_t criterion = firstCriterion; criterion < sortList.Items.size(); ++criterion) {
        const int result = CompareByCriterion(sortList.Items[criterion], a, b);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}
