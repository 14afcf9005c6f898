#include "mainwindow/window_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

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

    bool PanelShown() const { return !Find<QWidget>("pnl_Find")->isHidden(); }
    void PressCtrlF() { QTest::keyClick(Grid(), Qt::Key_F, Qt::ControlModifier); }
};

TEST_F(WindowFindTest, CtrlFShowsAnEmptyFilterAndHidesItAgainWithEveryRow) {
    PressCtrlF();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(Filter()->text(), "");
    QTest::keyClicks(Filter(), "Valve");
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-2", "SN-3"}));
    EXPECT_EQ(StatusText(), "Record Count = 2 (Filtered)");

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

TEST_F(WindowFindTest, AReloadShowsEveryRowThoughTheFilterKeepsItsText) {
    PressCtrlF();
    QTest::keyClicks(Filter(), "Pump");
    Action("act_Refresh")->trigger();
    EXPECT_EQ(Filter()->text(), "Pump");
    EXPECT_EQ(ShownSerials().size(), 3u);
    EXPECT_EQ(StatusText(), "Record Count = 3");
}

TEST_F(WindowFindTest, F4SwitchesShowInactiveWithItsCheckMark) {
    QAction* showInactive = Action("act_ShowInactive");
    QTest::keyClick(Grid(), Qt::Key_F4);
    EXPECT_TRUE(showInactive->isChecked());
    EXPECT_TRUE(Find<QMenu>("mnu_View")->actions().front()->isChecked());
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"SN-1", "SN-2", "SN-3", "SN-4"}));
    EXPECT_EQ(Grid()->model()->index(3, 7).data().toString(), "N");
    EXPECT_EQ(StatusText(), "Record Count = 4");
    QTest::keyClick(Grid(), Qt::Key_F4);
    EXPECT_FALSE(showInactive->isChecked());
    EXPECT_EQ(ShownSerials().size(), 3u);
}

} // namespace
