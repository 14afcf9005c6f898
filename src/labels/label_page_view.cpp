/*
 * Shows a label page, scaled, inside a fixed surround. SetPage keeps only the pointer, and each
 * later paint reads through it, so the page must outlive its use here.
 */
#include "labels/label_page_view.h"

#include "labels/page_renderer.h"

#include <QPainter>
#include <cmath>

LabelPageView::LabelPageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void LabelPageView::SetPage(const LabelPage* page, double zoom) {
    FPage = page;
    FZoom = zoom;
    const QSizeF paper = page != nullptr ? PaperSizeInPixels(*page) * zoom : QSizeF();
    resize(static_cast<int>(std::ceil(paper.width())) + 2 * kSurround,
           static_cast<int>(std::ceil(paper.height())) + 2 * kSurround);
    // A resize to the same size repaints nothing, so a new page of equal size needs this.
    update();
}

void LabelPageView::paintEvent(QPaintEvent*) {
    if (FPage == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kSurround, kSurround);
    // Filled before the scaling, because this size already includes the zoom.
    painter.fillRect(QRectF(QPointF(), PaperSizeInPixels(*FPage) * FZoom), Qt::white);
    painter.scale(FZoom, FZoom);
    RenderLabelPage(painter, *FPage);
}
