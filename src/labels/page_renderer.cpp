#include "labels/page_renderer.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>

namespace {

QRectF Inset(const QRectF& box, double x, double y) {
    return box.adjusted(x, y, -x, -y);
}

// Whether every glyph of a one-line text, drawn left-aligned and vertically centred in
// `inside`, lies within `box`. A text of several lines counts as not fitting.
bool InkFits(const QFontMetricsF& metrics, const QString& text, const QRectF& inside,
             const QRectF& box) {
    if (text.contains(QLatin1Char('\n'))) {
        return false;
    }
    const double baseline = inside.center().y() - metrics.height() / 2 + metrics.ascent();
    const QRectF ink = metrics.boundingRect(text).translated(inside.left(), baseline);
    return box.contains(ink);
}

void RenderText(QPainter& painter, const LabelText& text) {
    const QFont font = DeviceFont(text.Font, painter.device()->logicalDpiY());
    painter.setFont(font);
    const QRectF inside = Inset(text.Bounds(), text.GapX, text.GapY);
    // Cutting off at the box takes a clip of its own for each text; a text that fits its box
    // with its gaps to spare is drawn as it is.
    const bool clip =
        !InkFits(QFontMetricsF(font, painter.device()), text.Text, inside, text.Bounds());
    if (clip) {
        painter.save();
        painter.setClipRect(text.Bounds(), Qt::IntersectClip);
    }
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text.Text);
    if (clip) {
        painter.restore();
    }
}

void RenderBarcode(QPainter& painter, const LabelBarcode& barcode) {
    const QFont font = DeviceFont(barcode.Font, painter.device()->logicalDpiY());
    const double textHeight = QFontMetricsF(font, painter.device()).height();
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
    painter.setFont(font);
    painter.drawText(QRectF(barcode.Left, barcode.Top + barHeight, barcode.BarsWidth(), textHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, barcode.Text());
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
    // Nothing is drawn past the paper's edges: what shows is what prints.
    painter.setClipRect(QRectF(QPointF(), PaperSizeInPixels(page)), Qt::IntersectClip);
    painter.setPen(Qt::black);
    painter.translate(page.LeftMargin * kPixelsPerMm, page.TopMargin * kPixelsPerMm);
    for (const LabelText& text : page.Texts) {
        RenderText(painter, text);
    }
    for (const LabelBarcode& barcode : page.Barcodes) {
        RenderBarcode(painter, barcode);
    }
    painter.restore();
}
