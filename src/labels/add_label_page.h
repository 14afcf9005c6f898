#pragma once

#include "labels/label_report.h"
#include "store/ustock_model.h"

#include <QString>

class TextMeasurer;

// The label tapes; the value is the tape width in millimetres, the height of a label page.
enum class LabelTape { Tape12mm = 12, Tape9mm = 9 };

// The six choices of the options dialog that shape a label.
struct LabelOptions {
    QString TextFontName = QStringLiteral("Arial");
    int TextFontSize = 11;
    bool TextBold = false;
    QString BarcodeFontName = QStringLiteral("Arial");
    bool BarcodeBold = false;
    double WideBarRatio = 3.0;
};

// Adds one landscape label page for `tape` to the report: the two text lines on the left, the
// serial number's barcode 3 mm to their right, the page as long as they need. Returns the
// page's paper width in millimetres.
double AddLabelPage(LabelTape tape, LabelReport& report, const QString& materialNo,
                    const QString& serialNo, const QString& localDescr, const QString& textFontName,
                    const QString& barcodeFontName, bool textBold, bool barcodeBold,
                    int textFontSize, double wideBarRatio, const TextMeasurer& measurer);

// Adds the label page of one stock record.
void AddStockLabel(LabelTape tape, LabelReport& report, const TOrmStock& stock,
                   const LabelOptions& options, const TextMeasurer& measurer);
