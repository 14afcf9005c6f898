#include "labels/stock_labels_pdf.h"

#include "labels/label_limits.h"
#include "labels/pdf_export.h"

QStringList ExportStockLabelsPdf(LabelTape tape, std::span<const TOrmStock* const> records,
                                 const LabelOptions& options, const TextMeasurer& measurer,
                                 const std::string& path, const LabelPageMade& made) {
    std::size_t next = 0;
    LabelPage page;
    QStringList leftOut;
    ExportLabelPagesPdf(
        [&]() -> const LabelPage* {
            for (; next < records.size(); ++next) {
                page = StockLabelPage(tape, *records[next], options, measurer);
                const int index = static_cast<int>(next);
                if (const auto tooLong = LabelTooLong(page, index, kLongestPdfPageMm)) {
                    leftOut << *tooLong;
                    continue;
                }
                if (made) {
                    made(page, index);
                }
                ++next;
                return &page;
            }
            return nullptr;
        },
        path);
    return leftOut;
}
