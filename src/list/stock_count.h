#pragma once

#include "store/ustock_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A count of the stock by scanning: each scan counts the items its text names (as a scan in
// the main window finds them), a scan that names none is kept as unknown. The items expected
// are the active ones, or those of them whose search text holds a filter text, so a count can
// be of one shelf's technology or module. Changes nothing stored: it holds copies.
class StockCount {
public:
    struct Counted {
        const TOrmStock* Record;
        int Count;
    };
    struct Unknown {
        std::string Text;
        int Count;
    };

    // `records`: every item of the store, in the store's order.
    explicit StockCount(TOrmStockList records);

    // Expects the active items whose search text holds `filterText` (exact, as the list filter
    // matches); empty expects every active item.
    void LimitTo(std::string filterText);
    const std::string& Limit() const { return FLimit; }

    // Counts one scan; the items it names, none for an unknown scan.
    std::vector<const TOrmStock*> Add(std::string_view scanned);

    // The items scanned, in the order of their first scan, with how often each was scanned;
    // items outside those expected count too, as they were found.
    const std::vector<Counted>& Found() const { return FFound; }
    // The scans that named no item, in the order of their first scan.
    const std::vector<Unknown>& Unknowns() const { return FUnknown; }
    // The items expected and not scanned yet, in the store's order.
    std::vector<const TOrmStock*> NotScanned() const;
    // How often the item was scanned; 0 when never.
    int CountOf(const TOrmStock& record) const;
    bool IsExpected(const TOrmStock& record) const;
    // The expected items scanned; with NotScanned() they are all that are expected, so the
    // two give ExpectedCount() with one pass over the items.
    int FoundExpectedCount() const;
    int ExpectedCount() const;
    // The scans counted, unknown ones included.
    int ScanCount() const { return FScans; }

private:
    TOrmStockList FRecords;
    std::string FLimit;
    std::vector<Counted> FFound;
    std::vector<Unknown> FUnknown;
    // Where an item's ID or an unknown text stands in FFound or FUnknown.
    std::unordered_map<std::int64_t, std::size_t> FFoundAt;
    std::unordered_map<std::string, std::size_t> FUnknownAt;
    int FScans = 0;
};
