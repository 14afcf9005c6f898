#include "mainwindow/cell_text.h"

#include "common/quantity_format.h"
#include "mainwindow/stock_columns.h"
#include "mainwindow/uSortObj.h"

namespace {

// Reads a text as FlattenNotes would produce it, one byte at a time. One scan from the left
// that turns CR LF, a lone CR and a lone LF each into ", " gives the same text as the three
// replacement passes, since no pass can create what a later one would match.
class FlattenedReader {
public:
    explicit FlattenedReader(std::string_view text) : FText(text) {}

    bool AtEnd() const { return !FSpacePending && FPos >= FText.size(); }

    unsigned char Next() {
        if (FSpacePending) {
            FSpacePending = false;
            return ' ';
        }
        const char byte = FText[FPos++];
        if (byte != '\r' && byte != '\n') {
            return static_cast<unsigned char>(byte);
        }
        if (byte == '\r' && FPos < FText.size() && FText[FPos] == '\n') {
            ++FPos;
        }
        FSpacePending = true;
        return ',';
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
    bool FSpacePending = false;
};

} // namespace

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
    FlattenedReader left(a);
    FlattenedReader right(b);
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
    if (IsStoredTextColumn(column)) {
        return std::string(StoredText(record, column));
    }
    switch (column) {
    case colID:
        return std::to_string(record.ID);
    case colActive:
        return std::string(BoolToYN(record.IsActive));
    case colNotes:
        return FlattenNotes(record.Notes());
    case colQuantity:
        return QuantityText(record.Quantity, decimalSeparator);
    default:
        return {};
    }
}
