/*
 * Draws the header's sort triangles through an icon engine, which Qt calls for each size it needs.
 * All measures derive from the shorter side of the target rectangle, and the colour is read from
 * the palette at each painting, so a changed palette shows at the next one.
 */
#include "mainwindow/sort_marks.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {

// Paints the triangle outline at whatever size and pixel ratio the header asks for, so the
// mark is never a scaled bitmap.
class SortMarkEngine : public QIconEngine {
public:
    explicit SortMarkEngine(bool pointsUp) : FPointsUp(pointsUp) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal side = std::min(rect.width(), rect.height());
        // At 16 pixels the pen is 1, the half width 5 and the height 6. Pointing up around centre
        // 8, the edge lies at 11 - 0.5 = 10.5, where a one-pixel line fills exactly one pixel row,
        // and the apex at 10.5 - 6 + 1 = 5.5.
        const qreal pen = std::max<qreal>(1.0, std::round(side / 16.0));
        const qreal halfWidth = std::round(side * 5.0 / 16.0);
        const qreal height = std::round(side * 6.0 / 16.0);
        const QPointF centre = QRectF(rect).center();
        // The flat edge lies on the pixel grid, so it stays one sharp line at 16 pixels.
        const qreal edgeY = FPointsUp ? std::round(centre.y() + height / 2) - pen / 2
                                      : std::round(centre.y() - height / 2) + pen / 2;
        const qreal apexY = FPointsUp ? edgeY - height + pen : edgeY + height - pen;

        QPainterPath triangle;
        triangle.moveTo(centre.x() - halfWidth + pen / 2, edgeY);
        triangle.lineTo(centre.x() + halfWidth - pen / 2, edgeY);
        triangle.lineTo(centre.x(), apexY);
        triangle.closeSubpath();

        const QPalette::ColorGroup group =
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QGuiApplication::palette().color(group, QPalette::ButtonText), pen,
                             Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(triangle);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap holds undefined pixels, so it is cleared before the outline is painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new SortMarkEngine(FPointsUp); }

private:
    bool FPointsUp;
};

} // namespace

QIcon VST_Header_Images(int headerImage) {
    if (headerImage != 0 && headerImage != 1) {
        return {};
    }
    // QIcon takes ownership of the engine. 0 gives the mark pointing up, 1 the one pointing down;
    // other numbers have returned an empty icon above.
    return QIcon(new SortMarkEngine(headerImage == 0));
}
