/*
 * Checks the two header sort marks by measuring their rendered pixels. Each mark is drawn at two
 * device pixel ratios and scanned row by row for its painted extent. From that extent the test
 * tells where the flat edge lies, whether it is fully opaque and whether the inside is left open.
 */
#include "mainwindow/sort_marks.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

int PaintedPixels(const QImage& image, int y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

struct MarkShape {
    int FirstRow = -1;
    int LastRow = -1;
    int WidestRow = -1;
    int WidestAlpha = 0; // the least opacity along the widest row's painted run
};

// Rows are scanned from the top and only a strictly wider row replaces the widest, so the first of
// several equally wide rows counts.
MarkShape ShapeOf(const QImage& image) {
    MarkShape shape;
    int widest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const int painted = PaintedPixels(image, y);
        if (painted == 0) {
            continue;
        }
        shape.FirstRow = shape.FirstRow < 0 ? y : shape.FirstRow;
        shape.LastRow = y;
        if (painted > widest) {
            widest = painted;
            shape.WidestRow = y;
        }
    }
    shape.WidestAlpha = 255;
    const int middle = image.width() / 2;
    // Only the middle half of the widest row is measured, which leaves out the ends of the edge:
    // 12 painted pixels in an image 16 wide give x from 5 to 11.
    for (int x = middle - widest / 4; x <= middle + widest / 4; ++x) {
        shape.WidestAlpha = std::min(shape.WidestAlpha, qAlpha(image.pixel(x, shape.WidestRow)));
    }
    return shape;
}

} // namespace

TEST(SortMarks, AscendingPointsUpDescendingDownSharpAtEverySize) {
    struct MarkCase {
        int Image;
        bool PointsUp;
    };
    for (const auto& test : {MarkCase{0, true}, MarkCase{1, false}}) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "image " << test.Image << " ratio " << ratio);
            const QPixmap pixmap = VST_Header_Images(test.Image).pixmap(QSize(16, 16), ratio);
            const QImage image = pixmap.toImage();
            // At ratio 2 the icon must deliver 32 real pixels; a 16 pixel image would only be
            // stretched on the screen.
            ASSERT_EQ(image.width(), qRound(16 * ratio));
            const MarkShape shape = ShapeOf(image);
            ASSERT_GE(shape.FirstRow, 0) << "nothing painted";
            EXPECT_EQ(shape.WidestRow, test.PointsUp ? shape.LastRow : shape.FirstRow)
                << "the flat edge is where the triangle is widest";
            EXPECT_EQ(shape.WidestAlpha, 255) << "the flat edge lies on whole pixels";
            const QPoint centre(image.width() / 2, (shape.FirstRow + shape.LastRow) / 2 + 1);
            EXPECT_LT(qAlpha(image.pixel(centre)), 255) << "an outline, not a filled triangle";
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a transparent background";
        }
    }
    EXPECT_TRUE(VST_Header_Images(-1).isNull());
}
