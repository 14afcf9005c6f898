#include "labels/page_renderer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <deque>

namespace {

QRectF Inset(const QRectF& box, double x, double y) {
    return box.adjusted(x, y, -x, -y);
}

// A label font made for the painter's device, with its measures. The texts of a page, and
// of every page of a report, share a few fonts; each is made once per page, not per text.
struct DeviceFontMeasures {
    LabelFont Font;
    QFont Device;
    QFontMetricsF Metrics;
};

class PageFonts {
public:
    explicit PageFonts(const QPainter& painter) : FDevice(painter.device()) {}

    const DeviceFontMeasures& For(const LabelFont& font) {
        for (const DeviceFontMeasures& made : FMade) {
            if (made.Font == font) {
                return made;
            }
        }
        const QFont device = DeviceFont(font, FDevice->logicalDpiY());
        return FMade.emplace_back(DeviceFontMeasures{font, device, QFontMetricsF(device, FDevice)});
    }

private:
    QPaintDevice* FDevice;
    std::deque<DeviceFontMeasures> FMade;
};

// A text of one line, shaped once: its line knows the ink of its glyphs and draws them, where
// measuring the ink and drawing the text apart shaped it twice.
class ShapedLine {
public:
    ShapedLine(const QString& text, const QFont& font, QPaintDevice* device)
        : FLayout(text, font, device) {
        FLayout.setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        FLayout.setTextOption(option);
        FLayout.beginLayout();
        FLine = FLayout.createLine();
        FLayout.endLayout();
    }

    // The ink of the glyphs, drawn from `baseline`.
    QRectF Ink(const QPointF& baseline) const {
        QRectF ink;
        if (FLine.isValid()) {
            for (const QGlyphRun& run : FLine.glyphRuns()) {
                ink |= run.boundingRect();
            }
        }
        return ink.translated(baseline - QPointF(0, Ascent()));
    }

    void Draw(QPainter& painter, const QPointF& baseline) const {
        if (FLine.isValid()) {
            FLine.draw(&painter, baseline - QPointF(0, Ascent()));
        }
    }

private:
    double Ascent() const { return FLine.isValid() ? FLine.ascent() : 0; }

    QTextLayout FLayout;
    QTextLine FLine;
};

void RenderText(QPainter& painter, PageFonts& fonts, const LabelText& text) {
    const DeviceFontMeasures& font = fonts.For(text.Font);
    painter.setFont(font.Device);
    const QRectF inside = Inset(text.Bounds(), text.GapX, text.GapY);
    // Cutting off at the box takes a clip of its own for each text; a text whose ink fits its
    // box is drawn as it is. Several lines are laid out by the painter and always cut off.
    if (text.Text.contains(QLatin1Char('\n'))) {
        painter.save();
        painter.setClipRect(text.Bounds(), Qt::IntersectClip);
        painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text.Text);
        painter.restore();
        return;
    }
    // One line is drawn from the baseline that centres it in its box, as the painter would.
    const QPointF baseline(inside.left(),
                           inside.center().y() - font.Metrics.height() / 2 + font.Metrics.ascent());
    const ShapedLine line(text.Text, font.Device, painter.device());
    if (text.Bounds().contains(line.Ink(baseline))) {
        line.Draw(painter, baseline);
        return;
    }
    painter.save();
    painter.setClipRect(text.Bounds(), Qt::IntersectClip);
    line.Draw(painter, baseline);
    painter.restore();
}

void RenderBarcode(QPainter& painter, PageFonts& fonts, const LabelBarcode& barcode) {
    const DeviceFontMeasures& font = fonts.For(barcode.Font);
    const double textHeight = font.Metrics.height();
    const double barHeight = std::max(0.0, barcode.Height - textHeight);
    QList<QRectF> bars;
    bars.reserve(static_cast<qsizetype>(barcode.Symbol().Bars.size()));
    for (const Code39Bar& bar : barcode.Symbol().Bars) {
        bars.append(QRectF(barcode.Left + bar.Start * barcode.Zoom + barcode.BarInset, barcode.Top,
                           bar.Width * barcode.Zoom - 2 * barcode.BarInset, barHeight));
    }
    // One call for all bars: a PDF gets them as one path of rectangles. The text after them
    // needs the pen back; the brush is the page's own, which RenderLabelPage restores.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(bars);
    painter.setPen(Qt::black);
    painter.setFont(font.Device);
    painter.drawText(QRectF(barcode.Left, barcode.Top + barHeight, barcode.BarsWidth(), textHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, barcode.Data());
}

} // namespace

QSizeF PaperSizeInPixels(const LabelPage& page) {
    return {page.PaperWidth * kPixelsPerMm, page.PaperHeight * kPixelsPerMm};
}

QPageLayout PaperLayout(const LabelPage& page) {
    const bool landscape = page.Orientation == LabelOrientation::Landscape;
    // A page size is given upright; landscape turns it on its side.
    const QSizeF upright = landscape ? QSizeF(page.PaperHeight, page.PaperWidth)
                                     : QSizeF(page.PaperWidth, page.PaperHeight);
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void RenderLabelPage(QPainter& painter, const LabelPage& page) {
    painter.save();
    // Nothing is drawn past the paper's edges: what shows is what prints. A printer's or a
    // PDF's page ends at its paper by itself; a clip there would only cost each page its time.
    if (dynamic_cast<const QPagedPaintDevice*>(painter.device()) == nullptr) {
        painter.setClipRect(QRectF(QPointF(), PaperSizeInPixels(page)), Qt::IntersectClip);
    }
    painter.setPen(Qt::black);
    painter.translate(page.LeftMargin * kPixelsPerMm, page.TopMargin * kPixelsPerMm);
    PageFonts fonts(painter);
    for (const LabelText& text : page.Texts) {
        RenderText(painter, fonts, text);
    }
    for (const LabelBarcode& barcode : page.Barcodes) {
        RenderBarcode(painter, fonts, barcode);
    }
    painter.restore();
}
