/*
 * Checks the action pictures drawn by ImageList at several sizes, without any window. The tests
 * render an index to a QImage and look at its size, at single pixels or at its difference from the
 * other pictures.
 */
#include "mainwindow/action_icons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The indexes that have a picture. 7 and 8 are left out, and the first test expects a null icon
// for them.
const int kPictures[] = {0, 1, 2, 3, 4, 5, 6, 9};

QImage Picture(int index, int size) {
    return ImageList(index).pixmap(size, size).toImage();
}

TEST(ActionIconsTest, EveryUsedIndexIsDrawnAtTheSizeAndPixelRatioAskedFor) {
    for (int index : kPictures) {
        ASSERT_FALSE(ImageList(index).isNull()) << index;
        for (int size : {16, 32}) {
            EXPECT_EQ(Picture(index, size).size(), QSize(size, size)) << index;
        }
        // 32 logical pixels at a ratio of 2.0 make 64 real ones.
        EXPECT_EQ(ImageList(index).pixmap(QSize(32, 32), 2.0).toImage().size(), QSize(64, 64));
        // Stretches the 16-pixel picture to 64 and expects the one drawn at 64 to differ, as it
        // would not if it were merely enlarged.
        const QImage enlarged = Picture(index, 16).scaled(64, 64);
        EXPECT_NE(Picture(index, 64), enlarged) << index << " is not a scaled bitmap";
    }
    for (int unused : {-1, 7, 8, 10}) {
        EXPECT_TRUE(ImageList(unused).isNull()) << unused;
    }
}

TEST(ActionIconsTest, PageEdgesFallOnWholePixels) {
    struct Edge {
        int Size;
        int FirstColumn;
        int Columns;
    };
    for (int page : {0, 1, 2, 3}) {
        // The edge scales with the picture: column 3, one wide, at 16 pixels becomes column 6, two
        // wide, at 32.
        for (const Edge& edge : {Edge{16, 3, 1}, Edge{32, 6, 2}}) {
            const QImage image = Picture(page, edge.Size);
            const int y = edge.Size / 2;
            // At 32 pixels, column 5 must be fully transparent, 6 and 7 fully opaque and 8 white.
            // An edge lying between pixels would leave partial alpha instead.
            EXPECT_EQ(qAlpha(image.pixel(edge.FirstColumn - 1, y)), 0) << page << "@" << edge.Size;
            for (int x = edge.FirstColumn; x < edge.FirstColumn + edge.Columns; ++x) {
                EXPECT_EQ(qAlpha(image.pixel(x, y)), 255) << page << "@" << edge.Size;
            }
            EXPECT_EQ(image.pixel(edge.FirstColumn + edge.Columns, y), qRgb(255, 255, 255))
                << "paper inside the edge of " << page << "@" << edge.Size;
        }
    }
}

TEST(ActionIconsTest, ThePicturesDiffer) {
    QList<QImage> images;
    for (int index : kPictures) {
        const QImage image = Picture(index, 32);
        // Compares pixel contents with the pictures collected so far, so each pair is compared
        // once.
        EXPECT_FALSE(images.contains(image)) << index;
        images << image;
    }
}

} // namespace
