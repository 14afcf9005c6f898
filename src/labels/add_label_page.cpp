#include "labels/add_label_page.h"

#include "labels/dot_grid.h"
#include "labels/label_text_lines.h"
#include "labels/page_units.h"
#include "labels/text_measure.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace {

constexpr double kTextLineHeight = 5 * kPixelsPerMm;
constexpr double kBarcodeGap = 3 * kPixelsPerMm;
constexpr double kBarcodeHeight = 10 * kPixelsPerMm;
constexpr double kBarcodeFontSize = 9;
// The barcode object keeps at least this share of the width its bars and text measure.
constexpr double kBarcodeWidthShare = 0.8;
// A Code 39 reader needs this many narrow units of white on either side of the bars.
constexpr int kQuietZoneUnits = 10;
// The height of the layout at its own sizes: two text lines, or the bars beside them.
constexpr double kLayoutHeightMm = 10;

// Half a point: a band that much narrower than the tape is the tape itself, as PPDs name 12 mm
// tape 34 points wide.
constexpr double kHalfPointMm = kMmPerPoint / 2;

// The height of the page across the tape: the tape's, or the band the printer's head prints
// where that is narrower; its driver prints a page no wider than the band centred on the tape.
double PageHeightMm(const LabelTapeInfo& tape, const DotGrid& grid) {
    const double width = tape.WidthMm;
    return grid.BandMm() > 0 && grid.BandMm() < width - kHalfPointMm ? grid.BandMm() : width;
}

LabelText TextLine(const QString& text, const QString& fontName, bool bold, double fontSize,
                   double height) {
    LabelText line;
    line.Height = height;
    line.Font = {fontName, fontSize, bold};
    line.Text = text;
    return line;
}

} // namespace

LabelPage AddLabelPage(const LabelContent& content, const DotGrid& grid,
                       const TextMeasurer& measurer) {
    const LabelTapeInfo& tape = TapeInfo(content.Tape);
    const QString& serialNo = content.SerialNo;
    const LabelOptions& options = content.Options;
    const QString& textFontName = options.TextFontName;
    const bool textBold = options.TextBold;
    const int textFontSize = options.TextFontSize;
    const double wideBarRatio = options.WideBarRatio;
    const double paperHeight = PageHeightMm(tape, grid);
    // The height the layout fills: the tape's, within the page.
    const double contentHeight = std::min(tape.ContentHeightMm, paperHeight);
    // The tape's share of the layout's sizes, less where the page is narrower.
    const double scale = std::min(tape.Scale, contentHeight / kLayoutHeightMm);
    LabelPage page;
    page.Content = content;
    page.DotsPerInch = grid.DotsPerInch();
    page.Orientation = LabelOrientation::Landscape;
    page.PaperHeight = paperHeight;
    page.BottomMargin = (page.PaperHeight - contentHeight) / 2;
    page.LeftMargin = tape.SideMarginMm;
    page.TopMargin = page.BottomMargin;
    page.RightMargin = tape.SideMarginMm;
    const double leftMargin = page.LeftMargin * kPixelsPerMm;

    const double lineHeight = kTextLineHeight * scale;
    const std::array<QString, 2> lines = LabelTextLines(content);
    LabelText first = TextLine(lines[0], textFontName, textBold, textFontSize * scale, lineHeight);
    LabelText second = TextLine(lines[1], textFontName, textBold, textFontSize * scale, lineHeight);
    const double textWidth = std::max({0.0, first.CalcWidth(measurer), second.CalcWidth(measurer)});
    first.Width = textWidth;
    second.Width = textWidth;
    second.Top = lineHeight;
    page.Texts = {first, second};

    const double rightMargin = page.RightMargin * kPixelsPerMm;
    LabelBarcode barcode(serialNo, wideBarRatio, options.CheckCharacter);
    // A serial number that is empty or of only characters Code 39 cannot encode would get
    // start and stop characters alone, which no scanner reads: its label keeps its texts and
    // gets no bars.
    if (barcode.Data().isEmpty()) {
        page.PaperWidth = grid.SnapLengthInMm(leftMargin + textWidth + rightMargin);
        return page;
    }
    barcode.Font = {options.BarcodeFontName, kBarcodeFontSize * scale, options.BarcodeBold};
    barcode.Height = kBarcodeHeight * scale;
    // The width the barcode object always had: a share of bars of 1.1 px units and their text.
    const double serialWidth = measurer.WidestLine(barcode.Data(), barcode.Font);
    const double sharedWidth = kBarcodeWidthShare * barcode.MeasuredWidth(serialWidth);
    // The gap before the bars and the barcode object's width for a narrow unit: never narrower
    // than before, and wide enough for the bars, a quiet zone after them and the text beneath.
    const auto gapBefore = [](double unit) {
        return std::max(kBarcodeGap, kQuietZoneUnits * unit);
    };
    const auto widthFor = [&](double unit) {
        const double bars = barcode.Symbol().Units * unit;
        const double textBeside = (bars + serialWidth) / 2 + kBarcodeTextPadding;
        return std::max({sharedWidth, bars + kQuietZoneUnits * unit, textBeside});
    };
    barcode.Zoom = grid.NarrowUnit();
    barcode.BarInset = grid.QuarterDot();
    barcode.Left = grid.SnapUp(leftMargin + textWidth + gapBefore(barcode.Zoom)) - leftMargin;
    barcode.Width = widthFor(barcode.Zoom);
    page.Barcodes = {barcode};

    // A printer's label is as long as the page the preview shows, or a little longer to reach
    // its dot grid, so that the lengths shown are the lengths printed.
    const DotGrid pageGrid(0);
    const double previewRight =
        textWidth + gapBefore(pageGrid.NarrowUnit()) + widthFor(pageGrid.NarrowUnit());
    page.PaperWidth = grid.SnapLengthInMm(
        leftMargin + std::max(barcode.Left + barcode.Width, previewRight) + rightMargin);
    return page;
}

LabelContent StockLabelContent(LabelTape tape, const TOrmStock& stock,
                               const LabelOptions& options) {
    return {tape, QString::fromUtf8(stock.MaterialNo()), QString::fromUtf8(stock.SerialNo()),
            QString::fromUtf8(stock.LocalDescr()), options};
}

LabelPage StockPdfLabelPage(LabelTape tape, const TOrmStock& stock, const LabelOptions& options,
                            const TextMeasurer& measurer) {
    return AddLabelPage(StockLabelContent(tape, stock, options), DotGrid(0), measurer);
}

void AddStockLabel(LabelTape tape, LabelReport& report, const TOrmStock& stock,
                   const LabelOptions& options, const TextMeasurer& measurer) {
    report.AddPage() = StockPdfLabelPage(tape, stock, options, measurer);
}

LabelReport LayOutForPrinter(const LabelReport& report, const DotGrid& grid,
                             const TextMeasurer& measurer) {
    LabelReport laidOut;
    for (int index = 0; index < report.PageCount(); ++index) {
        laidOut.AddPage() = AddLabelPage(report.Page(index).Content, grid, measurer);
    }
    return laidOut;
}

QString LostCharacters(const LabelPage& page) {
    return BuildCode39(page.Content.SerialNo, page.Content.Options.WideBarRatio).Lost;
}

QStringList LabelLosingCharacters(const LabelPage& page, int index) {
    const QString lost = LostCharacters(page);
    if (lost.isEmpty() && page.Barcodes.empty()) {
        return {QStringLiteral("label %1, \"%2\": nothing to encode (no barcode)")
                    .arg(index + 1)
                    .arg(page.Content.SerialNo)};
    }
    if (lost.isEmpty()) {
        return {};
    }
    return {QStringLiteral("label %1, \"%2\": \"%3\"%4")
                .arg(index + 1)
                .arg(page.Content.SerialNo, lost,
                     page.Barcodes.empty() ? QStringLiteral(" (no barcode)") : QString())};
}

QStringList LabelsLosingCharacters(const LabelReport& report) {
    QStringList labels;
    for (int index = 0; index < report.PageCount(); ++index) {
        labels << LabelLosingCharacters(report.Page(index), index);
    }
    return labels;
}
