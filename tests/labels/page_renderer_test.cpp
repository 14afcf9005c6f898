/*
 * Renders label pages into images in memory and checks the pixels, so the drawing is tested
 * without a printer. The fixture lays a stock record out as a page, Render paints that page at a
 * chosen resolution, and the tests search the image for ink with IsInk and DarkRuns. Expected
 * places are worked out in page pixels, 96 to the inch, then multiplied by the scale Render used,
 * so both must come from one dpi value. The last test paints nothing and checks the paper layout
 * alone.
 */
#include "labels/add_label_page.h"
#include "labels/page_renderer.h"
#include "labels/text_measure.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Renders the page as a printer of `dpi` would, on white.
QImage Render(const LabelPage& page, double dpi) {
    // Page coordinates count 96 to the inch, so at 300 dpi one page pixel covers 3.125 image
    // pixels.
    const double scale = dpi / 96.0;
    const QSizeF size = PaperSizeInPixels(page) * scale;
    // Rounding up keeps a last, partly covered column or row in the image instead of dropping what
    // is drawn there.
    QImage image(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())), QImage::Format_RGB32);
    // An inch is 0.0254 m, so 960 dpi becomes 37795 dots per metre.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    // With the painter scaled, RenderLabelPage goes on drawing in page pixels and the image
    // receives them at the requested resolution.
    painter.scale(scale, scale);
    RenderLabelPage(painter, page);
    return image;
}

bool IsInk(const QImage& image, int x, int y) {
    // Smoothed edges give grey pixels; those darker than mid-grey count as ink, the lighter ones
    // as paper.
    return qGray(image.pixel(x, y)) < 128;
}

// Left and right edges (exclusive) of the dark runs along one image row between two columns.
std::vector<std::pair<int, int>> DarkRuns(const QImage& image, int y, int fromX, int toX) {
    std::vector<std::pair<int, int>> runs;
    for (int x = fromX; x < toX; ++x) {
        // A dark pixel opens a new run unless it touches the end of the last one. Dark columns 3,
        // 4 and 7 give (3, 5) and (7, 8): 4 meets the end of (3, 4) and extends it, 7 does not
        // meet 5.
        if (IsInk(image, x, y) && (runs.empty() || runs.back().second != x)) {
            runs.emplace_back(x, x + 1);
        } else if (IsInk(image, x, y)) {
            runs.back().second = x + 1;
        }
    }
    return runs;
}

// GoogleTest builds a new fixture for each test, so Report starts empty and holds just the labels
// that the test itself adds.
class PageRenderer : public ::testing::Test {
protected:
    const LabelPage& Add(const QString& materialNo, const QString& serialNo,
                         const QString& localDescr) {
        AddStockLabel(LabelTape::Tape12mm, Report, Stock(materialNo, serialNo, localDescr),
                      LabelOptions(), Measurer);
        // The label just added is taken to be the last page of the report.
        return Report.Page(Report.PageCount() - 1);
    }

    static TOrmStock Stock(const QString& materialNo, const QString& serialNo,
                           const QString& localDescr) {
        TOrmStock stock;
        stock.SetMaterialNo(materialNo.toStdString());
        stock.SetSerialNo(serialNo.toStdString());
        stock.SetLocalDescr(localDescr.toStdString());
        return stock;
    }

    FontMetricsMeasurer Measurer;
    LabelReport Report;
};

TEST_F(PageRenderer, DrawsEachBarOfTheSymbolAtItsExactPlace) {
    const LabelPage& page = Add("M-1", "A1-23", "Tech: Module");
    const LabelBarcode& barcode = page.Barcodes[0];
    // At 960 dpi one unit of 1.1 page pixels is exactly 11 device pixels.
    const double scale = 10;
    const QImage image = Render(page, 96 * scale);
    const double originX = (page.LeftMargin * kPixelsPerMm + barcode.Left) * scale;
    // The row lies 5 page pixels below the top margin, where it has to cross the bars and not the
    // text.
    const int row = static_cast<int>((page.TopMargin * kPixelsPerMm + 5) * scale);

    // Starting 5 pixels early catches a first bar drawn too far left, and going on to the image's
    // edge turns stray ink on the right into an extra run.
    const auto runs = DarkRuns(image, row, static_cast<int>(originX) - 5, image.width());
    // The loop below takes the bar at each run's index, so unequal counts must end the test here.
    ASSERT_EQ(runs.size(), barcode.Symbol().Bars.size());
    for (std::size_t bar = 0; bar < runs.size(); ++bar) {
        const Code39Bar& expected = barcode.Symbol().Bars[bar];
        // A bar with Start 4 and Width 2 should run from originX + 44 to originX + 66. The
        // tolerance of one pixel is for originX, which need not be whole, while runs are.
        EXPECT_NEAR(runs[bar].first, originX + expected.Start * 11, 1) << "bar " << bar;
        EXPECT_NEAR(runs[bar].second, originX + (expected.Start + expected.Width) * 11, 1)
            << "bar " << bar;
    }
}

TEST_F(PageRenderer, TextLinesFitTheirBoxesOnTwelveMillimetreTape) {
    // The ring of Å reaches high and the tails of g, q, j and y reach low, so both the top and the
    // bottom of the boxes are put to the test.
    const LabelPage& page = Add("MAT-100234 Ågq", "SN-1", "Hydraulics: Pump unit (jy)");
    const double scale = 300 / 96.0;
    const QImage image = Render(page, 300);
    for (const LabelText& text : page.Texts) {
        ASSERT_LE(Measurer.LineHeight(text.Font), text.Height - 2 * text.GapY);
        const QRectF box =
            text.Bounds().translated(page.LeftMargin * kPixelsPerMm, page.TopMargin * kPixelsPerMm);
        // Keeps only pixels wholly inside the box. QRect includes its bottom right corner, hence
        // the - 1: a box from 10.4 to 20.7 gives columns 11 to 19.
        const QRect pixels(QPoint(static_cast<int>(std::ceil(box.left() * scale)),
                                  static_cast<int>(std::ceil(box.top() * scale))),
                           QPoint(static_cast<int>(box.right() * scale) - 1,
                                  static_cast<int>(box.bottom() * scale) - 1));
        int ink = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                ink += IsInk(image, x, y) ? 1 : 0;
            }
        }
        // A box left blank would pass the edge checks below, so some ink is required first.
        EXPECT_GT(ink, 0) << text.Text.toStdString();
        // A glyph cut off by the box would leave ink on the box's edge.
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            EXPECT_FALSE(IsInk(image, x, pixels.top())) << text.Text.toStdString();
            EXPECT_FALSE(IsInk(image, x, pixels.bottom())) << text.Text.toStdString();
        }
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            EXPECT_FALSE(IsInk(image, pixels.right(), y)) << text.Text.toStdString();
        }
    }
}

TEST_F(PageRenderer, CutsTextOffAtItsBox) {
    // A copy, so that narrowing the box leaves the page in Report as it was.
    LabelPage page = Add("WWWWWWWWWWWWWWWWWWWW", "", "");
    // Without bars and further lines, any ink found can only come from the one text under test.
    page.Barcodes.clear();
    page.Texts.resize(1);
    page.Texts[0].Width = 30;
    const double scale = 4;
    const QImage image = Render(page, 96 * scale);
    const int boxRight =
        static_cast<int>(std::ceil((page.LeftMargin * kPixelsPerMm + 30) * scale)) + 1;
    int inkInside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x >= boxRight) {
                ASSERT_FALSE(IsInk(image, x, y)) << x << "," << y;
            } else {
                inkInside += IsInk(image, x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(inkInside, 0);
}

TEST_F(PageRenderer, CutsATextTallerThanItsBoxOffAboveAndBelow) {
    LabelPage page = Add("Hgjy", "", "");
    page.Barcodes.clear();
    page.Texts.resize(1);
    // 40 points are about 53 page pixels, more than the 45 or so of the whole 12 mm tape, so the
    // glyphs must overrun the box.
    page.Texts[0].Font.PointSize = 40;
    const double scale = 4;
    const QImage image = Render(page, 96 * scale);
    // The first text's box is taken to begin right at the top margin.
    const double top = page.TopMargin * kPixelsPerMm * scale;
    const int boxTop = static_cast<int>(std::floor(top)) - 1;
    const int boxBottom = static_cast<int>(std::ceil(top + page.Texts[0].Height * scale)) + 1;
    int inkInside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (y < boxTop || y > boxBottom) {
                ASSERT_FALSE(IsInk(image, x, y)) << x << "," << y;
            } else {
                inkInside += IsInk(image, x, y) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(inkInside, 0);
}

TEST(PaperLayout, GivesEachPageItsOwnLandscapePaper) {
    LabelPage page;
    // The width is the longer side here. Were the size not turned to match the orientation,
    // fullRect would give 12 by 74.64.
    page.Orientation = LabelOrientation::Landscape;
    page.PaperWidth = 74.64;
    page.PaperHeight = 12;
    const QPageLayout layout = PaperLayout(page);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    EXPECT_NEAR(paper.width(), 74.64, 0.01);
    EXPECT_NEAR(paper.height(), 12, 0.01);
    EXPECT_EQ(layout.margins(), QMarginsF());
}

} // namespace
