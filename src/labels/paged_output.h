#pragma once

#include <functional>

class LabelReport;
struct LabelPage;
class QPagedPaintDevice;

// Hands out the pages to paint one at a time, in order: the next page, or null when there are
// no more. A page handed out stays valid until the next call.
using NextLabelPage = std::function<const LabelPage*()>;

// Paints every page `next` hands out onto a printer or PDF writer, each page on paper of its
// own size and orientation, as it is handed out: the pages need not all exist at once. False
// when there is no page or the device cannot be painted on.
bool PaintLabelPages(QPagedPaintDevice& device, const NextLabelPage& next);

// Paints the report's pages `first` to `last` (indexes, both included) as PaintLabelPages does.
// False when the range is empty or the device cannot be painted on.
bool PaintReportPages(const LabelReport& report, QPagedPaintDevice& device, int first, int last);
