#pragma once

#include "labels/label_tape.h"

#include <QString>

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

// What one label page is laid out from: it goes from the selected record to the printer. A page
// keeps it, so that the report can be laid out again on a printer's dot grid.
struct LabelContent {
    LabelTape Tape = LabelTape::Tape12mm;
    QString MaterialNo;
    QString SerialNo;
    QString LocalDescr;
    LabelOptions Options;
};
