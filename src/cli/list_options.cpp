/*
 * Parses the options that choose and order the rows, and builds the list they describe.
 * TakeListOptions takes them out of a command's words and turns the sort text into keys;
 * ListedStock loads the rows and passes those keys to the model as sort criteria, then applies the
 * filter. Bad values are thrown during parsing, while a failed load is kept as an outcome that the
 * reporting functions turn into a message and an exit code.
 */
#include "cli/list_options.h"

#include "cli/cli_commands.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace {

constexpr int kLastColumn = kStockColumnCount - 1;

CliUsageError BadSort(const std::string& value) {
    return CliUsageError{"bad --sort value \"" + value + "\": expected column indexes 0 to " +
                         std::to_string(kLastColumn) +
                         ", comma-separated, each with an optional \"-\" for descending"};
}

// Reads one item, while `value` is the whole text for the message. "-3" gives column 3 descending.
// Only one "-" is removed, so "--3" is read as -3 and refused as below 0; "-" alone leaves nothing
// to read and is refused too.
SortKey ParseSortKey(std::string_view item, const std::string& value) {
    const bool descending = !item.empty() && item.front() == '-';
    if (descending) {
        item.remove_prefix(1);
    }
    int column = -1;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), column);
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || column < 0 ||
        column > kLastColumn) {
        throw BadSort(value);
    }
    return {column, descending};
}

// A column named twice would be clicked twice and end up sorted in a way nobody asked for.
std::vector<SortKey> ParseSortKeys(const std::string& value) {
    std::vector<SortKey> keys;
    std::string_view rest = value;
    // Runs at least once and also after a trailing comma, so "", "1," and "1,,2" each produce an
    // empty item, which ParseSortKey refuses. "1,-3" gives column 1 ascending, then column 3
    // descending.
    for (;;) {
        const auto comma = rest.find(',');
        const SortKey key = ParseSortKey(rest.substr(0, comma), value);
        // Compares the column alone, so "1,-1" is refused as well.
        if (std::any_of(keys.begin(), keys.end(),
                        [&key](const SortKey& named) { return named.Column == key.Column; })) {
            throw CliUsageError{"bad --sort value \"" + value + "\": column " +
                                std::to_string(key.Column) + " is named twice"};
        }
        keys.push_back(key);
        if (comma == std::string_view::npos) {
            return keys;
        }
        rest.remove_prefix(comma + 1);
    }
}

// The criteria of the keys, the primary first: what header clicks would build (a plain click
// on the primary column, Ctrl+clicks on the others, one more click for a descending one).
std::vector<TSortObj> SortCriteria(const std::vector<SortKey>& keys) {
    std::vector<TSortObj> criteria;
    for (const auto& key : keys) {
        criteria.emplace_back(key.Column,
                              key.Descending ? TSortState::soDescending : TSortState::soAscending);
    }
    return criteria;
}

} // namespace

ListOptions TakeListOptions(std::vector<std::string>& words) {
    ListOptions options;
    std::vector<std::string> rest;
    for (std::size_t word = 0; word < words.size(); ++word) {
        const std::string& option = words[word];
        if (option == "--inactive") {
            options.ShowInactive = true;
        } else if (option == "--filter" || option == "--sort") {
            if (word + 1 >= words.size()) {
                throw CliUsageError{option + " needs a value"};
            }
            // The next word is the value even if it looks like an option: "--filter --sort"
            // filters by the text "--sort".
            const std::string& value = words[++word];
            if (option == "--filter") {
                options.Filter = value;
            } else {
                options.Sort = ParseSortKeys(value);
            }
        } else {
            rest.push_back(option);
        }
    }
    // Replaced only after the loop, because `option` and `value` refer into `words`. An exception
    // on the way leaves the caller's words unchanged.
    words = std::move(rest);
    return options;
}

// Loads, then sorts, then filters. A failed load is kept in FLoad, so callers check Outcome()
// before they rely on the rows. The C locale keeps the model's number format independent of the
// user's settings.
ListedStock::ListedStock(TDataMan& store, const ListOptions& options)
    : FModel(FSortList, QLocale::c()) {
    FLoad = LoadStockList(store, options.ShowInactive, FStockList, FModel);
    FModel.SortBy(SortCriteria(options.Sort));
    FModel.ApplyFilter(std::string_view(options.Filter));
}

// The caller does not own the records and must keep this object alive while it uses the pointers.
std::vector<const TOrmStock*> ListedStock::VisibleRecords() const {
    std::vector<const TOrmStock*> records;
    records.reserve(static_cast<std::size_t>(FModel.VisibleCount()));
    for (int row = 0; row < FModel.VisibleCount(); ++row) {
        records.push_back(FModel.GetNodeRecord(row));
    }
    return records;
}

int ReportReadFailure(const std::string& dbPath, const std::string& reason, std::ostream& err) {
    err << "stock-cli: cannot read \"" << dbPath << "\": " << reason << "\n";
    return kExitFailure;
}

std::optional<int> ReportEmptyLoad(const ListedStock& listed, const std::string& dbPath,
                                   std::ostream& err) {
    // An outcome without a case here would give no value, and the caller would go on as for a load
    // with records.
    switch (listed.Outcome()) {
    case LoadOutcome::NoList:
    case LoadOutcome::Unreachable:
        return ReportReadFailure(dbPath, listed.StoreError(), err);
    case LoadOutcome::Empty:
        err << "No records\n";
        break;
    case LoadOutcome::Records:
        break;
    }
    return std::nullopt;
}
