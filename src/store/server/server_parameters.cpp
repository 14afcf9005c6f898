/*
 * Gathers a statement's values in parallel arrays of pointer, length and format that grow together
 * in Add, so index 0 of each describes mark $1. Record, Column and Compared choose the form by the
 * column's kind and end either in Text, which points at the caller's bytes, or in Written, which
 * keeps a copy.
 */
#include "store/server/server_parameters.h"

#include "store/server/server_values.h"

namespace {

constexpr int kTextFormat = 0;
constexpr int kBinaryFormat = 1;

} // namespace

void ServerParameters::Add(const char* value, int length, int format) {
    FValues.push_back(value);
    FLengths.push_back(length);
    FFormats.push_back(format);
}

void ServerParameters::Text(std::string_view text) {
    // A null pointer would bind SQL's null, so an empty text points at an empty string.
    Add(text.empty() ? "" : text.data(), static_cast<int>(text.size()), kBinaryFormat);
}

void ServerParameters::Written(std::string text) {
    // A deque leaves its strings in place when it grows at the end, so pointers bound earlier stay
    // good; a vector could move short strings along with their characters.
    FOwned.push_back(std::move(text));
    // libpq ignores the length of a text-format value and reads up to the closing zero.
    Add(FOwned.back().c_str(), 0, kTextFormat);
}

void ServerParameters::Integer(std::int64_t value) {
    Written(std::to_string(value));
}

void ServerParameters::Flag(bool value) {
    Written(value ? "true" : "false");
}

void ServerParameters::Quantity(std::int64_t tenThousandths) {
    Written(QuantityText(tenThousandths));
}

void ServerParameters::Record(const TOrmStock& record) {
    for (const auto& column : kStockTableColumns) {
        Column(record, column);
    }
}

void ServerParameters::Column(const TOrmStock& record, const StockTableColumn& column) {
    switch (column.Kind) {
    case ColumnKind::Text:
        Text(record.Text(column.Text));
        break;
    case ColumnKind::Flag:
        Integer(record.*column.Flag ? 1 : 0);
        break;
    case ColumnKind::Quantity:
        Quantity(record.Quantity);
        break;
    }
}

void ServerParameters::Compared(const TOrmStock& record, const StockTableColumn& column) {
    if (column.Kind == ColumnKind::Flag) {
        Flag(record.*column.Flag);
    } else {
        Column(record, column);
    }
}
