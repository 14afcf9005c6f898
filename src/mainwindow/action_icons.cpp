/*
 * Supplies icons as vector drawings that are painted on demand instead of stored as bitmaps.
 * ImageList wraps a known index in an icon engine; when Qt asks for the icon, the engine maps the
 * drawing grid onto the target and PaintPicture runs the painters for that index. Painters layer
 * from back to front, the page before its sign. They set their own pens and brushes and mostly
 * leave them changed, so the engine saves and restores the painter around them.
 */
#include "mainwindow/action_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

namespace {

// Every picture is drawn on a 32 by 32 grid. Outlines two units wide lie on odd coordinates
// and filled shapes on even ones, so edges fall on whole pixels at 16 and at 32 pixels.
constexpr qreal kGrid = 32.0;

const QColor kOutline(0x55, 0x5b, 0x66);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kTextLine(0xb4, 0xbc, 0xc8);
const QColor kGreen(0x2e, 0x9e, 0x3c);
const QColor kBlue(0x25, 0x6f, 0xd6);
const QColor kRed(0xd9, 0x30, 0x25);
const QColor kDarkRed(0xa8, 0x1d, 0x15);
const QColor kHalo(0xff, 0xff, 0xff);

// The miter join keeps corners sharp. The default square cap runs half the width past a line's
// end, so callers that need an exact end pass a flat cap.
QPen Stroke(const QColor& colour, qreal width, Qt::PenCapStyle cap = Qt::SquareCap) {
    return QPen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

// A sheet with a folded top right corner and three lines of text, leaving the bottom right
// corner free for a sign.
void PaintPage(QPainter& p) {
    const QPolygonF sheet{{7, 3}, {19, 3}, {25, 9}, {25, 29}, {7, 29}};
    p.setPen(Stroke(kOutline, 2));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{19, 3}, {19, 9}, {25, 9}});
    p.setPen(Stroke(kTextLine, 2, Qt::FlatCap));
    for (qreal y : {13.0, 17.0, 21.0}) {
        // The third line stops at x = 16, where the rim of the plus and minus begins: their shapes
        // start at 18 and the rim adds 2.
        p.drawLine(QPointF(11, y), QPointF(y < 20 ? 21 : 16, y));
    }
}

// Fills a shape with a white rim around it, so it stands out on the page.
void PaintSign(QPainter& p, const QPainterPath& shape, const QColor& colour) {
    // The pen is centred on the outline, so 2 of its 4 units show as the rim; the coloured fill
    // then covers the inner half.
    p.setPen(Stroke(kHalo, 4));
    p.setBrush(kHalo);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
}

void PaintPlus(QPainter& p) {
    QPainterPath plus;
    plus.addPolygon(QPolygonF{{22, 18},
                              {26, 18},
                              {26, 22},
                              {30, 22},
                              {30, 26},
                              {26, 26},
                              {26, 30},
                              {22, 30},
                              {22, 26},
                              {18, 26},
                              {18, 22},
                              {22, 22}});
    // addPolygon leaves the path open. Without this the rim would miss the edge from the last
    // point back to the first.
    plus.closeSubpath();
    PaintSign(p, plus, kGreen);
}

void PaintMinus(QPainter& p) {
    QPainterPath minus;
    minus.addRect(18, 22, 12, 4);
    PaintSign(p, minus, kRed);
}

// An open line can't go through PaintSign, whose fill would close it into a triangle. Two strokes,
// 8 and 4 wide, give the same rim of 2 units.
void PaintTick(QPainter& p) {
    const QPolygonF tick{{17, 23}, {21, 27}, {29, 17}};
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(kHalo, 8, Qt::RoundCap));
    p.drawPolyline(tick);
    p.setPen(Stroke(kGreen, 4, Qt::RoundCap));
    p.drawPolyline(tick);
}

void PaintPencil(QPainter& p) {
    p.save();
    // From here the pencil lies along the x axis, tip at -13 and blunt end at 9. The turn of -45
    // degrees points the tip down and left, to about (12.8, 30.2) on the grid.
    p.translate(22, 21);
    p.rotate(-45);
    const QRectF body(-7, -3, 13, 6);
    p.setPen(Stroke(kHalo, 3));
    p.setBrush(kHalo);
    // One silhouette of the whole pencil, drawn first so that the rim doesn't cut between the
    // parts laid over it.
    p.drawPolygon(QPolygonF{{-13, 0}, {-7, -3}, {9, -3}, {9, 3}, {-7, 3}});
    p.setPen(Stroke(QColor(0x17, 0x47, 0x8f), 1));
    p.setBrush(kBlue);
    p.drawRect(body);
    p.setBrush(QColor(0xf1, 0xc8, 0x8a));
    p.drawPolygon(QPolygonF{{-7, -3}, {-13, 0}, {-7, 3}});
    p.setBrush(QColor(0xe8, 0x8c, 0x9a));
    p.drawRect(QRectF(6, -3, 3, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawPolygon(QPolygonF{{-11, -1}, {-13, 0}, {-11, 1}});
    p.restore();
}

void PaintMagnifier(QPainter& p) {
    // The handle comes before the lens so that the ring hides its inner end: the round cap reaches
    // to about 8.1 from the lens centre, and the ring covers 7.5 to 10.5.
    p.setPen(Stroke(QColor(0x5a, 0x43, 0x2c), 5, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(28, 28));
    p.setPen(Stroke(kOutline, 3));
    QRadialGradient glass(QPointF(10, 10), 11);
    glass.setColorAt(0, QColor(0xf4, 0xfa, 0xff));
    glass.setColorAt(1, QColor(0xa9, 0xcf, 0xf2));
    p.setBrush(glass);
    p.drawEllipse(QPointF(13, 13), 9, 9);
}

// An arc of the circle around (16, 16) running clockwise from `from` for `span` degrees,
// ending in an arrowhead.
void PaintCirclingArrow(QPainter& p, qreal from, qreal span, const QColor& colour) {
    const QPointF centre(16, 16);
    const qreal radius = 10;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(circle, from);
    // Qt counts arc angles counterclockwise from three o'clock, so a clockwise run needs a
    // negative sweep.
    arc.arcTo(circle, from, -span);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(colour, 3.5, Qt::FlatCap));
    p.drawPath(arc);

    const qreal end = qDegreesToRadians(from - span);
    // The y axis points down, hence the minus sign. `outward` leads from the centre through the
    // arc's end and `ahead` is the clockwise tangent there. For 160 and 125 the end is at 35
    // degrees, and `ahead` is about (0.57, 0.82), right and down.
    const QPointF outward(std::cos(end), -std::sin(end));
    const QPointF ahead(std::sin(end), std::cos(end));
    const QPointF tip = centre + outward * radius;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The base straddles the arc's end, flush with its flat cap, and the point goes 6.5 units
    // beyond the span.
    p.drawPolygon(QPolygonF{tip + outward * 5.5, tip + ahead * 6.5, tip - outward * 5.5});
}

void PaintCirclingArrows(QPainter& p) {
    // Starts 180 degrees apart make the pair symmetric. Each arc leaves 55 degrees before the next
    // one, of which the arrowhead takes about 33.
    PaintCirclingArrow(p, 160, 125, kGreen);
    PaintCirclingArrow(p, 340, 125, kBlue);
}

// `reach` is measured along each axis from the centre, so 6 draws from (10, 10) to (22, 22), plus
// the pen's caps.
void PaintCross(QPainter& p, qreal reach, const QPen& pen) {
    p.setPen(pen);
    p.drawLine(QPointF(16 - reach, 16 - reach), QPointF(16 + reach, 16 + reach));
    p.drawLine(QPointF(16 + reach, 16 - reach), QPointF(16 - reach, 16 + reach));
}

void PaintCircleWithCross(QPainter& p) {
    p.setPen(Stroke(QColor(0x8a, 0x90, 0x99), 2));
    p.setBrush(QColor(0xf2, 0xf3, 0xf5));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    PaintCross(p, 6, Stroke(kRed, 4, Qt::RoundCap));
}

void PaintRedDiscWithCross(QPainter& p) {
    QRadialGradient disc(QPointF(12, 10), 18);
    disc.setColorAt(0, QColor(0xf0, 0x5a, 0x4e));
    disc.setColorAt(1, kRed);
    p.setPen(Stroke(kDarkRed, 2));
    p.setBrush(disc);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    PaintCross(p, 6, Stroke(kHalo, 4, Qt::RoundCap));
}

// Must agree with the cases of PaintPicture: an index accepted here without a case there gives an
// icon that isn't null yet draws nothing.
bool HasPicture(int imageIndex) {
    return (imageIndex >= 0 && imageIndex <= 6) || imageIndex == 9;
}

void PaintPicture(QPainter& p, int imageIndex) {
    switch (imageIndex) {
    case 0:
        PaintPage(p);
        PaintPlus(p);
        break;
    case 1:
        PaintPage(p);
        PaintPencil(p);
        break;
    case 2:
        PaintPage(p);
        PaintMinus(p);
        break;
    case 3:
        PaintPage(p);
        PaintTick(p);
        break;
    case 4:
        PaintMagnifier(p);
        break;
    case 5:
        PaintCirclingArrows(p);
        break;
    case 6:
        PaintCircleWithCross(p);
        break;
    case 9:
        PaintRedDiscWithCross(p);
        break;
    default:
        break;
    }
}

// Draws the picture afresh for every size and pixel ratio asked for.
class ActionIconEngine : public QIconEngine {
public:
    explicit ActionIconEngine(int imageIndex) : FImageIndex(imageIndex) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (mode == QIcon::Disabled) {
            // Multiplied, so that an opacity the caller has set still counts: 0.5 becomes 0.2.
            painter->setOpacity(painter->opacity() * 0.4);
        }
        painter->translate(rect.topLeft());
        // Scaling follows the translation, so the rectangle's corner isn't scaled too. For a 16 by
        // 16 rectangle at (40, 0), grid point (32, 32) lands on (56, 16).
        painter->scale(rect.width() / kGrid, rect.height() / kGrid);
        PaintPicture(*painter, FImageIndex);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, and the pictures don't cover the whole square.
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            // Painted as Normal even when disabled, since the style greys the result below and
            // paint() would fade it as well. The inner block ends the painter before the pixmap is
            // used.
            paint(&painter, QRect(QPoint(0, 0), size), QIcon::Normal, state);
        }
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }

    QIconEngine* clone() const override { return new ActionIconEngine(FImageIndex); }
    QString key() const override { return QStringLiteral("ActionIconEngine"); }

private:
    int FImageIndex;
};

} // namespace

QIcon ImageList(int imageIndex) {
    if (!HasPicture(imageIndex)) {
        return {};
    }
    // The icon takes ownership of the engine.
    return QIcon(new ActionIconEngine(imageIndex));
}
