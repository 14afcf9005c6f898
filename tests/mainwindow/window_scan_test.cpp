/*
 * Drives the window with keystrokes at two paces and checks that fast ones ending in Enter or Tab
 * are taken as a scan, while slow ones stay ordinary typing. A scan looks up the serial number,
 * selects the rows found and reports the result without changing the filter or opening an editor.
 * The tests share one seeded list and send keys to whichever widget has the focus, so each sets
 * the focus it needs. Answers for modal dialogs are queued before the key that opens them, since
 * that key returns only once the dialog has closed.
 */
#include "mainwindow/key_typing.h"
#include "mainwindow/window_fixture.h"
#include "store/uData.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class WindowScanTest : public WindowTest {
protected:
    // The tests rely on the seeding order, which gives the rows the IDs 1 to 8. The last two are
    // inactive, so the list opens with six rows.
    WindowScanTest() {
        Seed({{"SN-4711", "Hydraulics", "Pump"},
              {"SN-1", "Pneumatics", "Valve"},
              {"sn-0815", "Hydraulics", "Valve"},
              {"\xC3\x84-100", "Drives", "Motor"},
              {"SN-5", "Drives", "Belt"},
              {"sn-5", "Drives", "Chain"},
              {"SN-OLD", "Drives", "Gear", false},
              {"SN-GONE", "Drives", "Shaft", false}});
        Open();
        Grid()->setFocus();
    }

    // The IDs of the selected rows, top to bottom.
    std::vector<std::int64_t> SelectedIDs() const {
        std::vector<std::int64_t> ids;
        for (const QModelIndex& row : Grid()->selectionModel()->selectedRows()) {
            ids.push_back(Window->GetNodeRecord(row.row())->ID);
        }
        // selectedRows() promises no order, so the IDs are sorted to make comparisons independent
        // of how the rows were selected.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    void OpenFindPanel() { QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier); }
};

TEST_F(WindowScanTest, AScanIntoTheGridSelectsTheItemAndEditsNothing) {
    TypeKeys("SN-4711", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-4711: ID 1, Hydraulics Pump");
    EXPECT_EQ(StatusText(), "Record Count = 6");
    EXPECT_EQ(SelectedIDs(), std::vector<std::int64_t>{1});
    EXPECT_EQ(Window->GetSelectedID(), 1);
    // Its Enter edited no row, and the grid's own search moved nothing.
    EXPECT_TRUE(Runner.ModalTitles.isEmpty());
    EXPECT_EQ(Window->GetNodeRecord(Grid()->currentIndex().row())->ID, 1);
    EXPECT_EQ(Focus(), Grid());
}

// Tab would normally move the focus out of the grid; as the end of a scan it must be used up.
TEST_F(WindowScanTest, AScanEndingInTabIsAScanAndKeepsTheFocus) {
    TypeKeys("SN-1", kScannerPace, Qt::Key_Tab);
    EXPECT_EQ(ReportText(), "Scanned SN-1: ID 2, Pneumatics Valve");
    EXPECT_EQ(SelectedIDs(), std::vector<std::int64_t>{2});
    EXPECT_EQ(Focus(), Grid());
}

TEST_F(WindowScanTest, APersonTypingTheSameKeysSearchesTheGridAndEnterEdits) {
    // The grid's search runs over the current column.
    Grid()->setCurrentIndex(Grid()->model()->index(0, 1));
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "SN-1");
        },
        "sbtn_Cancel");
    // At this pace the letters move the current row from SN-4711 to SN-1, and the Enter that
    // follows opens that row for editing.
    TypeKeys("SN-1", kPersonPace);
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Edit Stock"});
    EXPECT_FALSE(ReportText().startsWith("Scanned")) << ReportText().toStdString();
}

TEST_F(WindowScanTest, AScanIntoTheFindFieldFindsAndLeavesTheFilterAsTyped) {
    OpenFindPanel();
    Filter()->setFocus();
    // Qt::Key_unknown takes the place of the closing Enter, so the text alone arrives. Keys are
    // held back briefly to judge their pace, hence the polling check that follows.
    TypeKeys("Hydraulics", kPersonPace, Qt::Key_unknown);
    QTRY_COMPARE(Filter()->text(), QString("Hydraulics"));
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-4711", "sn-0815"}));

    // The field has the focus, yet none of the scanned characters may stay in it. The upper-case
    // reading finds the stored sn-0815, ID 3.
    TypeKeys("SN-0815", kScannerPace);
    EXPECT_EQ(Filter()->text(), "Hydraulics");
    EXPECT_EQ(ReportText(), "Scanned SN-0815: ID 3, Hydraulics Valve");
    EXPECT_EQ(SelectedIDs(), std::vector<std::int64_t>{3});
    EXPECT_EQ(Focus(), Filter());

    // An item the filter hides is found, and said to be hidden.
    TypeKeys("SN-1", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-1: ID 2, Pneumatics Valve, 1 hidden by the filter");
    // A hidden row cannot be selected, and the earlier selection of ID 3 must not remain as if it
    // were the result.
    EXPECT_TRUE(SelectedIDs().empty());
}

TEST_F(WindowScanTest, AScanIntoTheEditDialogStaysTypedText) {
    Grid()->selectRow(0);
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            // Qt gives keyboard focus only within the active window, so the dialog must be active
            // before the field can receive the keys.
            QApplication::setActiveWindow(&dialog);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto& serial = FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo");
            serial.setFocus();
            serial.clear();
            ASSERT_EQ(QApplication::focusWidget(), &serial);
            TypeKeys("SN-1", kScannerPace, Qt::Key_unknown);
            EXPECT_EQ(serial.text(), "SN-1");
        },
        "sbtn_Ok");
    Action("act_Edit")->trigger();
    // The scanned text replaced SN-4711 in record 1 and was stored, although record 2 has the same
    // serial number: serial numbers need not be unique.
    EXPECT_EQ(DataMan->RetrieveRecord(1).SerialNo(), "SN-1");
    EXPECT_EQ(StatusText(), "Record Count = 6");
}

// A label can carry fewer or other characters than the stored serial number: sn-0815 is scanned in
// upper case, and the serial with the umlaut as -100. Both forms must lead back to the item.
TEST_F(WindowScanTest, TheLabelsOfALowerCaseSerialAndOfOneWithAnUmlautFindTheirItems) {
    const struct {
        const char* Scanned;
        const char* Status;
    } cases[] = {
        {"SN-0815", "Scanned SN-0815: ID 3, Hydraulics Valve"},
        {"-100", "Scanned -100: ID 4, Drives Motor"},
        // Typed as stored, it is found as well.
        {"sn-0815", "Scanned sn-0815: ID 3, Hydraulics Valve"},
    };
    for (const auto& test : cases) {
        TypeKeys(QString::fromUtf8(test.Scanned), kScannerPace);
        EXPECT_EQ(ReportText(), test.Status) << test.Scanned;
    }
}

// SN-5 matches ID 5 as stored and ID 6, stored as sn-5, through its upper-case label form, so one
// scan has two results.
TEST_F(WindowScanTest, AScanOfSeveralItemsSelectsThemAll) {
    TypeKeys("SN-5", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-5: 2 items");
    EXPECT_EQ(SelectedIDs(), (std::vector<std::int64_t>{5, 6}));
}

TEST_F(WindowScanTest, AScanOfNoItemSaysSoAndInsertAddsItWithTheSerial) {
    // A row is selected beforehand so that the empty selection after the scan shows that a failed
    // lookup clears it.
    Grid()->selectRow(0);
    TypeKeys("SN-9999", kScannerPace);
    EXPECT_EQ(ReportText(), "No item with serial number SN-9999");
    EXPECT_TRUE(SelectedIDs().empty());

    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "SN-9999");
        },
        "sbtn_Cancel");
    // Insert directly after the failed scan carries the unknown serial number into the new item's
    // dialog.
    QTest::keyClick(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Runner.ModalTitles, QStringList{"New Stock"});

    // Another key first, and Insert adds an empty item.
    TypeKeys("SN-9998", kScannerPace);
    // Any key in between, here Down, drops the remembered serial number.
    QTest::keyClick(Grid(), Qt::Key_Down);
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "");
        },
        "sbtn_Cancel");
    QTest::keyClick(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Runner.ModalTitles.size(), 2);
}

TEST_F(WindowScanTest, InsertAfterAScanIntoTheFindFieldAddsTheItem) {
    OpenFindPanel();
    Filter()->setFocus();
    TypeKeys("SN-9999", kScannerPace);
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "SN-9999");
        },
        "sbtn_Cancel");
    // The unknown serial number must also be offered when Insert is pressed in the find field
    // instead of the grid.
    QTest::keyClick(Filter(), Qt::Key_Insert);
    EXPECT_EQ(Runner.ModalTitles, QStringList{"New Stock"});
}

TEST_F(WindowScanTest, AnInactiveItemIsShownAloneAndSaidToBeInactive) {
    TypeKeys("SN-OLD", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-OLD: ID 7, Drives Gear (inactive)");
    EXPECT_FALSE(Action("act_ShowInactive")->isChecked());
    EXPECT_EQ(SelectedIDs(), std::vector<std::int64_t>{7});
    // SN-GONE is inactive too and serves as the counterexample: only the scanned item joins the
    // list, and Show Inactive stays off.
    const auto shown = ShownSerials();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "SN-OLD"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "SN-GONE"), shown.end());
    // A second scan does not show it twice.
    TypeKeys("SN-OLD", kScannerPace);
    EXPECT_EQ(ShownSerials().size(), shown.size());
}

// Lookup does not simply ignore case. The typed sn-4711 equals neither the stored SN-4711 nor its
// label form, which is also upper case, so nothing is found.
TEST_F(WindowScanTest, FindSerialTakesATypedSerial) {
    Runner.AnswerAndClick(
        [](QDialog& dialog) { FindOrStop<QLineEdit>(dialog, "edt_Serial").setText("sn-4711"); },
        "btn_Find");
    QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Runner.ModalTitles, QStringList{"Find Serial"});
    EXPECT_EQ(ReportText(), "No item with serial number sn-4711");
}

// Opening the panel leaves the focus in the grid; it is the typing that moves both text and focus
// to the field. Valve matches IDs 2 and 3 by description, not by serial number.
TEST_F(WindowScanTest, WithThePanelOpenTypingIntoTheGridGoesToTheField) {
    OpenFindPanel();
    EXPECT_EQ(Focus(), Grid());
    TypeKeys("Valve", kPersonPace, Qt::Key_unknown);
    QTRY_COMPARE(Filter()->text(), QString("Valve"));
    EXPECT_EQ(Focus(), Filter());
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-1", "sn-0815"}));
}

// Same starting point as the test before, but at scanner pace the characters must not end up in
// the field.
TEST_F(WindowScanTest, WithThePanelOpenAScanIntoTheGridIsAScan) {
    OpenFindPanel();
    TypeKeys("SN-1", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-1: ID 2, Pneumatics Valve");
    EXPECT_EQ(Filter()->text(), "");
}

TEST_F(WindowScanTest, EscapeInTheFindFieldClearsTheFilterAndClosesThePanel) {
    OpenFindPanel();
    Filter()->setFocus();
    QTest::keyClicks(Filter(), "Valve");
    EXPECT_EQ(ShownSerials().size(), 2u);
    QTest::keyClick(Filter(), Qt::Key_Escape);
    // isHidden() reports that the panel itself was hidden, whatever the visibility of the window
    // around it.
    EXPECT_TRUE(Find<QWidget>("pnl_Find")->isHidden());
    EXPECT_EQ(Filter()->text(), "");
    EXPECT_EQ(ShownSerials().size(), 6u);
    EXPECT_EQ(Focus(), Grid());
}

} // namespace

namespace {

// A key held back to tell its pace reaches its widget as a press and then its release: Space on
// a button clicks it on the release.
TEST_F(WindowScanTest, SpaceTypedOnAButtonClicksIt) {
    OpenFindPanel();
    QTest::keyClicks(Filter(), "Valve");
    // This button empties the filter, so an empty field shows that the click took place.
    auto* clear = Find<QPushButton>("btn_Clear");
    clear->setFocus();
    ASSERT_EQ(Focus(), clear);
    TypeKeys(" ", kPersonPace, Qt::Key_unknown);
    // Once the key is let go on, the button has been pressed and released, not left down.
    QTRY_VERIFY(Filter()->text().isEmpty() || clear->isDown());
    EXPECT_FALSE(clear->isDown());
    EXPECT_EQ(Filter()->text(), "");
}

} // namespace
