#include <QApplication>
#include <gtest/gtest.h>

// The programs that test widgets run with a QApplication on the offscreen platform, so they
// need no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
