/*
 * Writes stock records as PDF labels by giving ExportLabelPagesPdf a callback that lays out the
 * next record that fits and returns null when none is left.
 */
#include "labels/stock_labels_pdf.h"

#include "labels/label_limits.h"
#include "labels/pdf_export.h"

void ExportStockLabelsPdf(LabelTape tape, std::span<const TOrmStock* const> records,
                          const LabelOptions& options, const TextMeasurer& measurer,
                          const std::string& path, const LabelPageMade& made,
                          const LabelLeftOut& leftOut) {
    // Both outlive the single callback: `next` remembers where to go on, and the pointer returned
    // refers to `page`, whose content the next call overwrites.
    std::size_t next = 0;
    LabelPage page;
    ExportLabelPagesPdf(
        [&]() -> const LabelPage* {
            for (; next < records.size(); ++next) {
                page = StockPdfLabelPage(tape, *records[next], options, measurer);
                // The record's position, so labels left out leave gaps in the numbers `made`
                // receives.
                const int index = static_cast<int>(next);
                if (const auto tooLong = LabelTooLong(page, index, kLongestPdfPageMm)) {
                    if (leftOut) {
                        leftOut(*tooLong);
                    }
                    continue;
                }
                if (made) {
                    made(page, index);
                }
                // The return skips the loop's own increment; without this the same label would
                // come again without end.
                ++next;
                return &page;
            }
            return nullptr;
        },
        path);
}
