#include "list/cell_text.h"

#include "common/quantity_format.h"
#include "list/stock_columns.h"
#include "list/uSortObj.h"

#include <cstring>

namespace {

constexpr std::uint64_t EveryByte(unsigned char byte) {
    return 0x0101010101010101ull * byte;
}

// Whether one of the eight bytes of `word` is zero.
constexpr bool HasZeroByte(std::uint64_t word) {
    return ((word - EveryByte(1)) & ~word & EveryByte(0x80)) != 0;
}

} // namespace

const char* FlattenedReader::PlainEightWithMore() const {
    if (FPlace.SpacePending || FText.size() < 9 || FPlace.Pos > FText.size() - 9) {
        return nullptr;
    }
    const char* bytes = FText.data() + FPlace.Pos;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const bool lineBreak =
        HasZeroByte(word ^ EveryByte('\r')) || HasZeroByte(word ^ EveryByte('\n'));
    return lineBreak ? nullptr : bytes;
}

std::string FlattenNotes(std::string_view notes) {
    std::string flat;
    flat.reserve(notes.size());
    FlattenedReader reader(notes);
    while (!reader.AtEnd()) {
        flat += static_cast<char>(reader.Next());
    }
    return flat;
}

int CompareFlattenedNotes(std::string_view a, std::string_view b) {
    return CompareFlattened(FlattenedReader(a), FlattenedReader(b));
}

int CompareFlattened(FlattenedReader left, FlattenedReader right) {
    while (!left.AtEnd() && !right.AtEnd()) {
        const unsigned char l = left.Next();
        const unsigned char r = right.Next();
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    if (left.AtEnd() == right.AtEnd()) {
        return 0;
    }
    return left.AtEnd() ? -1 : 1;
}

std::string QuantityText(std::int64_t tenThousandths, std::string_view decimalSeparator) {
    std::string text = FormatQuantity(tenThousandths, '.');
    const auto point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

std::string CellText(const TOrmStock& record, int column, std::string_view decimalSeparator) {
    const StockColumnDescription* description = GridColumn(column);
    if (description == nullptr) {
        return {};
    }
    switch (description->Value) {
    case StockValue::ID:
        return std::to_string(record.ID);
    case StockValue::Text:
        return column == colNotes ? FlattenNotes(record.Notes())
                                  : std::string(StoredText(record, column));
    case StockValue::Flag:
        return std::string(BoolToYN(record.*description->Flag));
    case StockValue::Quantity:
        return QuantityText(record.Quantity, decimalSeparator);
    }
    return {};
}
