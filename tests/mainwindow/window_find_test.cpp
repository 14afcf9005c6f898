/*
 * Drives the find panel as a user would, with keys and clicks, and checks the rows shown, the
 * filter's text and the record count in the status bar. Four records are seeded, three active and
 * one inactive, so a test can tell rows hidden by the filter from rows hidden as inactive. The
 * longest test keeps one filter typed while it runs a chain of commands that change or reload the
 * list.
 */
#include "mainwindow/window_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

class WindowFindTest : public WindowTest {
protected:
    WindowFindTest() {
        Seed({{"SN-1", "Hydraulics", "Pump"},
              {"SN-2", "Pneumatics", "Valve"},
              {"SN-3", "Hydraulics", "Valve"},
              {"SN-4", "Drives", "Pump", false}});
        Open();
    }

    // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
    // because of a hidden parent.
    bool PanelShown() const { return !Find<QWidget>("pnl_Find")->isHidden(); }
    void PressCtrlF() { QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier); }
};

TEST_F(WindowFindTest, CtrlFShowsAnEmptyFilterAndHidesItAgainWithEveryRow) {
    PressCtrlF();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Filter()->text(), "");
    // The filter works while typing: no Enter is sent before the rows are compared.
    QTest::keyClicks(Filter(), "Valve");
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-2", "SN-3"}));
    EXPECT_EQ(StatusText(), "Record Count = 2 (Filtered)");

    // This time the key goes to the filter field, so the shortcut must work from there as well as
    // from the grid.
    QTest::keyClick(Filter(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Filter()->text(), "");
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-1", "SN-2", "SN-3"}));
    EXPECT_EQ(StatusText(), "Record Count = 3");
}

TEST_F(WindowFindTest, TheFilterIsExactAndMatchesNothingInAnotherCase) {
    PressCtrlF();
    QTest::keyClicks(Filter(), "valve");
    EXPECT_TRUE(ShownSerials().empty());
    EXPECT_EQ(StatusText(), "Record Count = 0 (Filtered)");
}

TEST_F(WindowFindTest, ClearShowsEveryRowAndKeepsThePanelOpen) {
    PressCtrlF();
    QTest::keyClicks(Filter(), "Pump");
    // SN-4 is a Pump too, but it is inactive and inactive rows are not shown at first.
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"SN-1"});
    QTest::mouseClick(Find<QPushButton>("btn_Clear"), Qt::LeftButton);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Filter()->text(), "");
    EXPECT_EQ(ShownSerials().size(), 3u);
    EXPECT_EQ(StatusText(), "Record Count = 3");
}

TEST_F(WindowFindTest, TheCloseButtonHidesThePanelAndEmptiesTheFilter) {
    PressCtrlF();
    QTest::keyClicks(Filter(), "SN-3");
    QTest::mouseClick(Find<QToolButton>("spbtn_FindClose"), Qt::LeftButton);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Filter()->text(), "");
    EXPECT_EQ(ShownSerials().size(), 3u);
}

TEST_F(WindowFindTest, EveryReloadAppliesTheFilterStillTyped) {
    // Answers the coming dialog: sets the serial number and the module when given, then OK.
    const auto answer = [this](const char* serial, const char* module) {
        // The answer runs later, when the dialog opens, so the two pointers are captured by value;
        // the arguments of this call are gone by then.
        Runner.ModalAnswers.push_back([serial, module](QDialog& dialog) {
            if (serial != nullptr) {
                FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText(serial);
            }
            if (module != nullptr) {
                FindOrStop<QComboBox>(dialog, "cbobx_Module").setEditText(module);
            }
            ClickButton(dialog, "sbtn_Ok");
        });
    };
    // The row counts within the filtered grid, not within the whole store.
    const auto select = [this](int row) { ClickRows({row}); };
    // One imported row matches the filter and one does not: SN-6 must appear and SN-7 must stay
    // hidden.
    WriteTextFile(Dir.File("in.csv"),
                  "Serial Number;Mat Number;Technology;Module;DOP Description\r\n"
                  "SN-6;;Hydraulics;Valve;\r\nSN-7;;Drives;Pump;\r\n");
    struct Step {
        const char* Name;
        std::function<void()> Run;
        std::vector<std::string> Shown;
    };
    // The steps build on each other and cannot be reordered: each one starts from the rows, names
    // and F4 state the one before it left.
    const Step steps[] = {
        {"Refresh", [this] { Action("act_Refresh")->trigger(); }, {"SN-2", "SN-3"}},
        {"F4 shows the inactive pump, which the filter hides",
         [this] { QTest::keyClick(Grid(), Qt::Key_F4); },
         {"SN-2", "SN-3"}},
        {"Add a valve",
         [&] {
             // Queued before the trigger, because the dialog is answered while trigger() is still
             // running.
             answer("SN-5", "Valve");
             Action("act_Add")->trigger();
         },
         {"SN-2", "SN-3", "SN-5"}},
        {"Edit the first row",
         [&] {
             // Row 0 is SN-2 here. Only its serial number is changed; the null module leaves Valve
             // in place, so the row still matches.
             select(0);
             answer("SN-2b", nullptr);
             Action("act_Edit")->trigger();
         },
         {"SN-2b", "SN-3", "SN-5"}},
        {"Toggle Active, inactive rows shown",
         [&] {
             // Row 1 is SN-3. It becomes inactive but stays in view, because F4 was pressed in the
             // second step; the last step's F4 then hides it.
             select(1);
             Action("act_ToggleActive")->trigger();
         },
         {"SN-2b", "SN-3", "SN-5"}},
        {"Delete the added valve",
         [&] {
             // Row 2 is SN-5, added above. With two nulls the answer changes no field and only
             // clicks OK.
             select(2);
             answer(nullptr, nullptr);
             Action("act_Delete")->trigger();
         },
         {"SN-2b", "SN-3"}},
        {"Import a valve and a pump",
         [&] {
             Runner.OpenFileNames.push_back(QString::fromStdString(Dir.File("in.csv")));
             Action("act_ImportCSV")->trigger();
         },
         {"SN-2b", "SN-3", "SN-6"}},
        {"F4 hides the toggled row",
         [this] { QTest::keyClick(Grid(), Qt::Key_F4); },
         {"SN-2b", "SN-6"}},
    };
    PressCtrlF();
    QTest::keyClicks(Filter(), "Valve");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Run();
        EXPECT_EQ(Filter()->text(), "Valve");
        EXPECT_EQ(ShownSerials(), step.Shown);
        EXPECT_EQ(StatusText(),
                  QStringLiteral("Record Count = %1 (Filtered)").arg(step.Shown.size()));
    }
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
}

TEST_F(WindowFindTest, F4SwitchesShowInactiveWithItsCheckMark) {
    QAction* showInactive = Action("act_ShowInactive");
    QTest::keyClick(Grid(), Qt::Key_F4);
    EXPECT_TRUE(showInactive->isChecked());
    // The menu's first entry must show the same check mark as the action.
    EXPECT_TRUE(Find<QMenu>("mnu_View")->actions().front()->isChecked());
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-1", "SN-2", "SN-3", "SN-4"}));
    // Row 3 is SN-4, the inactive record, and column 7 shows its state as "N".
    EXPECT_EQ(Grid()->model()->index(3, 7).data().toString(), "N");
    EXPECT_EQ(StatusText(), "Record Count = 4");
    QTest::keyClick(Grid(), Qt::Key_F4);
    EXPECT_FALSE(showInactive->isChecked());
    EXPECT_EQ(ShownSerials().size(), 3u);
}

} // namespace
