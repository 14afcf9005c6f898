#include "labels/add_label_page.h"

#include "labels/text_measure.h"

#include <algorithm>

namespace {

constexpr double kSideMarginMm = 3;
constexpr double kTopBottomMarginMm = 1;
constexpr double kTextLineHeight = 5 * kPixelsPerMm;
constexpr double kBarcodeGap = 3 * kPixelsPerMm;
constexpr double kBarcodeHeight = 10 * kPixelsPerMm;
constexpr double kBarcodeFontSize = 9;
// The barcode object keeps this share of the width its bars and text measure.
constexpr double kBarcodeWidthShare = 0.8;

LabelText TextLine(const QString& text, const QString& fontName, bool bold, int fontSize) {
    LabelText line;
    line.Height = kTextLineHeight;
    line.Font = {fontName, static_cast<double>(fontSize), bold};
    line.Text = text;
    return line;
}

} // namespace

double AddLabelPage(LabelTape tape, LabelReport& report, const QString& materialNo,
                    const QString& serialNo, const QString& localDescr, const QString& textFontName,
                    const QString& barcodeFontName, bool textBold, bool barcodeBold,
                    int textFontSize, double wideBarRatio, const TextMeasurer& measurer) {
    LabelPage& page = report.AddPage();
    page.Orientation = LabelOrientation::Landscape;
    page.PaperHeight = static_cast<double>(tape);
    page.BottomMargin = kTopBottomMarginMm;
    page.LeftMargin = kSideMarginMm;
    page.TopMargin = kTopBottomMarginMm;
    page.RightMargin = kSideMarginMm;

    LabelText first = TextLine(materialNo, textFontName, textBold, textFontSize);
    LabelText second = TextLine(localDescr, textFontName, textBold, textFontSize);
    const double textWidth = std::max({0.0, first.CalcWidth(measurer), second.CalcWidth(measurer)});
    first.Width = textWidth;
    second.Width = textWidth;
    second.Top = kTextLineHeight;
    page.Texts = {first, second};

    LabelBarcode barcode(serialNo, wideBarRatio);
    barcode.Font = {barcodeFontName, kBarcodeFontSize, barcodeBold};
    barcode.Left = textWidth + kBarcodeGap;
    barcode.Height = kBarcodeHeight;
    barcode.Width = kBarcodeWidthShare * barcode.MeasuredWidth(measurer);
    page.Barcodes = {barcode};

    // The barcode's right edge, between the two side margins.
    page.PaperWidth =
        page.LeftMargin + (barcode.Left + barcode.Width) / kPixelsPerMm + page.RightMargin;
    return page.PaperWidth;
}

void AddStockLabel(LabelTape tape, LabelReport& report, const TOrmStock& stock,
                   const LabelOptions& options, const TextMeasurer& measurer) {
    AddLabelPage(tape, report, QString::fromUtf8(stock.MaterialNo()),
                 QString::fromUtf8(stock.SerialNo()), QString::fromUtf8(stock.LocalDescr()),
                 options.TextFontName, options.BarcodeFontName, options.TextBold,
                 options.BarcodeBold, options.TextFontSize, options.WideBarRatio, measurer);
}
