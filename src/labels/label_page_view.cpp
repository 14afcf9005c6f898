#include "labels/label_page_view.h"

#include "labels/page_renderer.h"

#include <QPainter>
#include <cmath>

TLabelPageView::TLabelPageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void TLabelPageView::SetPage(const LabelPage* page, double zoom) {
    FPage = page;
    FZoom = zoom;
    const QSizeF paper = page != nullptr ? PaperSizeInPixels(*page) * zoom : QSizeF();
    resize(static_cast<int>(std::ceil(paper.width())) + 2 * Surround,
           static_cast<int>(std::ceil(paper.height())) + 2 * Surround);
    update();
}

void TLabelPageView::paintEvent(QPaintEvent*) {
    if (FPage == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(Surround, Surround);
    painter.fillRect(QRectF(QPointF(), PaperSizeInPixels(*FPage) * FZoom), Qt::white);
    painter.scale(FZoom, FZoom);
    RenderLabelPage(painter, *FPage);
}
