/*
 * Tallies scans against its own copy of the items. Add files each scan under the items it matches
 * or under its unknown text. The limit is applied only when a query runs, so changing it in
 * mid-count loses no scan.
 */
#include "list/stock_count.h"

#include "store/serial_match.h"

#include <algorithm>
#include <utility>

StockCount::StockCount(TOrmStockList records) : FRecords(std::move(records)) {}

void StockCount::LimitTo(std::string filterText) {
    FLimit = std::move(filterText);
}

std::vector<const TOrmStock*> StockCount::Add(std::string_view scanned) {
    ++FScans;
    const std::vector<const TOrmStock*> items = MatchSerial(FRecords, scanned);
    for (const TOrmStock* record : items) {
        // The map stores the index the new entry is about to get, so FFound must grow right after.
        // A repeated scan keeps its old index and only raises the count.
        const auto [at, isNew] = FFoundAt.try_emplace(record->ID, FFound.size());
        if (isNew) {
            FFound.push_back({record, 0});
        }
        ++FFound[at->second].Count;
    }
    if (items.empty()) {
        const auto [at, isNew] = FUnknownAt.try_emplace(std::string(scanned), FUnknown.size());
        if (isNew) {
            FUnknown.push_back({std::string(scanned), 0});
        }
        ++FUnknown[at->second].Count;
    }
    return items;
}

bool StockCount::IsExpected(const TOrmStock& record) const {
    return record.IsActive && record.SearchTextContains(FLimit);
}

int StockCount::CountOf(const TOrmStock& record) const {
    const auto found = FFoundAt.find(record.ID);
    return found == FFoundAt.end() ? 0 : FFound[found->second].Count;
}

std::vector<const TOrmStock*> StockCount::NotScanned() const {
    // The pointers lead into FRecords and hold only as long as this count does.
    std::vector<const TOrmStock*> missing;
    for (const TOrmStock& record : FRecords) {
        if (IsExpected(record) && !FFoundAt.contains(record.ID)) {
            missing.push_back(&record);
        }
    }
    return missing;
}

int StockCount::FoundExpectedCount() const {
    return static_cast<int>(
        std::count_if(FFound.begin(), FFound.end(),
                      [this](const Counted& counted) { return IsExpected(*counted.Record); }));
}

int StockCount::ExpectedCount() const {
    return static_cast<int>(NotScanned().size()) + FoundExpectedCount();
}
