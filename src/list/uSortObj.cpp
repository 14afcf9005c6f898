/*
 * Turns header clicks into an ordered set of sort criteria and compares values in a criterion's
 * direction. A click reaches the list, which steps the clicked column's state; SetState then keeps
 * the header image in step with it. The comparers work out an ascending sign first and pass it
 * through Directed, so descending order is handled in one place.
 */
#include "list/uSortObj.h"

#include <algorithm>

std::string_view BoolToYN(bool value) {
    return value ? "Y" : "N";
}

TSortObj::TSortObj(int column, TSortState state) : FColumn(column) {
    SetState(state);
}

void TSortObj::SetState(TSortState state) {
    FState = state;
    switch (state) {
    case TSortState::soNone:
        FHeaderImage = -1;
        break;
    case TSortState::soAscending:
        FHeaderImage = 0;
        break;
    case TSortState::soDescending:
        FHeaderImage = 1;
        break;
    }
}

void TSortObj::NextState() {
    switch (FState) {
    case TSortState::soNone:
        SetState(TSortState::soAscending);
        break;
    case TSortState::soAscending:
        SetState(TSortState::soDescending);
        break;
    case TSortState::soDescending:
        SetState(TSortState::soNone);
        break;
    }
}

int TSortObj::Directed(int ascendingResult) const {
    return FState == TSortState::soDescending ? -ascendingResult : ascendingResult;
}

int TSortObj::CompareStrings(std::string_view a, std::string_view b) const {
    // char_traits<char> compares as unsigned char, the byte order wanted for UTF-8; a prefix
    // sorts before the longer text.
    const int order = a.compare(b);
    // Reduced to a sign first: compare() may return any int, and negating the smallest one would
    // overflow.
    return Directed(order < 0 ? -1 : (order > 0 ? 1 : 0));
}

int TSortObj::CompareValues(std::int64_t a, std::int64_t b) const {
    // Compared rather than subtracted, as a difference of two 64-bit values can overflow or lose
    // its sign in an int.
    return Directed(a < b ? -1 : (a > b ? 1 : 0));
}

void TSortList::SortByColumn(int column) {
    bool found = false;
    // Runs from the back, so an erase shifts only items already visited. With column 2 ascending
    // and 5 descending, a click on 5 turns 5 ascending, then erases 2.
    for (auto item = Items.size(); item-- > 0;) {
        if (Items[item].Column() == column) {
            Items[item].NextState();
            if (Items[item].State() == TSortState::soNone) {
                Items[item].SetState(TSortState::soAscending);
            }
            found = true;
        } else {
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(item));
        }
    }
    if (!found) {
        Items.emplace_back(column, TSortState::soAscending);
    }
}

void TSortList::CycleColumn(int column) {
    const auto onColumn = [column](const TSortObj& item) { return item.Column() == column; };
    if (std::none_of(Items.begin(), Items.end(), onColumn)) {
        // Added as soNone so that the NextState() below makes it ascending, by the same path as a
        // column already listed.
        Items.emplace_back(column, TSortState::soNone);
    }
    const auto item = std::find_if(Items.rbegin(), Items.rend(), onColumn);
    item->NextState();
    if (item->State() == TSortState::soNone) {
        // A reverse iterator's base() is one element further on, so the next one's base() is the
        // item itself.
        Items.erase(std::next(item).base());
    }
}
