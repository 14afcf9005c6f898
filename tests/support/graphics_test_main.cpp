#include <QGuiApplication>
#include <gtest/gtest.h>

// The programs that test fonts, painters and PDF files without widgets run with a
// QGuiApplication on the offscreen platform: what they test needs no more, and no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
