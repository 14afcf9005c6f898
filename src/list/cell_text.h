#pragma once

#include "store/ustock_model.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The notes on one line: every CR LF, then every lone CR, then every lone LF becomes ", ".
std::string FlattenNotes(std::string_view notes);

// Reads FlattenNotes(text) from the left, one byte at a time, without building it. One scan
// that turns CR LF, a lone CR and a lone LF each into ", " gives the same text as the three
// replacement passes, since no pass can create what a later one would match. Where a reading
// stands is small enough to keep per row and go on from later.
class FlattenedReader {
public:
    // Plain, so that a sort's places for a million rows are written once, where they start.
    struct TPlace {
        std::uint32_t Pos;
        bool SpacePending;
    };

    explicit FlattenedReader(std::string_view text) : FText(text) {}
    FlattenedReader(std::string_view text, TPlace place) : FText(text), FPlace(place) {}

    TPlace Place() const { return FPlace; }
    bool AtEnd() const { return !FPlace.SpacePending && FPlace.Pos >= FText.size(); }
    unsigned char Next() {
        if (FPlace.SpacePending) {
            FPlace.SpacePending = false;
            return ' ';
        }
        const char byte = FText[FPlace.Pos++];
        if (byte != '\r' && byte != '\n') {
            return static_cast<unsigned char>(byte);
        }
        if (byte == '\r' && FPlace.Pos < FText.size() && FText[FPlace.Pos] == '\n') {
            ++FPlace.Pos;
        }
        FPlace.SpacePending = true;
        return ',';
    }

    // The next eight bytes read when they are the text's own, holding no line break, and at
    // least one more byte follows them; null otherwise. SkipEight() then passes them.
    const char* PlainEightWithMore() const {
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
    void SkipEight() { FPlace.Pos += 8; }

private:
    static constexpr std::uint64_t EveryByte(unsigned char byte) {
        return 0x0101010101010101ull * byte;
    }
    // Whether one of the eight bytes of `word` is zero.
    static constexpr bool HasZeroByte(std::uint64_t word) {
        return ((word - EveryByte(1)) & ~word & EveryByte(0x80)) != 0;
    }

    std::string_view FText;
    TPlace FPlace{};
};

// Compares FlattenNotes(a) with FlattenNotes(b) byte by byte (unsigned) without building
// either text, so a sort on the Notes column allocates nothing per comparison.
int CompareFlattenedNotes(std::string_view a, std::string_view b);
// The same for what is left to read of two flattened texts.
int CompareFlattened(FlattenedReader left, FlattenedReader right);

// A quantity in the general number form with `decimalSeparator` (UTF-8) between the whole
// units and the fraction: 5, 2.5, 0.0001, -1.25.
std::string QuantityText(std::int64_t tenThousandths, std::string_view decimalSeparator);

// The text the grid shows for the record in the column with that index (UTF-8); empty for an
// index outside the ten columns.
std::string CellText(const TOrmStock& record, int column, std::string_view decimalSeparator);
