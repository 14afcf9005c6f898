#pragma once

class LabelReport;
class QPagedPaintDevice;

// Paints the report's pages `first` to `last` (indexes, both included) onto a printer or PDF
// writer, each page on paper of its own size and orientation. False when the range is empty or
// the device cannot be painted on.
bool PaintReportPages(const LabelReport& report, QPagedPaintDevice& device, int first, int last);
