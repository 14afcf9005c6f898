#pragma once

#include "labels/code39.h"
#include "labels/label_content.h"
#include "labels/label_font.h"
#include "labels/page_units.h"

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class TextMeasurer;

// A text object: one or more lines, left-aligned and vertically centred in its box, cut off
// at the box's edges, never wrapped.
struct LabelText {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    QString Text;
    LabelFont Font;
    // Space between the box and the text: left and right, top and bottom.
    double GapX = 1;
    double GapY = 1;

    QRectF Bounds() const { return {Left, Top, Width, Height}; }
    // The width the text needs on its widest line plus both gaps, rounded to a whole pixel.
    double CalcWidth(const TextMeasurer& measurer) const;
};

// Space beside the barcode's text on either side, as the measured barcode width counts it.
inline constexpr double kBarcodeTextPadding = 2;

// A Code 39 barcode: the bars from the object's left edge, filling its height except one line
// at the bottom that shows the characters the bars hold (what a scanner returns), centred under
// the bars, in the object's font.
class LabelBarcode {
public:
    LabelBarcode(const QString& text, double wideBarRatio, bool checkCharacter = false);

    // The text the barcode was made from, and the part of it the bars hold, shown beneath them.
    const QString& Text() const { return FText; }
    const QString& Data() const { return FSymbol.Characters; }
    double WideBarRatio() const { return FWideBarRatio; }
    const Code39Symbol& Symbol() const { return FSymbol; }
    // The drawn width of the bars: units x Zoom page pixels, whatever Width says.
    double BarsWidth() const { return FSymbol.Units * Zoom; }
    // The width the bars and the text beneath them cover: the bars plus, on each side, half
    // the text's width rounded to a whole pixel and 2 px; the bars alone when they hold nothing.
    double MeasuredWidth(const TextMeasurer& measurer) const;
    // The same width for a text already measured as `textWidth` wide.
    double MeasuredWidth(double textWidth) const;

    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    LabelFont Font;
    // Page pixels per unit.
    double Zoom = kPageNarrowUnit;
    // Page pixels each bar gives up on either side. On a printer's dot grid a quarter dot, so
    // that a bar whose edges lie on grid lines fills its whole dots and no more under any
    // rasterizer's rule (pixel centre inside, or any part of the pixel touched).
    double BarInset = 0;

private:
    QString FText;
    double FWideBarRatio;
    Code39Symbol FSymbol;
};

enum class LabelOrientation { Portrait, Landscape };

// One page of the report: its paper, margins (millimetres) and objects. Object positions are
// measured from the top-left corner inside the margins.
struct LabelPage {
    LabelOrientation Orientation = LabelOrientation::Portrait;
    double PaperWidth = 0;
    double PaperHeight = 0;
    double LeftMargin = 0;
    double TopMargin = 0;
    double RightMargin = 0;
    double BottomMargin = 0;
    std::vector<LabelText> Texts;
    std::vector<LabelBarcode> Barcodes;
    // What the page was laid out from, and the printer resolution it was laid out for (0: the
    // page-pixel geometry of a PDF file).
    LabelContent Content;
    int DotsPerInch = 0;
};

// The label report: the pages built for one print, in order.
class LabelReport {
public:
    LabelPage& AddPage();
    // Removes every page.
    void Clear() { FPages.clear(); }

    int PageCount() const { return static_cast<int>(FPages.size()); }
    const LabelPage& Page(int index) const { return *FPages[static_cast<std::size_t>(index)]; }

private:
    // Pages stay where they are while more are added.
    std::vector<std::unique_ptr<LabelPage>> FPages;
};
