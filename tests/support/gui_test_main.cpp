#include <QApplication>
#include <gtest/gtest.h>

// The main of the test programs that drive widgets (add_stock_test with GUI): their tests run
// inside a QApplication on the offscreen platform, so they need no display, also when the
// program is started by hand rather than by CTest.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
