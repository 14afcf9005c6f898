/*
 * Produces the text of the grid's cells and compares notes in their one-line form. FlattenNotes
 * and the comparison both read through FlattenedReader, so sorting follows the text that is shown.
 */
#include "list/cell_text.h"

#include "common/quantity_format.h"
#include "list/stock_columns.h"
#include "list/uSortObj.h"

#include <cstring>

std::string FlattenNotes(std::string_view notes) {
    std::string flat;
    // A starting size only: a lone line break grows from one byte to two.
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

// Takes the readers by value, so the caller's places do not move.
int CompareFlattened(FlattenedReader left, FlattenedReader right) {
    // Eight bytes at a time while both go on without a line break, which is most of a note.
    for (;;) {
        const char* leftEight = left.PlainEightWithMore();
        const char* rightEight = right.PlainEightWithMore();
        if (leftEight == nullptr || rightEight == nullptr) {
            break;
        }
        // memcmp compares bytes as unsigned, as the loop below does, so both give the same order.
        if (const int order = std::memcmp(leftEight, rightEight, 8); order != 0) {
            return order < 0 ? -1 : 1;
        }
        left.SkipEight();
        right.SkipEight();
    }
    // Handles line breaks and the tails: "a\nb" and "a, b" come out equal here.
    while (!left.AtEnd() && !right.AtEnd()) {
        const unsigned char l = left.Next();
        const unsigned char r = right.Next();
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    // One text is the start of the other, and the shorter sorts first: "ab" before "abc".
    if (left.AtEnd() == right.AtEnd()) {
        return 0;
    }
    return left.AtEnd() ? -1 : 1;
}

std::string QuantityText(std::int64_t tenThousandths, std::string_view decimalSeparator) {
    // Formatted with a point first, since the separator may be several bytes long: 25000 gives
    // "2.5", then "2,5" with a comma.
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
        // Only the notes are flattened; other text columns appear as stored.
        return column == colNotes ? FlattenNotes(record.Notes())
                                  : std::string(StoredText(record, column));
    case StockValue::Flag:
        return std::string(BoolToYN(record.*description->Flag));
    case StockValue::Quantity:
        return QuantityText(record.Quantity, decimalSeparator);
    }
    return {};
}
