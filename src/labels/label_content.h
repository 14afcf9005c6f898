#pragma once

#include <QString>

// The label tapes; the value is the tape width in millimetres, the height of a label page.
enum class LabelTape { Tape12mm = 12, Tape9mm = 9 };

// The choices of the options dialog that shape a label.
struct LabelOptions {
    QString TextFontName = QStringLiteral("Arial");
    int TextFontSize = 11;
    bool TextBold = false;
    QString BarcodeFontName = QStringLiteral("Arial");
    bool BarcodeBold = false;
    double WideBarRatio = 3.0;
    // Whether the bars end with the mod-43 check character, for scanners that ask for one.
    bool CheckCharacter = false;
};

// What one label page is laid out from. A page keeps it, so that the report can be laid out
// again on a printer's dot grid.
struct LabelContent {
    LabelTape Tape = LabelTape::Tape12mm;
    QString MaterialNo;
    QString SerialNo;
    QString LocalDescr;
    LabelOptions Options;
};
