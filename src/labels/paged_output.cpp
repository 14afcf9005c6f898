/*
 * Paints label pages one after another onto a paged device. A report's index range becomes a page
 * source, from which a single loop pulls each page, sets its paper, scales the painter and
 * renders.
 */
#include "labels/paged_output.h"

#include "labels/label_report.h"
#include "labels/page_renderer.h"
#include "labels/page_units.h"

#include <QPagedPaintDevice>
#include <QPainter>

bool PaintLabelPages(QPagedPaintDevice& device, const NextLabelPage& next) {
    const LabelPage* page = next();
    if (page == nullptr) {
        return false;
    }
    // A page's paper is set before the page begins: for the first one before painting starts.
    device.setPageLayout(PaperLayout(*page));
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    // The next page is fetched only after the current one is rendered, because fetching ends the
    // current one's validity.
    for (bool first = true; page != nullptr; page = next(), first = false) {
        if (!first) {
            device.setPageLayout(PaperLayout(*page));
            device.newPage();
        }
        // Without the reset the scales would multiply from page to page; at 1200 dpi each page
        // gets 1200 / 96 = 12.5.
        painter.resetTransform();
        painter.scale(device.logicalDpiX() / kPageDpi, device.logicalDpiY() / kPageDpi);
        RenderLabelPage(painter, *page);
    }
    return painter.end();
}

bool PaintReportPages(const LabelReport& report, QPagedPaintDevice& device, int first, int last) {
    if (first < 0 || last >= report.PageCount() || first > last) {
        return false;
    }
    int index = first;
    return PaintLabelPages(device, [&]() -> const LabelPage* {
        return index <= last ? &report.Page(index++) : nullptr;
    });
}
