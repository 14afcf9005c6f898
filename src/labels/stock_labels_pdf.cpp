#include "labels/stock_labels_pdf.h"

#include "labels/pdf_export.h"

void ExportStockLabelsPdf(LabelTape tape, std::span<const TOrmStock* const> records,
                          const LabelOptions& options, const TextMeasurer& measurer,
                          const std::string& path, const LabelPageMade& made) {
    std::size_t next = 0;
    LabelPage page;
    ExportLabelPagesPdf(
        [&]() -> const LabelPage* {
            if (next == records.size()) {
                return nullptr;
            }
            page = StockLabelPage(tape, *records[next], options, measurer);
            if (made) {
                made(page, static_cast<int>(next));
            }
            ++next;
            return &page;
        },
        path);
}
