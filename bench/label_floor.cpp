/*
 * Times the plain painting of a label report into a PDF. PagesOf first turns the report into lists
 * of rectangles, texts and fonts, so that the clock covers only Qt's painting, the writing of the
 * PDF and the flush to disk. LabelsFloor then paints the same lists in every run, each into a file
 * of its own.
 */
#include "label_floor.h"

#include "bench_clock.h"

#include "labels/label_report.h"
#include "labels/page_renderer.h"

#include <QPainter>
#include <QPdfWriter>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// The fonts made in PagesOf and the writer must share this resolution, or the texts would come out
// at the wrong size.
constexpr int kPdfDpi = 1200;

// Position is where drawText puts the baseline's left end, not the top of the text.
struct PlacedText {
    QPointF Position;
    QString Text;
    QFont Font;
};

// One page as the floor paints it: its paper, the bars of each barcode and every text at their
// places in page pixels.
struct PaintedPage {
    QPageLayout Layout;
    std::vector<std::vector<QRectF>> Barcodes;
    std::vector<PlacedText> Texts;
};

std::vector<PaintedPage> PagesOf(const LabelReport& report) {
    std::vector<PaintedPage> pages;
    for (int index = 0; index < report.PageCount(); ++index) {
        const LabelPage& page = report.Page(index);
        // Margins are in millimetres, all other places in page pixels, counted from the margins'
        // corner.
        const QPointF origin(page.LeftMargin * kPixelsPerMm, page.TopMargin * kPixelsPerMm);
        PaintedPage painted{PaperLayout(page), {}, {}};
        for (const LabelText& text : page.Texts) {
            painted.Texts.push_back(
                {origin + QPointF(text.Left + text.GapX, text.Top + text.Height / 2), text.Text,
                 DeviceFont(text.Font, kPdfDpi)});
        }
        for (const LabelBarcode& barcode : page.Barcodes) {
            std::vector<QRectF>& bars = painted.Barcodes.emplace_back();
            for (const Code39Bar& bar : barcode.Symbol().Bars) {
                // Start and Width count in the symbol's own units, which Zoom turns into pixels.
                // The bars take the upper three quarters of the barcode's height; the data in
                // plain text has its baseline at the bottom edge.
                bars.emplace_back(origin.x() + barcode.Left + bar.Start * barcode.Zoom,
                                  origin.y() + barcode.Top, bar.Width * barcode.Zoom,
                                  barcode.Height * 0.75);
            }
            painted.Texts.push_back({origin + QPointF(barcode.Left, barcode.Top + barcode.Height),
                                     barcode.Data(), DeviceFont(barcode.Font, kPdfDpi)});
        }
        pages.push_back(std::move(painted));
    }
    return pages;
}

} // namespace

double LabelsFloor(const LabelReport& report, const std::string& pdfPath) {
    const std::vector<PaintedPage> pages = PagesOf(report);
    if (pages.empty()) {
        throw std::runtime_error("no labels to paint");
    }
    return BestSecondsOf(kQuickRuns, [&](int run) {
        const std::string path = pdfPath + "." + std::to_string(run);
        QPdfWriter writer(QString::fromStdString(path));
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(pages.front().Layout);
        QPainter painter(&writer);
        for (std::size_t index = 0; index < pages.size(); ++index) {
            if (index > 0) {
                // A new layout holds from the next page on, so it is set before newPage; the first
                // page's is set before the painter starts.
                writer.setPageLayout(pages[index].Layout);
                writer.newPage();
            }
            // Without the reset, the scale would multiply from page to page.
            painter.resetTransform();
            painter.scale(kPdfDpi / kPageDpi, kPdfDpi / kPageDpi);
            // A pen would draw an outline and make the bars wider.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            for (const std::vector<QRectF>& bars : pages[index].Barcodes) {
                painter.drawRects(bars.data(), static_cast<int>(bars.size()));
            }
            painter.setPen(Qt::black);
            for (const PlacedText& text : pages[index].Texts) {
                painter.setFont(text.Font);
                painter.drawText(text.Position, text.Text);
            }
        }
        // Ends the document and writes out what is left, which has to happen before the flush.
        painter.end();
        const int file = open(path.c_str(), O_RDONLY);
        // fsync acts on the file, not on the descriptor that wrote it, so one opened for reading
        // will do.
        const bool flushed = file >= 0 && fsync(file) == 0;
        if (file < 0 || close(file) != 0 || !flushed) {
            throw std::runtime_error("the floor's PDF could not be flushed to disk");
        }
    });
}
