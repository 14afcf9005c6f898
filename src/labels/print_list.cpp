#include "labels/print_list.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace {

constexpr std::size_t kIdsPerQuery = 500;

} // namespace

std::optional<std::vector<std::int64_t>> ParseIdList(const std::string& idList) {
    std::vector<std::int64_t> ids;
    std::string_view rest = idList;
    for (;;) {
        const std::string_view item = rest.substr(0, rest.find(','));
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id);
        if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
            return std::nullopt;
        }
        ids.push_back(id);
        if (item.size() == rest.size()) {
            return ids;
        }
        rest.remove_prefix(item.size() + 1);
    }
}

std::unique_ptr<TOrmStockList> RetrievePrintList(TDataMan& store, std::vector<std::int64_t> ids) {
    // The store returns an ID lookup in ID order; asking in sorted batches keeps that order
    // and stays below SQLite's limit of bound values per statement.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto records = std::make_unique<TOrmStockList>();
    for (std::size_t first = 0; first < ids.size(); first += kIdsPerQuery) {
        const std::size_t last = std::min(ids.size(), first + kIdsPerQuery);
        std::string placeholders;
        std::vector<BoundValue> values;
        for (std::size_t index = first; index < last; ++index) {
            placeholders += placeholders.empty() ? "?" : ",?";
            values.emplace_back(ids[index]);
        }
        auto batch = store.RetrieveRecords("ID IN (" + placeholders + ")", values);
        if (!batch) {
            return nullptr;
        }
        std::move(batch->begin(), batch->end(), std::back_inserter(*records));
    }
    return records;
}
