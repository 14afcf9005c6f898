#include "labels/label_printing.h"

#include "labels/label_report.h"
#include "labels/paged_output.h"

#include <QPrinter>

bool PrintLabelReport(const LabelReport& report, QPrinter& printer) {
    // The renderer draws the margins itself, so it needs the whole sheet.
    printer.setFullPage(true);
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int first = range ? printer.fromPage() - 1 : 0;
    const int last =
        range ? std::min(printer.toPage(), report.PageCount()) - 1 : report.PageCount() - 1;
    return PaintReportPages(report, printer, first, last);
}
