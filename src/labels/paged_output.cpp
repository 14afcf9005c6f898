#include "labels/paged_output.h"

#include "labels/label_report.h"
#include "labels/page_renderer.h"
#include "labels/page_units.h"

#include <QPagedPaintDevice>
#include <QPainter>

bool PaintReportPages(const LabelReport& report, QPagedPaintDevice& device, int first, int last) {
    if (first < 0 || last >= report.PageCount() || first > last) {
        return false;
    }
    // A page's paper is set before the page begins: for the first one before painting starts.
    device.setPageLayout(PaperLayout(report.Page(first)));
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    for (int index = first; index <= last; ++index) {
        const LabelPage& page = report.Page(index);
        if (index > first) {
            device.setPageLayout(PaperLayout(page));
            device.newPage();
        }
        painter.resetTransform();
        painter.scale(device.logicalDpiX() / kPageDpi, device.logicalDpiY() / kPageDpi);
        RenderLabelPage(painter, page);
    }
    return painter.end();
}
