/*
 * Turns a comma-separated ID text into numbers and fetches the stock records for such IDs.
 */
#include "labels/print_list.h"

#include <charconv>
#include <string_view>

std::optional<std::vector<std::int64_t>> ParseIdList(const std::string& idList) {
    std::vector<std::int64_t> ids;
    std::string_view rest = idList;
    for (;;) {
        const std::string_view item = rest.substr(0, rest.find(','));
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id);
        // Parsing stops at the first character that is no digit, so "12a" fails on the end check;
        // a number too large for 64 bits fails on the error.
        if (item.empty() || error != std::errc() || end != item.data() + item.size()) {
            return std::nullopt;
        }
        ids.push_back(id);
        // An item as long as the rest has no comma after it. "12," leaves an empty rest instead,
        // which the next round refuses.
        if (item.size() == rest.size()) {
            return ids;
        }
        rest.remove_prefix(item.size() + 1);
    }
}

std::unique_ptr<TOrmStockList> RetrievePrintList(TDataMan& store, std::vector<std::int64_t> ids) {
    return store.RetrieveRecordsByIds(ids);
}
