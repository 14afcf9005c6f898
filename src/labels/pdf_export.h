#pragma once

#include "labels/paged_output.h"

#include <QByteArray>
#include <string>

class LabelReport;

// The report as a PDF document: one page per label at its own paper size, the text as text and
// the bars as exact rectangles. The report must have at least one page.
QByteArray LabelReportPdf(const LabelReport& report);

// The pages `next` hands out as one PDF document, as LabelReportPdf makes a report's. Throws
// LayerError when they cannot be painted.
QByteArray LabelPagesPdf(const NextLabelPage& next);

// Writes the report's PDF to a new file `path` atomically: the file appears whole or not at all,
// and an existing file is left alone. Throws LayerError when the report is empty, the file
// exists or it cannot be written.
void ExportLabelReportPdf(const LabelReport& report, const std::string& path);

// Writes the pages `next` hands out as ExportLabelReportPdf writes a report's, painting each as
// it comes, so that no more than one page is held at a time. Throws LayerError when there is no
// page, the file exists or it cannot be written.
void ExportLabelPagesPdf(const NextLabelPage& next, const std::string& path);
