#include <QApplication>
#include <gtest/gtest.h>

// The main of the test programs that drive widgets, fonts or painters (add_stock_test with
// GUI): their tests run inside a QApplication on the offscreen platform, so they need no
// display, also when the program is started by hand rather than by CTest. The other test
// programs run GoogleTest's plain main and start no Qt application.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
