#include "labels/label_tape.h"

#include <algorithm>
#include <iterator>

const LabelTapeInfo& TapeInfo(LabelTape tape) {
    // Every enumerator has its row; the test over the tapes holds the two to each other.
    return *std::find_if(std::begin(kLabelTapes), std::end(kLabelTapes),
                         [tape](const LabelTapeInfo& info) { return info.Tape == tape; });
}

const LabelTapeInfo* TapeOfCliWord(std::string_view word) {
    const auto found =
        std::find_if(std::begin(kLabelTapes), std::end(kLabelTapes),
                     [word](const LabelTapeInfo& info) { return word == info.CliWord; });
    return found == std::end(kLabelTapes) ? nullptr : &*found;
}

std::string TapeCliWords(std::string_view separator) {
    std::string words;
    for (const LabelTapeInfo& info : kLabelTapes) {
        words += (words.empty() ? "" : std::string(separator)) + info.CliWord;
    }
    return words;
}
