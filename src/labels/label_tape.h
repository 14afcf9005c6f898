#pragma once

#include <string>
#include <string_view>

// The label tapes a label can be printed on, one for each row of kLabelTapes.
enum class LabelTape { Tape12mm, Tape9mm };

// What the program knows of one tape: the label page it takes, and the words the window, the
// options dialog and stock-cli name it by.
struct LabelTapeInfo {
    LabelTape Tape;
    // Across the tape: the height of a label page, in millimetres.
    double WidthMm;
    // Left of the texts and right of the bars, in millimetres.
    double SideMarginMm;
    // The height the texts and bars fill, centred across the tape, in millimetres; what is
    // left of the width is the margin above and below them.
    double ContentHeightMm;
    // The share of the layout's own sizes (two 5 mm lines, 10 mm bars, 9 pt under the bars)
    // the labels of this tape are drawn at.
    double Scale;
    // The caption of its options dialog, and its print action in the window: the action's
    // name, its caption and the action it follows in the window's list of actions.
    const char* DialogTitle;
    const char* ActionName;
    const char* MenuCaption;
    const char* ActionAfter;
    // The value of stock-cli's --tape that chooses it.
    const char* CliWord;

    // The margin above and below the texts and bars, in millimetres.
    constexpr double EdgeMarginMm() const { return (WidthMm - ContentHeightMm) / 2; }
};

// The tapes, in the order of LabelTape's enumerators, which the window's pop-up menu and
// stock-cli's usage follow. A new tape is a new row here and a new enumerator of LabelTape.
inline constexpr LabelTapeInfo kLabelTapes[] = {
    {LabelTape::Tape12mm, 12, 3, 10, 1.0, "12mm Barcode Options", "act_PrintBarCodes12mm",
     "Print Barcodes - 12mm", "act_Refresh", "12"},
    {LabelTape::Tape9mm, 9, 3, 7, 0.7, "9mm Barcode Options", "act_PrintBarCodes9mm",
     "Print Barcodes - 9mm", "act_ShowInactive", "9"},
};

// The row of a tape.
const LabelTapeInfo& TapeInfo(LabelTape tape);

// The tape whose CliWord is `word`; null for any other word.
const LabelTapeInfo* TapeOfCliWord(std::string_view word);

// The tapes' CliWords joined by `separator`, such as "12|9".
std::string TapeCliWords(std::string_view separator);
