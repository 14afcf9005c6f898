/*
 * Tests the stock-taking window, opened from the main window and fed with typed scans. A scan is
 * looked up in the store, sorted into the found or unknown list and written to a log in the
 * working directory. A count that was closed or killed is rebuilt from that log; finishing writes
 * three CSV files and removes it. The tests therefore compare three things: the summary and lists
 * on screen, the text of the log, and the files written at the end.
 */
#include "list/stock_count_log.h"
#include "mainwindow/key_typing.h"
#include "mainwindow/stock_taking_window.h"
#include "mainwindow/window_fixture.h"
#include "store/uData.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace {

// Reads in binary so that line ends are compared as written. A file that cannot be opened gives
// "", the same as an empty one.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts each test with the main window open on the same four items; OpenCount then opens the
// count.
class WindowStockTakingTest : public WindowTest {
protected:
    WindowStockTakingTest() {
        // The items get the IDs 1 to 4 in this order. SN-4 is inactive, so a full count expects 3
        // items, and sn-2 is in lower case so that scanning SN-2 shows that case does not matter.
        Seed({{"SN-1", "Hydraulics", "Pump"},
              {"sn-2", "Hydraulics", "Valve"},
              {"SN-3", "Pneumatics", "Valve"},
              {"SN-4", "Hydraulics", "Gear", false}});
        Open();
    }

    // Opens the count from the Search menu, answering a question to resume with that button.
    StockTakingWindow* OpenCount(const char* resumeButton = nullptr) {
        if (resumeButton != nullptr) {
            // The answer has to be queued before the trigger, since the question is asked while
            // the action runs.
            Runner.AnswerAndClick([](QDialog&) {}, resumeButton);
        }
        Action("act_StockTaking")->trigger();
        // Null if no count was opened, which the callers check.
        auto* count = Window->findChild<StockTakingWindow*>("StockTaking");
        if (count != nullptr) {
            // Focus works only in an active window, and the keys typed next have to reach the scan
            // field.
            QApplication::setActiveWindow(count);
            EXPECT_TRUE(QTest::qWaitForWindowActive(count));
            ::Find<QLineEdit>(*count, "edt_Scan")->setFocus();
        }
        return count;
    }
    static QString Summary(const StockTakingWindow& count) {
        return ::Find<QLabel>(count, "lbl_Summary")->text();
    }
    // Gives one string per row with the cells joined by '|'; an empty cell shows as "||", as the
    // one after the serial does in "2|1|SN-1||Hydraulics: Pump".
    static QStringList Rows(const StockTakingWindow& count, const char* list) {
        QStringList rows;
        const auto* tree = ::Find<QTreeWidget>(count, list);
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < tree->columnCount(); ++column) {
                cells << tree->topLevelItem(row)->text(column);
            }
            rows << cells.join('|');
        }
        return rows;
    }
    std::string LogPath() const { return Dir.File(StockCountLog::kFileName); }
};

TEST_F(WindowStockTakingTest, ScansCountItemsTwiceAndUnknownsAndAreWrittenAsTheyCome) {
    // Room on the screen right of the main window.
    Window->setGeometry(0, 0, 200, 300);
    StockTakingWindow* count = OpenCount();
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
    EXPECT_GT(count->x(), Window->frameGeometry().right());
    EXPECT_EQ(Summary(*count), "Found 0 of 3 · Not yet scanned 3 · Unknown 0 · 0 scans");

    TypeKeys("SN-1", kScannerPace);
    // This scan ends with Tab instead of the default key, and its SN-2 has to find the stored
    // sn-2.
    TypeKeys("SN-2", kScannerPace, Qt::Key_Tab);
    TypeKeys("SN-1", kScannerPace);
    TypeKeys("SN-77", kScannerPace);
    // Typed by hand into the field, then Enter.
    TypeKeys("SN-4", kPersonPace);
    // Waits for the label, as input at a person's pace need not be taken at once.
    QTRY_COMPARE(::Find<QLabel>(*count, "lbl_LastScan")->text(),
                 QString("SN-4: ID 4, Hydraulics: Gear, not among the items counted"));

    // "Found" counts different expected items, SN-1 and sn-2, so the second SN-1 adds only to the
    // 5 scans. SN-4 is in the store but inactive: it is neither one of the 3 nor unknown, yet the
    // found list below shows it, which makes that tab say 3.
    EXPECT_EQ(Summary(*count), "Found 2 of 3 · Not yet scanned 1 · Unknown 1 · 5 scans");
    EXPECT_EQ(Rows(*count, "tv_Found"),
              (QStringList{"2|1|SN-1||Hydraulics: Pump", "1|2|sn-2||Hydraulics: Valve",
                           "1|4|SN-4||Hydraulics: Gear"}));
    EXPECT_EQ(Rows(*count, "tv_NotScanned"), QStringList{"3|SN-3||Pneumatics: Valve"});
    EXPECT_EQ(Rows(*count, "tv_Unknown"), QStringList{"1|SN-77"});
    EXPECT_EQ(::Find<QTabWidget>(*count, "tab_Lists")->tabText(0), "Found (3)");
    // The log keeps the text as scanned, SN-2 and not the stored sn-2, one line per scan and
    // repeats included.
    EXPECT_EQ(FileText(LogPath()), "scan\tSN-1\nscan\tSN-2\nscan\tSN-1\nscan\tSN-77\nscan\tSN-4\n");
    // The main window took none of it.
    EXPECT_EQ(StatusText(), "Record Count = 3");
}

TEST_F(WindowStockTakingTest, TheCountCanBeLimitedToTheRowsTheFilterShows) {
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    // The filter is set before the count opens, because the caption of the box quotes it. It shows
    // SN-1 and sn-2; SN-4 matches too but is inactive, so the limited count expects 2.
    QTest::keyClicks(Filter(), "Hydraulics");
    StockTakingWindow* count = OpenCount();
    ASSERT_NE(count, nullptr);
    auto* limit = ::Find<QCheckBox>(*count, "chbx_Limit");
    EXPECT_EQ(limit->text(), "Only the items the filter \"Hydraulics\" shows");
    limit->setChecked(true);
    EXPECT_EQ(Summary(*count), "Found 0 of 2 · Not yet scanned 2 · Unknown 0 · 0 scans");
    TypeKeys("SN-3", kScannerPace);
    // SN-3 is in the store but outside the limit: the scan total rises to 1, while Found and
    // Unknown stay at 0.
    EXPECT_EQ(Summary(*count), "Found 0 of 2 · Not yet scanned 2 · Unknown 0 · 1 scans");
    EXPECT_EQ(Rows(*count, "tv_NotScanned"),
              (QStringList{"1|SN-1||Hydraulics: Pump", "2|sn-2||Hydraulics: Valve"}));
}

TEST_F(WindowStockTakingTest, FinishWritesTheThreeListsAndEndsTheCountWithTheStoreUnchanged) {
    const auto before = DataMan->RetrieveRecords();
    StockTakingWindow* count = OpenCount();
    ASSERT_NE(count, nullptr);
    TypeKeys("SN-1", kScannerPace);
    TypeKeys("SN-1", kScannerPace);
    // The semicolon is also the separator of the CSV files, so this text has to come out in
    // quotes.
    TypeKeys("SN;7", kScannerPace);
    // The chosen name is only a base: each list gets its own suffix before the extension, as in
    // "shelf - found.csv".
    Runner.SaveFileNames.push_back(QString::fromStdString(Dir.File("shelf.csv")));
    QTest::mouseClick(::Find<QPushButton>(*count, "btn_Finish"), Qt::LeftButton);

    EXPECT_EQ(::Find<QTabWidget>(*count, "tab_Lists")->currentWidget()->objectName(),
              "tv_NotScanned");
    const std::string header = "Label;Serial Number;Mat Number;Technology;Module;"
                               "Local Description;DOP Description;Notes;Quantity;Count\r\n";
    // The last two cells are the stored quantity, 1, and the number of scans, 2.
    EXPECT_EQ(FileText(Dir.File("shelf - found.csv")),
              header + "1;SN-1;;Hydraulics;Pump;Hydraulics: Pump;;;1;2\r\n");
    EXPECT_EQ(FileText(Dir.File("shelf - not scanned.csv")),
              header + "2;sn-2;;Hydraulics;Valve;Hydraulics: Valve;;;1;0\r\n"
                       "3;SN-3;;Pneumatics;Valve;Pneumatics: Valve;;;1;0\r\n");
    // An unknown scan has only its text and its count, 1; the other eight columns stay empty so
    // that the three files share one header.
    EXPECT_EQ(FileText(Dir.File("shelf - unknown.csv")), header + ";\"SN;7\";;;;;;;;1\r\n");
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].startsWith("The count is written to "))
        << Runner.Messages[0].toStdString();
    // Without the log there is nothing to resume, so the finished count is over for good.
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_FALSE(::Find<QLineEdit>(*count, "edt_Scan")->isEnabled());

    const auto after = DataMan->RetrieveRecords();
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(after->size(), before->size());
    for (std::size_t index = 0; index < after->size(); ++index) {
        EXPECT_EQ((*after)[index].SearchText(), (*before)[index].SearchText());
        EXPECT_EQ((*after)[index].IsActive, (*before)[index].IsActive);
    }
}

TEST_F(WindowStockTakingTest, AnExistingListFileWritesNoneAndTheCountGoesOn) {
    StockTakingWindow* count = OpenCount();
    ASSERT_NE(count, nullptr);
    TypeKeys("SN-1", kScannerPace);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Finish is clicked.
    std::ofstream(Dir.File("shelf - unknown.csv")) << "mine";
    Runner.SaveFileNames.push_back(QString::fromStdString(Dir.File("shelf.csv")));
    QTest::mouseClick(::Find<QPushButton>(*count, "btn_Finish"), Qt::LeftButton);
    EXPECT_EQ(Runner.Messages,
              QStringList{QString("\"%1\" already exists")
                              .arg(QString::fromStdString(Dir.File("shelf - unknown.csv")))});
    // Only the name of the unknown list was taken, yet the found list is not written either: it is
    // all three or none.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("shelf - found.csv")));
    EXPECT_EQ(FileText(Dir.File("shelf - unknown.csv")), "mine");
    EXPECT_TRUE(std::filesystem::exists(LogPath()));
    TypeKeys("SN-3", kScannerPace);
    EXPECT_EQ(Summary(*count), "Found 2 of 3 · Not yet scanned 1 · Unknown 0 · 2 scans");
}

TEST_F(WindowStockTakingTest, AClosedCountIsResumedOrStartedAnew) {
    StockTakingWindow* count = OpenCount();
    ASSERT_NE(count, nullptr);
    TypeKeys("SN-1", kScannerPace);
    TypeKeys("SN-77", kScannerPace);
    QTest::mouseClick(::Find<QPushButton>(*count, "btn_Close"), Qt::LeftButton);
    // A closed window may be freed only when events are handled. Without the wait, OpenCount could
    // find the old window instead of the new one.
    QTRY_VERIFY(Window->findChild<StockTakingWindow*>("StockTaking") == nullptr);

    count = OpenCount("btn_Resume");
    ASSERT_NE(count, nullptr);
    // One title in all: the first opening had no log and asked nothing.
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Stock-Taking"});
    // Both scans are back from the log, sorted again into one found and one unknown.
    EXPECT_EQ(Summary(*count), "Found 1 of 3 · Not yet scanned 2 · Unknown 1 · 2 scans");
    count->close();
    QTRY_VERIFY(Window->findChild<StockTakingWindow*>("StockTaking") == nullptr);

    count = OpenCount("btn_StartAnew");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(Summary(*count), "Found 0 of 3 · Not yet scanned 3 · Unknown 0 · 0 scans");
    EXPECT_EQ(FileText(LogPath()), "");
}

// A scan the running count cannot hold is not counted, and the message says why; so is a
// change of the limit, whose box goes back.
TEST_F(WindowStockTakingTest, AScanThatCannotBeWrittenIsNotCounted) {
    // The filter is needed here for the limit box, which is tried below.
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Filter(), "Hydraulics");
    StockTakingWindow* count = OpenCount();
    ASSERT_NE(count, nullptr);
    TypeKeys("SN-1", kScannerPace);
    const std::string before = FileText(LogPath());
    // The file may not grow: a write beyond its size fails with EFBIG instead of a signal.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Keeps the old limit for restoring. Only the soft limit is lowered, which a process may raise
    // again up to the hard one.
    const rlimit full = limit;
    // The log already has this size, so even one more byte fails. The limit holds for the whole
    // process and any file it writes.
    limit.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    TypeKeys("SN-3", kScannerPace);
    ::Find<QCheckBox>(*count, "chbx_Limit")->setChecked(true);
    // Restored before the checks, so that one that fails cannot leave the limit to the tests that
    // follow.
    setrlimit(RLIMIT_FSIZE, &full);
    std::signal(SIGXFSZ, previous);

    // One message for the scan and one for the limit box, whose change goes to the log as well.
    ASSERT_EQ(Runner.Messages.size(), 2);
    EXPECT_TRUE(Runner.Messages[0].startsWith("The count \"stock-taking.txt\" cannot be written: "))
        << Runner.Messages[0].toStdString();
    // SN-3 is missing from the scans, and "of 3" shows that the limit did not take effect; with it
    // the count would expect 2.
    EXPECT_EQ(Summary(*count), "Found 1 of 3 · Not yet scanned 2 · Unknown 0 · 1 scans");
    EXPECT_FALSE(::Find<QCheckBox>(*count, "chbx_Limit")->isChecked());
    EXPECT_EQ(FileText(LogPath()), before);
}

// A count killed while it scans is resumed with every scan it had written.
TEST_F(WindowStockTakingTest, AKilledCountIsResumedWithNothingLost) {
    QProcess child;
    child.start(STOCK_COUNT_CHILD_PATH, {QString::fromStdString(LogPath())});
    ASSERT_TRUE(child.waitForStarted());
    long written = 0;
    QByteArray output;
    // Ends at 50 scans, or when the child prints nothing for 10 seconds; the check after the kill
    // then fails instead of the test hanging.
    while (written < 50 && child.waitForReadyRead(10000)) {
        output += child.readAllStandardOutput();
        const auto lines = output.split('\n');
        // The last piece may be a number not yet ended.
        for (qsizetype line = lines.size() - 2; line >= 0; --line) {
            // Goes back from the last piece but one to the newest complete number: "48\n49\n5"
            // splits into three pieces and gives 49, not 5.
            if (!lines[line].isEmpty()) {
                written = lines[line].toLong();
                break;
            }
        }
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    // Proves that the child died from the kill and had not already ended by itself.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_GE(written, 50);

    StockTakingWindow* count = OpenCount("btn_Resume");
    ASSERT_NE(count, nullptr);
    const int scans = count->Count().ScanCount();
    // The child may have written more scans between the last number read here and the kill, so the
    // log can hold more than that, but not fewer.
    EXPECT_GE(scans, written);
    int counted = 0;
    for (const auto& found : count->Count().Found()) {
        counted += found.Count;
    }
    for (const auto& unknown : count->Count().Unknowns()) {
        EXPECT_EQ(unknown.Text, "SN-9");
        counted += unknown.Count;
    }
    // A scan is either found or unknown, so the counts of both lists have to add up to the total.
    EXPECT_EQ(counted, scans);
    // Every scan kept is whole: the child scans SN-1, SN-2 and SN-9 in turn.
    EXPECT_EQ(count->Count().Found().size(), 2u);

    // The count goes on in the same file.
    TypeKeys("SN-3", kScannerPace);
    // Reads the log itself: one entry more than was resumed shows that the new scan was appended
    // and the old ones kept.
    EXPECT_EQ(static_cast<int>(StockCountLog::Read(LogPath()).size()), scans + 1);
}

} // namespace
