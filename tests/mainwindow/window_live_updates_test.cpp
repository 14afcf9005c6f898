// Two windows on one store, each in a process of its own as on two workstations: what one
// stores shows in the other without a Refresh, and the other keeps its selection, current row,
// scroll position, filter, sort and Show Inactive. Nothing changes under an open dialog.

#include "list/stock_columns.h"
#include "mainwindow/key_typing.h"
#include "mainwindow/live_updates.h"
#include "mainwindow/window_fixture.h"
#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/server_database.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The window runs its event loop until `done` holds, for a long while at most.
bool Eventually(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        QTest::qWait(10);
    }
    return done();
}

class WindowLiveUpdatesTest : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    WindowLiveUpdatesTest() {
        if (OnServer()) {
            const std::string server = NewServerDatabase();
            WriteTextFile(Dir.File("config.ini"), "[Store]\r\nServer = " + server + "\r\n");
            Other = std::make_unique<TDataMan>(std::make_unique<ServerStockStore>(server));
        } else {
            Other = std::make_unique<TDataMan>();
        }
        std::vector<TOrmStock> rows;
        for (int i = 0; i < 300; ++i) {
            TOrmStock record;
            record.SetSerialNo("S" + std::to_string(1000 + i));
            record.IsActive = i % 7 != 3;
            rows.push_back(std::move(record));
        }
        EXPECT_TRUE(Other->AddRecords(rows)) << Other->LastError();
    }
    bool OnServer() const { return GetParam(); }

    // Runs the second window, which edits the row with that serial number.
    void EditInTheSecondWindow(const std::string& serial, const std::string& text) {
        const pid_t child = fork();
        if (child == 0) {
            execl(SECOND_WINDOW_PATH, SECOND_WINDOW_PATH, Dir.Path().c_str(), serial.c_str(),
                  text.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::vector<std::int64_t> SelectedIds() const {
        std::vector<std::int64_t> ids;
        for (const TOrmStock* record : Window->GetSelectedRecords()) {
            ids.push_back(record->ID);
        }
        return ids;
    }
    const TOrmStock* Row(int row) const { return Window->GetNodeRecord(row); }
    int RowOf(const std::string& serial) const {
        for (int row = 0; row < Grid()->model()->rowCount(); ++row) {
            if (Row(row)->SerialNo() == serial) {
                return row;
            }
        }
        return -1;
    }
    QString Cell(int row, int column) const {
        return Grid()->model()->index(row, column).data().toString();
    }
    int RowsOf(const std::string& serial) const {
        int rows = 0;
        for (int row = 0; row < Grid()->model()->rowCount(); ++row) {
            rows += Row(row)->SerialNo() == serial ? 1 : 0;
        }
        return rows;
    }
    // The other connection writes the DOP description of the row with that ID.
    void DescribeInTheOther(std::int64_t id, const std::string& text) {
        TOrmStock record = Other->RetrieveRecord(id);
        ASSERT_EQ(record.ID, id) << Other->LastError();
        record.SetDOPDescr(text);
        ASSERT_TRUE(Other->UpdateRecord(record)) << Other->LastError();
    }

    std::unique_ptr<TDataMan> Other;
};

INSTANTIATE_TEST_SUITE_P(Stores, WindowLiveUpdatesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "File"; });

TEST_P(WindowLiveUpdatesTest, AnEditInTheOtherWindowShowsWithoutRefreshAndTheViewStays) {
    Open();
    Action("act_ShowInactive")->trigger();
    // Sorted by serial number, descending; filtered to the serials with a 1 after "S10".
    QHeaderView* header = Grid()->horizontalHeader();
    emit header->sectionClicked(colSerialNo);
    emit header->sectionClicked(colSerialNo);
    Action("act_Find")->trigger();
    Filter()->setText("S11");
    ASSERT_EQ(Grid()->model()->rowCount(), 100);
    ASSERT_EQ(Row(0)->SerialNo(), "S1199");
    ClickRows({2, 4});
    Grid()->verticalScrollBar()->setValue(Grid()->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const int top = Grid()->rowAt(0);
    ASSERT_GT(top, 4);
    const std::int64_t topId = Row(top)->ID;
    const int topPosition = Grid()->rowViewportPosition(top);
    const std::vector<std::int64_t> selected = SelectedIds();
    const std::int64_t current = Row(Grid()->currentIndex().row())->ID;
    const QString status = StatusText();
    const std::string edited(Row(4)->SerialNo());
    QSignalSpy refreshes(Action("act_Refresh"), &QAction::triggered);

    EditInTheSecondWindow(edited, "edited in the other window");
    ASSERT_TRUE(Eventually([&] {
        return Cell(RowOf(edited), colDOPDescr) == QStringLiteral("edited in the other window");
    })) << "the edit never showed";

    EXPECT_EQ(refreshes.count(), 0);
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
    EXPECT_EQ(RowOf(edited), 4);
    EXPECT_EQ(SelectedIds(), selected);
    EXPECT_TRUE(Grid()->selectionModel()->isRowSelected(2, {}));
    EXPECT_TRUE(Grid()->selectionModel()->isRowSelected(4, {}));
    EXPECT_EQ(Row(Grid()->currentIndex().row())->ID, current);
    EXPECT_EQ(Row(Grid()->rowAt(0))->ID, topId);
    EXPECT_EQ(Grid()->rowViewportPosition(Grid()->rowAt(0)), topPosition);
    EXPECT_EQ(Filter()->text(), "S11");
    EXPECT_EQ(Row(0)->SerialNo(), "S1199");
    EXPECT_TRUE(Action("act_ShowInactive")->isChecked());
    EXPECT_EQ(StatusText(), status);
}

TEST_P(WindowLiveUpdatesTest, WhatOthersAddAndRemoveFollowsOnceTheOpenDialogCloses) {
    Open();
    const int shownBefore = Grid()->model()->rowCount();
    TOrmStock added;
    added.SetSerialNo("added meanwhile");
    added.IsActive = true;
    const std::int64_t removed = Row(0)->ID;
    Grid()->selectRow(1);
    // Scrolled down, so the row that goes is above the view: the rows shown stay in place.
    Grid()->verticalScrollBar()->setValue(Grid()->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    const std::int64_t topId = Row(Grid()->rowAt(0))->ID;
    const int topPosition = Grid()->rowViewportPosition(Grid()->rowAt(0));
    Runner.AnswerAndClick(
        [&](QDialog&) {
            ASSERT_GT(Other->AddRecord(added), 0) << Other->LastError();
            ASSERT_TRUE(Other->DeleteRecord(removed)) << Other->LastError();
            // Several turns of the timer go by with the dialog open.
            QTest::qWait(4 * LiveUpdates::kIntervalMs);
            EXPECT_EQ(RowOf("added meanwhile"), -1);
            EXPECT_EQ(Row(0)->ID, removed);
        },
        "sbtn_Cancel");
    Action("act_Edit")->trigger();
    ASSERT_TRUE(Eventually([&] { return RowOf("added meanwhile") >= 0; }));
    EXPECT_EQ(RowOf("added meanwhile"), shownBefore - 1);
    EXPECT_NE(Row(0)->ID, removed);
    EXPECT_EQ(Row(Grid()->rowAt(0))->ID, topId);
    EXPECT_EQ(Grid()->rowViewportPosition(Grid()->rowAt(0)), topPosition);
    EXPECT_EQ(SelectedIds(), std::vector<std::int64_t>{Row(0)->ID}) << "the second row, now first";
    EXPECT_EQ(StatusText(), QStringLiteral("Record Count = %1").arg(shownBefore));
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
}

// A command that shows a message holds records of the list; the list changes once it is done.
TEST_P(WindowLiveUpdatesTest, NothingChangesWhileACommandRuns) {
    Open();
    TOrmStock added;
    added.SetSerialNo("added during the export");
    added.IsActive = true;
    ClickRows({0});
    Runner.SaveFileNames.push_back(QString::fromStdString(Dir.File("no such folder/out.csv")));
    Runner.OnMessage = [&](QWidget*, const QString&) {
        ASSERT_GT(Other->AddRecord(added), 0) << Other->LastError();
        QTest::qWait(4 * LiveUpdates::kIntervalMs);
        EXPECT_EQ(RowOf("added during the export"), -1);
    };
    Action("act_ExportCSV")->trigger();
    Runner.OnMessage = nullptr;
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Eventually([&] { return RowOf("added during the export") >= 0; }));
}

// With Show Inactive off, a scanned inactive item joins the rows as they show now, what others
// changed and added included, and what others change later reaches it and them once each.
TEST_P(WindowLiveUpdatesTest, AScannedInactiveItemJoinsTheRowsAsTheyShow) {
    Open();
    Grid()->setFocus();
    // S1000 is the first row, ID 1; S1003, ID 4, is inactive.
    TOrmStock added;
    added.SetSerialNo("S-NEW");
    added.IsActive = true;
    ASSERT_EQ(Other->AddRecord(added), 301) << Other->LastError();
    DescribeInTheOther(1, "changed by the other");
    ASSERT_TRUE(Eventually([&] {
        return RowOf("S-NEW") >= 0 && Cell(RowOf("S1000"), colDOPDescr) == "changed by the other";
    }));
    const int shown = Grid()->model()->rowCount();

    TypeKeys("S1003", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned S1003: ID 4 (inactive)");
    EXPECT_EQ(Grid()->model()->rowCount(), shown + 1);
    EXPECT_EQ(Cell(RowOf("S1000"), colDOPDescr), "changed by the other");
    EXPECT_EQ(RowsOf("S-NEW"), 1);
    EXPECT_EQ(StatusText(), QStringLiteral("Record Count = %1").arg(shown + 1));
    // A row another added is found by its scan as any other.
    TypeKeys("S-NEW", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned S-NEW: ID 301");
    EXPECT_EQ(SelectedIds(), std::vector<std::int64_t>{301});

    DescribeInTheOther(4, "scanned, then changed");
    DescribeInTheOther(1, "changed again");
    ASSERT_TRUE(Eventually([&] {
        return RowOf("S1003") >= 0 &&
               Cell(RowOf("S1003"), colDOPDescr) == "scanned, then changed" &&
               Cell(RowOf("S1000"), colDOPDescr) == "changed again";
    }));
    EXPECT_EQ(RowsOf("S1000"), 1);
    EXPECT_EQ(RowsOf("S1003"), 1);
    EXPECT_EQ(Grid()->model()->rowCount(), shown + 1);
    // A second scan does not show it twice.
    TypeKeys("S1003", kScannerPace);
    EXPECT_EQ(RowsOf("S1003"), 1);
    EXPECT_EQ(Grid()->model()->rowCount(), shown + 1);
}

} // namespace
