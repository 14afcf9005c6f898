/*
 * Looks up tapes in the constant table kLabelTapes, by enumerator or by command-line word. The
 * enumerator's value is used directly as the row index, so a compile-time check guards the order
 * of the rows.
 */
#include "labels/label_tape.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr bool RowsInTheirEnumeratorsOrder() {
    for (std::size_t row = 0; row < std::size(kLabelTapes); ++row) {
        if (kLabelTapes[row].Tape != static_cast<LabelTape>(row)) {
            return false;
        }
    }
    return true;
}

// So that a tape's value is the index of its row.
static_assert(RowsInTheirEnumeratorsOrder(), "kLabelTapes lists the tapes as LabelTape does");

} // namespace

const LabelTapeInfo& TapeInfo(LabelTape tape) {
    return kLabelTapes[static_cast<std::size_t>(tape)];
}

const LabelTapeInfo* TapeOfCliWord(std::string_view word) {
    const auto found =
        std::find_if(std::begin(kLabelTapes), std::end(kLabelTapes),
                     [word](const LabelTapeInfo& info) { return word == info.CliWord; });
    // Points into the table itself, so the caller frees nothing.
    return found == std::end(kLabelTapes) ? nullptr : &*found;
}

std::string TapeCliWords(std::string_view separator) {
    std::string words;
    for (const LabelTapeInfo& info : kLabelTapes) {
        // The separator goes before each word but the first: "12", then "12|9".
        words += (words.empty() ? "" : std::string(separator)) + info.CliWord;
    }
    return words;
}
