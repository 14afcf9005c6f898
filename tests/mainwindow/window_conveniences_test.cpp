/*
 * Drives the main window through its menu commands and keys and checks what the user gets back:
 * access keys, refreshed rows, the about text, the manual, the status line and tooltips. The
 * window tests start from the same three stored records. Runner takes the place of the dialogs, so
 * a test queues file names or a dialog answer first, then triggers the command, then reads the
 * messages or titles Runner collected. The last test needs no window and calls the report
 * functions directly.
 */
#include "mainwindow/window_fixture.h"

#include "mainwindow/command_report.h"

#include "support/sqlite_probe.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Nine columns, so each data row put under this header carries eight semicolons, empty fields
// included.
const std::string kHeader = "Label;Serial Number;Mat Number;Technology;Module;Local Description;"
                            "DOP Description;Notes;Quantity\r\n";

class WindowConvenienceTest : public WindowTest {
protected:
    // The records are stored before the window opens, so its first load finds them. Their serials
    // are out of alphabetical order, which tells a list in stored order from a sorted one.
    WindowConvenienceTest() {
        Seed({{"SN-B"}, {"SN-A"}, {"SN-C"}});
        Open();
    }

    QString Path(const char* name) const { return QString::fromStdString(Dir.File(name)); }
};

// Every menu and every entry of a menu has an access key of its own within its menu, and the
// caption without the key marks is the command's own.
TEST_F(WindowConvenienceTest, EveryMenuAndEntryHasAnAccessKeyOfItsOwn) {
    // Each call starts with an empty set, so two menus may use the same key while two entries of
    // one menu may not.
    const auto expectKeys = [](const QList<QAction*>& entries, const QString& where) {
        QSet<QString> keys;
        for (const QAction* entry : entries) {
            // A separator has no caption to carry a key and would fail the check below.
            if (entry->isSeparator()) {
                continue;
            }
            // The letter after the ampersand gives the key, so "&File" yields Alt+F; a caption
            // without a mark yields an empty sequence.
            const QString key = QKeySequence::mnemonic(entry->text()).toString();
            EXPECT_FALSE(key.isEmpty())
                << where.toStdString() << ": " << entry->text().toStdString();
            EXPECT_FALSE(keys.contains(key))
                << where.toStdString() << ": " << entry->text().toStdString();
            keys.insert(key);
        }
    };
    expectKeys(Window->menuBar()->actions(), QStringLiteral("menu bar"));
    for (const QAction* menu : Window->menuBar()->actions()) {
        // This relies on each entry of the menu bar opening a menu. Just the direct entries of
        // that menu are checked.
        expectKeys(menu->menu()->actions(), menu->text());
    }
    EXPECT_EQ(QKeySequence::mnemonic(Find<QMenu>("mnu_File")->title()),
              QKeySequence(Qt::ALT | Qt::Key_F));
    EXPECT_EQ(Action("act_ExportCSV")->text().remove('&'), "Export to CSV ...");
}

TEST_F(WindowConvenienceTest, F5Refreshes) {
    // The row is deleted through a connection of its own, behind the window's back, so the list
    // has to read the store again to lose it.
    SqliteProbe(Dir.File("stock.db")).Exec("DELETE FROM Stock WHERE SerialNo = 'SN-A';");
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_F5);
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-B", "SN-C"}));
    EXPECT_TRUE(Find<QMenu>("mnu_View")->actions().contains(Action("act_Refresh")));
}

TEST_F(WindowConvenienceTest, AboutNamesTheVersionTheLicenceAndTheStoreInUse) {
    // The lookup goes through the Help menu's own children, so it also ties the command to that
    // menu.
    Find<QMenu>("mnu_Help")->findChild<QAction*>("act_About")->trigger();
    // Stops here when the count is wrong, since taking the front of an empty list is undefined.
    ASSERT_EQ(Runner.Messages.size(), 1);
    const QString about = Runner.Messages.front();
    // The text is fixed up to the major version, so a new minor version does not break the test.
    EXPECT_TRUE(about.startsWith("Stock 1.")) << about.toStdString();
    EXPECT_TRUE(about.contains("Licence: proprietary")) << about.toStdString();
    EXPECT_TRUE(about.contains(QFileInfo(Path("stock.db")).absoluteFilePath()))
        << about.toStdString();
}

TEST_F(WindowConvenienceTest, TheManualShowsTheReadme) {
    // The answer is queued before the command is triggered, because it has to run while the manual
    // is open.
    Runner.ModalAnswers.push_back([](QDialog& manual) {
        auto& browser = FindOrStop<QTextBrowser>(manual, "txt_Manual");
        const QString text = browser.toPlainText();
        EXPECT_TRUE(text.contains("Using it")) << text.left(200).toStdString();
        EXPECT_TRUE(text.contains("stock-cli")) << text.left(200).toStdString();
        // Every picture the README shows is there to be shown.
        int pictures = 0;
        // Pictures have no list of their own in a text document: each is a fragment with an image
        // format, so the walk goes through the fragments of every block.
        for (QTextBlock block = browser.document()->begin(); block.isValid();
             block = block.next()) {
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextCharFormat format = fragment.fragment().charFormat();
                if (format.isImageFormat()) {
                    ++pictures;
                    const QString name = format.toImageFormat().name();
                    // The browser hands a file's picture over as its bytes.
                    const QByteArray bytes =
                        browser.loadResource(QTextDocument::ImageResource, QUrl(name))
                            .toByteArray();
                    // Bytes that are missing or cannot be decoded both give a null image.
                    EXPECT_FALSE(QImage::fromData(bytes).isNull()) << name.toStdString();
                    // It is drawn narrower than the page, so the text needs no sideways scroll.
                    const qreal width = format.toImageFormat().width();
                    // A width of 0 means the format sets none, so the picture must state its width
                    // for the next check to mean anything.
                    EXPECT_GT(width, 0);
                    EXPECT_LT(width, browser.viewport()->width());
                }
            }
        }
        // Without this the loop would pass on a manual that has no pictures.
        EXPECT_GT(pictures, 0);
        manual.reject();
    });
    Find<QMenu>("mnu_Help")->findChild<QAction*>("act_Manual")->trigger();
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Stock Manual"});
}

// The export offers CSV files first, adds the ending to a name typed without one, still
// refuses an existing file, and says in the status line what it wrote.
TEST_F(WindowConvenienceTest, ExportSaysWhatItWroteAndAddsTheEnding) {
    // All three rows are selected before the filter is typed. "SN-C" then hides two of them, which
    // gives the 3 and the 2 in the report.
    ClickRows({0, 1, 2});
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Filter(), "SN-C");
    // The second export is given "taken", which does not exist, while "taken.csv" does. The check
    // for an existing file must therefore look at the name with its ending added, or "keep" would
    // be lost.
    WriteTextFile(Dir.File("taken.csv"), "keep");
    Runner.SaveFileNames = {Path("stock"), Path("taken")};
    Action("act_ExportCSV")->trigger();
    EXPECT_EQ(Runner.OfferedFilters.front(), (QStringList{"CSV files (*.csv)", "All files (*)"}));
    EXPECT_TRUE(QFileInfo::exists(Path("stock.csv")));
    EXPECT_EQ(ReportText(), "3 rows exported to stock.csv, 2 of them hidden by the filter");
    Action("act_ExportCSV")->trigger();
    EXPECT_EQ(Runner.Messages, QStringList{"\"" + Path("taken.csv") + "\" already exists"});
    EXPECT_EQ(ReadTextFile(Dir.File("taken.csv")), "keep");
}

TEST_F(WindowConvenienceTest, ImportSaysWhatItStoredEmptyLinesIncluded) {
    // Below the header stand three filled lines and two empty ones, so five items are stored; with
    // the three seeded records the list shows eight.
    WriteTextFile(Dir.File("list.csv"),
                  kHeader + "1;N-1;;T;M;;;;\r\n\r\n2;N-2;;T;M;;;;\r\n\r\n3;N-3;;T;M;;;;\r\n");
    // The name lacks its ending here too, and the import has to find list.csv.
    Runner.OpenFileNames = {Path("list")};
    Action("act_ImportCSV")->trigger();
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join('|').toStdString();
    EXPECT_EQ(ReportText(), "5 items imported from list.csv, 2 empty lines stored as empty items");
    EXPECT_EQ(ShownSerials().size(), 8u);
}

TEST_F(WindowConvenienceTest, AFileSeparatedByCommasSaysSo) {
    // Split at semicolons this header is one single column, so "Serial Number" is not found as a
    // column name.
    WriteTextFile(Dir.File("commas.csv"), "Label,Serial Number,Mat Number,Technology,Module,"
                                          "Local Description,DOP Description,Notes,Quantity\r\n"
                                          "1,N-1,,T,M,,,,\r\n");
    Runner.OpenFileNames = {Path("commas.csv")};
    Action("act_ImportCSV")->trigger();
    ASSERT_EQ(Runner.Messages.size(), 1);
    // Compares the end of the message, which leaves its beginning open.
    EXPECT_TRUE(Runner.Messages.front().endsWith(
        "the column \"Serial Number\" is missing (the file is separated by commas, not by "
        "semicolons)"))
        << Runner.Messages.front().toStdString();
    EXPECT_EQ(ShownSerials().size(), 3u);
}

// A cell too narrow for its text shows the whole text as its tooltip; a cell that shows its
// text whole shows none.
TEST_F(WindowConvenienceTest, ATruncatedCellShowsItsWholeTextAsTooltip) {
    // 120 wide letters, meant to overflow the serial column.
    const std::string serial(120, 'W');
    SqliteProbe(Dir.File("stock.db"))
        .Exec("INSERT INTO Stock (SerialNo, Technology, Module, IsActive) VALUES ('" + serial +
              "', 'T', 'M', 1);");
    Action("act_Refresh")->trigger();
    // The checks below ask for row 3, so the long serial must be the last of four rows.
    ASSERT_EQ(ShownSerials().back(), serial);
    QTableView* grid = Grid();
    // Sends the tooltip event straight to the viewport, with the cell's centre in both viewport
    // and screen coordinates. sendEvent returns after the event was handled, so the result can be
    // read at once.
    const auto tooltipAt = [grid](int row, int column) {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(),
                        grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The short serial is asked first: tooltip visibility holds for the whole application, and a
    // tooltip left from the long cell could be mistaken for this one's.
    EXPECT_EQ(tooltipAt(0, 1), QString());
    EXPECT_EQ(tooltipAt(3, 1), QString::fromStdString(serial));
}

// The reports count in the user's form and say "1 row" and "1 empty line" in the singular.
TEST(CommandReportTest, CountsInTheUsersFormWithTheSingularForOne) {
    // Fixed locales keep the result independent of the machine. German groups digits with a dot,
    // so 12345 reads 12.345, while the words stay English.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString path = QStringLiteral("/data/in/stock.csv");
    // With 0 hidden rows the second half of the sentence is dropped, and the path is cut to its
    // file name.
    EXPECT_EQ(ExportReport(1, 0, path, english), "1 row exported to stock.csv");
    EXPECT_EQ(ExportReport(12345, 1000, path, german),
              "12.345 rows exported to stock.csv, 1.000 of them hidden by the filter");
    // The one empty line is counted among the 40 items, not added to them.
    EXPECT_EQ(ImportReport(40, 1, path, english),
              "40 items imported from stock.csv, 1 empty line stored as an empty item");
    EXPECT_EQ(ImportReport(1, 0, path, english), "1 item imported from stock.csv");
    EXPECT_EQ(ImportReport(2000, 0, path, german), "2.000 items imported from stock.csv");
}

} // namespace
