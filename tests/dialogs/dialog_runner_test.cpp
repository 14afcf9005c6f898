#include "dialogs/dialog_runner.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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

// The progress counts take the user's number form.
TEST(ProgressDialogTest, CountsInTheUsersNumberForm) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QWidget window;
    QtDialogRunner runner;
    auto progress = runner.StartProgress(&window, QStringLiteral("Importing rows"));
    EXPECT_TRUE(progress->Advance(1234, 56789));
    EXPECT_EQ(window.findChild<QProgressDialog*>()->labelText(), "Importing rows: 1.234 of 56.789");
    progress.reset();
    QLocale::setDefault(before);
}

// A name typed without an ending gets the kind's; one with an ending keeps it, and a file to
// read that exists as typed is read as typed.
TEST(FileNameTest, ANameWithoutAnEndingGetsTheKinds) {
    QTemporaryDir dir;
    const QString bare = dir.filePath(QStringLiteral("list"));
    QFile(bare).open(QIODevice::WriteOnly);
    struct NameCase {
        QString Typed;
        FileKind Kind;
        QString Saved;
        QString Opened;
    };
    const NameCase cases[] = {
        {"stock", FileKind::Csv, "stock.csv", "stock.csv"},
        {"labels", FileKind::Pdf, "labels.pdf", "labels.pdf"},
        {"stock.old", FileKind::Csv, "stock.old", "stock.old"},
        {"/tmp/x.y/stock", FileKind::Csv, "/tmp/x.y/stock.csv", "/tmp/x.y/stock.csv"},
        {bare, FileKind::Csv, bare + ".csv", bare},
        {"", FileKind::Csv, "", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(SavedFileName(c.Typed, c.Kind), c.Saved) << c.Typed.toStdString();
        EXPECT_EQ(OpenedFileName(c.Typed, c.Kind), c.Opened) << c.Typed.toStdString();
    }
}

// The real save dialog offers the kind's files first, then every file, and a name typed
// without an ending comes back with the kind's.
TEST(FileNameTest, TheSaveDialogOffersTheKindFirstAndAddsTheEnding) {
    QTemporaryDir dir;
    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = dialog->nameFilters();
        dialog->selectFile(dir.filePath(QStringLiteral("labels")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QtDialogRunner runner;
    EXPECT_EQ(runner.ChooseSaveFileName(nullptr, FileKind::Pdf),
              dir.filePath(QStringLiteral("labels.pdf")));
    EXPECT_EQ(offered, (QStringList{"PDF files (*.pdf)", "All files (*)"}));
}

// The window's two file dialogs bear their names, the save dialog of an export and the open
// dialog of an import; each cancelled gives no name.
TEST(FileNameTest, TheFileDialogsAreTheSaveDialogAndTheOpenDialog) {
    QtDialogRunner runner;
    const struct {
        QString (QtDialogRunner::*Choose)(QWidget*, FileKind);
        const char* Name;
    } cases[] = {{&QtDialogRunner::ChooseSaveFileName, "SaveDialog"},
                 {&QtDialogRunner::ChooseOpenFileName, "OpenDialog"}};
    for (const auto& test : cases) {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->objectName();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        EXPECT_TRUE((runner.*test.Choose)(nullptr, FileKind::Csv).isEmpty()) << test.Name;
        EXPECT_EQ(shown, QLatin1String(test.Name));
    }
}

} // namespace
