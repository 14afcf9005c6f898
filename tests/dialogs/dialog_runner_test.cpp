#include "dialogs/dialog_runner.h"

#include <QProgressDialog>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

qsizetype ProgressDialogsOf(const QWidget& parent) {
    return parent.findChildren<QProgressDialog*>().size();
}

// A progress dialog that lived on without work behind it showed itself after its delay, over
// the message box that followed, and blocked that box until it was cancelled.
TEST(ProgressDialogTest, TheDialogExistsOnlyWhileTheWorkReportsProgress) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtDialogRunner runner;

    auto progress = runner.StartProgress(&window, QStringLiteral("Working"));
    QCoreApplication::processEvents();
    EXPECT_EQ(ProgressDialogsOf(window), 0) << "nothing before the work reports";

    EXPECT_TRUE(progress->Advance(3, 10));
    ASSERT_EQ(ProgressDialogsOf(window), 1);
    auto* dialog = window.findChild<QProgressDialog*>();
    EXPECT_EQ(dialog->maximum(), 10);
    EXPECT_EQ(dialog->value(), 3);
    EXPECT_EQ(dialog->labelText(), "Working: 3 of 10");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    dialog->cancel();
    EXPECT_FALSE(progress->Advance(4, 10)) << "Cancel stops the work";

    progress.reset();
    EXPECT_EQ(ProgressDialogsOf(window), 0) << "the dialog goes with the report";
}

} // namespace
