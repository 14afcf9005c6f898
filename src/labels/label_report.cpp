/*
 * Works out how wide texts and barcodes come out, and stores the pages of a report.
 */
#include "labels/label_report.h"

#include "labels/round_half_even.h"
#include "labels/text_measure.h"

double LabelText::CalcWidth(const TextMeasurer& measurer) const {
    if (Text.isEmpty()) {
        return 2 * GapX;
    }
    return RoundHalfEven(measurer.WidestLine(Text, Font) + 2 * GapX);
}

LabelBarcode::LabelBarcode(const QString& text, double wideBarRatio, bool checkCharacter)
    : FText(text), FWideBarRatio(wideBarRatio),
      FSymbol(BuildCode39(text, wideBarRatio, checkCharacter)) {}

double LabelBarcode::MeasuredWidth(const TextMeasurer& measurer) const {
    return MeasuredWidth(Data().isEmpty() ? 0 : measurer.WidestLine(Data(), Font));
}

double LabelBarcode::MeasuredWidth(double textWidth) const {
    if (Data().isEmpty()) {
        // With no characters there is no text line, so no side space is added.
        return BarsWidth();
    }
    const double side = RoundHalfEven(textWidth / 2) + kBarcodeTextPadding;
    // A text 40 wide adds 20 + 2 on each side, so 44 to the bars.
    return BarsWidth() + 2 * side;
}

LabelPage& LabelReport::AddPage() {
    FPages.push_back(std::make_unique<LabelPage>());
    // The reference stays valid while more pages are added, until Clear.
    return *FPages.back();
}
