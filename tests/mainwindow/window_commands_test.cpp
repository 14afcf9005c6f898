/*
 * Drives the main window as a user does, with clicks, keys and menu actions, and checks the result
 * in the grid, the status text and the store. Each test starts from a new fixture with the same
 * four seeded records and an open window. Dialogs are answered by Runner, so an answer has to be
 * queued before the action that opens the dialog; Runner also records the dialog titles and
 * messages. Many commands end in a reload, which the tests recognise by changed rows or a dropped
 * selection.
 */
#include "mainwindow/window_fixture.h"

#include "store/uData.h"
#include "support/sqlite_probe.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace {

class WindowCommandTest : public WindowTest {
protected:
    // The tests rely on the ids following this order: SN-B is 1, SN-A is 2, SN-C is 3 and sn-a is
    // 4. Seeding comes before Open so that the window's first read finds the records.
    WindowCommandTest() {
        Seed({{"SN-B", "Hydraulics", "Pump"},
              {"SN-A", "Pneumatics", "Valve"},
              {"SN-C", "Hydraulics", "Valve"},
              {"sn-a", "Drives", "Pump"}});
        Open();
    }

    // The point is in viewport coordinates, so mouse events made from it must go to the grid's
    // viewport and not to the grid itself.
    QPoint CellCentre(int row, int column = 1) const {
        return Grid()->visualRect(Grid()->model()->index(row, column)).center();
    }

    void ClickHeader(int column, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QHeaderView* header = Grid()->horizontalHeader();
        // sectionViewportPosition takes horizontal scrolling into account, so the click lands on
        // the column where it is shown at that moment.
        const QPoint centre(header->sectionViewportPosition(column) +
                                header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), button, modifiers, centre);
    }

    bool HeaderMarked(int column) const {
        return !Grid()->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).isNull();
    }
};

TEST_F(WindowCommandTest, DoubleClickEditsTheClickedRowAndReloads) {
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            QLineEdit* serial = &FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo");
            EXPECT_EQ(serial->text(), "SN-C");
            serial->setText("SN-C2");
        },
        "sbtn_Ok");
    // A double click reaches a widget as a press and release followed by the double click.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2));
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(2));
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Edit Stock"});
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-B", "SN-A", "SN-C2", "sn-a"}));
    // The id 0 stands for no selection.
    EXPECT_EQ(Window->GetSelectedID(), 0) << "a reload drops the selection";
}

TEST_F(WindowCommandTest, EditAndDeleteActOnTheFirstSelectedRowInGridOrder) {
    // Row 3 is clicked first, yet row 1 (SN-A, id 2) is the one acted on: grid order decides, not
    // the order of the clicks.
    ClickRows({3, 1});
    EXPECT_EQ(Window->GetSelectedID(), 2);
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Ok");
    Action("act_Delete")->trigger();
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Delete Stock"});
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-B", "SN-C", "sn-a"}));
}

// A row hidden by the filter is never what Edit, Delete, Toggle Active or a double click act
// on: a plain click selects the clicked row alone, and with only hidden rows selected the
// commands do nothing. Ctrl+clicks add to the selection, and export and labels take every
// selected row, hidden ones included.
TEST_F(WindowCommandTest, CommandsOnOneRecordActOnlyOnARowTheUserSees) {
    ClickRows({0});
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Filter(), "SN-C");
    ASSERT_EQ(ShownSerials(), std::vector<std::string>{"SN-C"});
    EXPECT_EQ(Window->GetSelectedIDs(), (std::vector<std::int64_t>{1}))
        << "the hidden row stays selected";
    // Record 1 is selected but filtered out. No answer is queued, and none may be needed, since
    // these commands must stop before opening a dialog.
    for (const char* name : {"act_Edit", "act_Delete", "act_ToggleActive"}) {
        Action(name)->trigger();
    }
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_TRUE(DataMan->RetrieveRecord(1).IsActive);

    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(0));
    EXPECT_EQ(Window->GetSelectedIDs(), (std::vector<std::int64_t>{1, 3}))
        << "a Ctrl+click adds to the selection";
    // Record 1 comes first among the selected ids but is hidden, so the single-record commands get
    // 3.
    EXPECT_EQ(Window->GetSelectedID(), 3);

    ClickRows({0});
    EXPECT_EQ(Window->GetSelectedIDs(), (std::vector<std::int64_t>{3}))
        << "a plain click selects the clicked row alone";
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "SN-C");
        },
        "sbtn_Cancel");
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(0));
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Edit Stock"});

    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Ok");
    Action("act_Delete")->trigger();
    // Reading a record that no longer exists gives one with the id 0.
    EXPECT_EQ(DataMan->RetrieveRecord(3).ID, 0) << "the row the user saw is deleted";
    EXPECT_EQ(DataMan->RetrieveRecord(1).ID, 1) << "the hidden row is kept";
}

TEST_F(WindowCommandTest, CommandsWithoutASelectionDoNothing) {
    for (const char* name : {"act_Edit", "act_Delete", "act_ToggleActive", "act_PrintBarCodes12mm",
                             "act_PrintBarCodes9mm"}) {
        Action(name)->trigger();
    }
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_EQ(ShownSerials().size(), 4u);
    // The store is read as well as the grid, because a deletion without a reload would not show in
    // the grid.
    EXPECT_EQ(DataMan->RetrieveRecords()->size(), 4u);
}

TEST_F(WindowCommandTest, ToggleActiveHidesTheRowAtTheReload) {
    ClickRows({0});
    Action("act_ToggleActive")->trigger();
    // The grid lists active records only, so the row goes although its record stays in the store.
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-A", "SN-C", "sn-a"}));
    EXPECT_FALSE(DataMan->RetrieveRecord(1).IsActive);
}

TEST_F(WindowCommandTest, AddReloadsAndCancelLeavesSelectionAndFilterUntouched) {
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(Filter(), "Valve");
    ClickRows({1});
    const std::int64_t selected = Window->GetSelectedID();
    // The filter leaves SN-A and SN-C, so row 1 is SN-C with the id 3.
    ASSERT_EQ(selected, 3);
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
    Action("act_Add")->trigger();
    EXPECT_EQ(Window->GetSelectedID(), selected);
    EXPECT_EQ(Filter()->text(), "Valve");
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-A", "SN-C"}));
    EXPECT_EQ(StatusText(), "Record Count = 2 (Filtered)");

    Runner.AnswerAndClick(
        [](QDialog& dialog) { FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("SN-D"); },
        "sbtn_Ok");
    Action("act_Add")->trigger();
    EXPECT_EQ(DataMan->RetrieveRecords()->size(), 5u);
    // SN-D is stored, but it does not match "Valve" and so stays out of the grid.
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-A", "SN-C"}))
        << "the reload applies the filter still typed";
    EXPECT_EQ(StatusText(), "Record Count = 2 (Filtered)");
}

TEST_F(WindowCommandTest, ImportReloadsWhateverItDid) {
    {
        TOrmStock record;
        record.SetSerialNo("behind");
        record.IsActive = true;
        // Written straight to the store, past the window, so the fifth row can appear only through
        // a reload.
        DataMan->AddRecord(record);
    }
    // An empty file name is what a cancelled file dialog returns.
    Runner.OpenFileNames.push_back(QString());
    Action("act_ImportCSV")->trigger();
    EXPECT_EQ(ShownSerials().size(), 5u) << "a cancelled file choice reloads too";
}

TEST_F(WindowCommandTest, HeaderClicksSortWithMarksAndOtherButtonsChangeNothing) {
    ClickHeader(1);
    // Sorting goes by bytes, so capitals come before small letters and sn-a is last.
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-A", "SN-B", "SN-C", "sn-a"}));
    EXPECT_TRUE(HeaderMarked(1));
    ClickHeader(1);
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"sn-a", "SN-C", "SN-B", "SN-A"}));

    ClickHeader(3);
    ClickHeader(1, Qt::LeftButton, Qt::ControlModifier);
    // Column 3 is the technology: Drives, Hydraulics, Pneumatics. The earlier sort had left SN-C
    // before SN-B within Hydraulics, and the added criterion on column 1 turns these two round.
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"sn-a", "SN-B", "SN-C", "SN-A"}));
    EXPECT_TRUE(HeaderMarked(3));
    EXPECT_TRUE(HeaderMarked(1));

    ClickHeader(4, Qt::RightButton);
    ClickHeader(4, Qt::MiddleButton);
    EXPECT_FALSE(HeaderMarked(4));
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"sn-a", "SN-B", "SN-C", "SN-A"}));

    Action("act_Refresh")->trigger();
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"sn-a", "SN-B", "SN-C", "SN-A"}))
        << "a reload keeps the sort criteria";
}

TEST_F(WindowCommandTest, InsertEnterAndDeleteOnTheGridRunTheirActionsShownInTheMenus) {
    for (const auto& [name, key] : {std::pair{"act_Add", "Ins"}, std::pair{"act_Edit", "Return"},
                                    std::pair{"act_Delete", "Del"}}) {
        QAction* inMenu = nullptr;
        // The action is looked up in the menu's own list, which proves that it is shown there with
        // its key and does not merely exist in the window.
        for (QAction* action : Find<QMenu>("mnu_Customers")->actions()) {
            if (action->objectName() == name) {
                inMenu = action;
            }
        }
        ASSERT_NE(inMenu, nullptr) << name;
        EXPECT_EQ(inMenu->shortcut().toString(), key) << name;
    }

    Grid()->setFocus();
    ClickRows({2});
    const struct {
        Qt::Key Key;
        const char* Title;
    } keys[] = {{Qt::Key_Insert, "New Stock"},
                {Qt::Key_Return, "Edit Stock"},
                {Qt::Key_Enter, "Edit Stock"},
                {Qt::Key_Delete, "Delete Stock"}};
    QStringList shownSerials;
    for (const auto& press : keys) {
        Runner.ModalAnswers.push_back([&shownSerials](QDialog& dialog) {
            shownSerials << FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text();
            // Cancelling avoids a reload, which would drop the selection the next key needs.
            ClickButton(dialog, "sbtn_Cancel");
        });
        QTest::keyClick(Grid(), press.Key);
    }
    EXPECT_EQ(Runner.ModalTitles,
              (QStringList{"New Stock", "Edit Stock", "Edit Stock", "Delete Stock"}));
    // A new record starts with an empty serial number; the other three dialogs show the selected
    // row 2.
    EXPECT_EQ(shownSerials, (QStringList{"", "SN-C", "SN-C", "SN-C"}));

    // In the filter the keys are the edit's own.
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier);
    Filter()->setFocus();
    QTest::keyClicks(Filter(), "SN-CX");
    // Left puts the cursor between C and X, so Delete removes the X. Had the grid's action taken
    // the key, the text would still be SN-CX.
    QTest::keyClick(Filter(), Qt::Key_Left);
    QTest::keyClick(Filter(), Qt::Key_Delete);
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTest::keyClick(Filter(), Qt::Key_Insert);
    EXPECT_EQ(Filter()->text(), "SN-C");
    EXPECT_EQ(Runner.ModalTitles.size(), 4) << "no dialog from the filter's keys";
}

TEST_F(WindowCommandTest, ASortMarkNeverCutsTheCaptionOfItsColumn) {
    QHeaderView* header = Grid()->horizontalHeader();
    EXPECT_GE(header->sectionSize(7), 50) << "Active";
    for (int column = 0; column < 10; ++column) {
        SCOPED_TRACE(column);
        // A plain click makes this column the only criterion, so each column is measured while it
        // carries the mark itself.
        ClickHeader(column);
        ASSERT_TRUE(HeaderMarked(column));
        // What the header itself says the caption and its mark need.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
}

TEST_F(WindowCommandTest, ARightClickSelectsTheRowBeforeThePopupOpens) {
    ClickRows({0});
    QTest::mousePress(Grid()->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(2));
    // QTest's mouse press does not produce the context menu event that the window system would
    // send, so it is sent by hand between press and release.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, CellCentre(2),
                                Grid()->viewport()->mapToGlobal(CellCentre(2)));
    QApplication::sendEvent(Grid()->viewport(), &menuEvent);
    QTest::mouseRelease(Grid()->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(2));
    EXPECT_EQ(Window->GetSelectedID(), 3);
    auto* popup = Find<QMenu>("PopupMenu1");
    EXPECT_TRUE(popup->isVisible());
    // An open popup would go on taking mouse and keyboard input.
    popup->hide();
}

TEST_F(WindowCommandTest, TypingSearchesFromTheFirstRowEveryTime) {
    ClickRows({3});
    QTest::keyClicks(Grid(), "sn-");
    // The selected sn-a would match as well; landing on SN-B in row 0 shows that the search
    // ignores case and does not start from the current row.
    EXPECT_EQ(Window->GetSelectedID(), 1) << "the search starts again at the top";
    // Keys typed within the input interval are joined into one search text. Without this wait the
    // grid would look for "sn-SN-C".
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(Grid(), "SN-C");
    EXPECT_EQ(Window->GetSelectedID(), 3);
    // No wait here, so the x extends the text to "SN-Cx", which no row matches.
    QTest::keyClicks(Grid(), "x");
    EXPECT_EQ(Window->GetSelectedID(), 3) << "no match leaves the selection";
}

TEST_F(WindowCommandTest, AFailedReadShowsTheStoresReasonAndCountsNoRows) {
    SqliteProbe probe(Dir.File("stock.db"));
    // The table is dropped through a connection of the test's own, so the window learns of it only
    // at its next read.
    probe.Exec("DROP TABLE Stock;");
    Action("act_Refresh")->trigger();
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].contains("no such table: Stock"))
        << Runner.Messages[0].toStdString();
    // The four rows shown before must go, so that a failed read does not leave old data looking
    // current.
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_EQ(StatusText(), "Record Count = 0");
}

TEST_F(WindowCommandTest, DeletingTheLastRecordShowsNoRecordsAndCountsNoRows) {
    SqliteProbe probe(Dir.File("stock.db"));
    // Leaves only SN-B, whose deletion then empties the store.
    probe.Exec("DELETE FROM Stock WHERE ID > 1;");
    Action("act_Refresh")->trigger();
    EXPECT_EQ(StatusText(), "Record Count = 1");
    ClickRows({0});
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Ok");
    Action("act_Delete")->trigger();
    // The reload after the deletion finds nothing and says so; this is the only message of the
    // whole run.
    EXPECT_EQ(Runner.Messages, QStringList{"No records"});
    EXPECT_EQ(StatusText(), "Record Count = 0");
}

} // namespace
