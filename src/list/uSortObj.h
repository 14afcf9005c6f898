#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// "Y" for true, "N" for false: the Active column's text and sort key.
std::string_view BoolToYN(bool value);

// The direction of one sort criterion.
enum class TSortState : std::uint8_t { soNone = 0, soAscending = 1, soDescending = 2 };

// One sort criterion: a column and its direction, with the header image that marks it
// (-1 none, 0 ascending, 1 descending).
class TSortObj {
public:
    TSortObj(int column, TSortState state);

    int HeaderImage() const { return FHeaderImage; }
    int Column() const { return FColumn; }
    TSortState State() const { return FState; }

    // Sets the state and the header image that goes with it.
    void SetState(TSortState state);
    // None -> ascending -> descending -> none.
    void NextState();

    // Byte-wise comparison of the UTF-8 texts, bytes read as unsigned; reversed when
    // descending. Negative means `a` sorts first.
    int CompareStrings(std::string_view a, std::string_view b) const;
    // -1, 0 or 1 as `a` is less than, equal to or greater than `b`; reversed when descending.
    int CompareValues(std::int64_t a, std::int64_t b) const;
    // Turns an ascending comparison result into this criterion's direction.
    int Directed(int ascendingResult) const;

private:
    int FHeaderImage = -1;
    int FColumn;
    TSortState FState = TSortState::soNone;
};

// The sort criteria in priority order, the primary first. After every header click there is
// at most one criterion per column and none in soNone.
class TSortList {
public:
    std::vector<TSortObj> Items;

    // A plain header click: the column becomes the only criterion; a column that was sorting
    // switches between ascending and descending.
    void SortByColumn(int column);
    // A Ctrl+click: appends the column as ascending, turns ascending into descending in place,
    // or removes a descending criterion.
    void CycleColumn(int column);
};
