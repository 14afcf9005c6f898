/*
 * Turns a printer's settings into label indexes and paints those labels on it.
 */
#include "labels/label_printing.h"

#include "labels/label_report.h"
#include "labels/paged_output.h"

#include <QPrinter>

LabelPrintChoice PrintDialogChoice(const QPrinter& printer) {
    LabelPrintChoice choice;
    choice.Copies = printer.copyCount();
    choice.Collate = printer.collateCopies();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The printer counts pages from 1 and the report from 0: pages 2 to 5 become indexes 1 to
        // 4. Without a range, the defaults choose every label.
        choice.First = printer.fromPage() - 1;
        choice.Last = printer.toPage() - 1;
    }
    return choice;
}

bool PrintLabelReport(const LabelReport& report, QPrinter& printer) {
    // The renderer draws the margins itself, so it needs the whole sheet.
    printer.setFullPage(true);
    const LabelPrintChoice choice = PrintDialogChoice(printer);
    return PaintReportPages(report, printer, choice.First, choice.LastOf(report.PageCount()));
}
