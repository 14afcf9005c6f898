/*
 * Converts between column positions saved in an INI file and the grid's left-to-right arrangement.
 * Loading reads one target per column, replaces unusable values, then replays the moves on the
 * start arrangement. The file maps columns to positions while an arrangement maps positions to
 * columns, so saving inverts it first.
 */
#include "list/column_order.h"

#include "common/ini_file.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>

namespace {

constexpr int kLastPosition = kStockColumnCount - 1;

// A decimal integer with an optional sign that fits 32 bits, and nothing else.
std::optional<int> ParseInteger(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters and overflow fail too: "3x" and "99999999999" both give nullopt, and the
    // column then targets its own index.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int TargetPosition(const std::optional<std::string>& saved, int column) {
    const auto value = saved ? ParseInteger(*saved) : std::nullopt;
    if (!value) {
        return column;
    }
    return *value < 0 || *value > kLastPosition ? kLastPosition : *value;
}

} // namespace

ColumnArrangement DeclaredColumnArrangement() {
    ColumnArrangement arrangement{};
    for (const StockColumnDescription* column : kGridColumns) {
        arrangement.at(static_cast<std::size_t>(column->Grid.DeclaredPosition)) =
            column->Grid.Index;
    }
    return arrangement;
}

ColumnArrangement ArrangeColumns(ColumnArrangement start,
                                 const std::array<int, kStockColumnCount>& targets) {
    std::array<int, kStockColumnCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // Order matters because later moves shift earlier ones: targets {1, 1, 2} on {0, 1, 2} give
    // {1, 0, 2}, then {0, 1, 2}.
    std::stable_sort(order.begin(), order.end(),
                     [&targets](int a, int b) { return targets[a] < targets[b]; });
    ColumnArrangement arrangement = start;
    for (const int column : order) {
        // The result is used unchecked, so `start` must hold each column index once.
        const auto from = std::find(arrangement.begin(), arrangement.end(), column);
        const auto to = arrangement.begin() + targets[column];
        // Taking the column out and putting it in at the target is a rotation of the range
        // between the two places.
        if (from < to) {
            // Column 0 of {0, 1, 2} sent to position 2 gives {1, 2, 0}.
            std::rotate(from, from + 1, to + 1);
        } else {
            // Column 2 of {0, 1, 2} sent to position 0 gives {2, 0, 1}; a column already in place
            // stays.
            std::rotate(to, from, from + 1);
        }
    }
    return arrangement;
}

ColumnArrangement LoadColumnOrder(const std::string& fileName, const ColumnArrangement& start) {
    const IniFile file = IniFile::Load(fileName);
    std::array<int, kStockColumnCount> targets{};
    for (int column = 0; column < kStockColumnCount; ++column) {
        targets[column] =
            TargetPosition(file.ReadString(ColumnOrderSection, std::to_string(column)), column);
    }
    return ArrangeColumns(start, targets);
}

void SaveColumnOrder(const std::string& fileName, const ColumnArrangement& arrangement) {
    IniFile file = IniFile::Load(fileName);
    std::array<int, kStockColumnCount> positions{};
    for (int position = 0; position < kStockColumnCount; ++position) {
        // Arrangement {2, 0, 1} becomes positions {1, 2, 0}.
        positions[arrangement[position]] = position;
    }
    for (int column = 0; column < kStockColumnCount; ++column) {
        file.WriteString(ColumnOrderSection, std::to_string(column),
                         std::to_string(positions[column]));
    }
    file.Save(fileName);
}
