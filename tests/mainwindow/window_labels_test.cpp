#include "mainwindow/window_fixture.h"

#include "labels/label_tape.h"
#include "labels/report_preview.h"

#include <QDialog>
#include <QMenu>
#include <QTableView>

namespace {

class WindowLabelsTest : public WindowTest {
protected:
    WindowLabelsTest() {
        Seed({{"SN-B"}, {"SN-A"}, {"SN-C"}});
        Open();
    }

    // Presses OK in the options dialog and notes the pages of the preview it opens.
    void PrintThroughTheDialogs() {
        Runner.ModalAnswers.push_back([](QDialog& options) { ClickButton(options, "sbtn_Ok"); });
        Runner.ModalAnswers.push_back([this](QDialog& preview) {
            PreviewPages = dynamic_cast<ReportPreviewDialog&>(preview).PageCount();
            preview.accept();
        });
    }

    int PreviewPages = -1;
};

TEST_F(WindowLabelsTest, GetSelectedIDsJoinsTheSelectedRowsInGridOrder) {
    EXPECT_EQ(Window->GetSelectedIDs(), std::vector<std::int64_t>());
    ClickRows({2, 0});
    EXPECT_EQ(Window->GetSelectedIDs(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(WindowLabelsTest, EachPrintActionOpensItsTapesDialogAndPreviewsOneLabelPerRow) {
    const struct {
        const char* Action;
        const char* Caption;
    } tapes[] = {{"act_PrintBarCodes12mm", "12mm Barcode Options"},
                 {"act_PrintBarCodes9mm", "9mm Barcode Options"}};
    ClickRows({0, 1});
    for (const auto& tape : tapes) {
        PrintThroughTheDialogs();
        Action(tape.Action)->trigger();
        EXPECT_EQ(Runner.ModalTitles.at(Runner.ModalTitles.size() - 2), tape.Caption);
        EXPECT_EQ(PreviewPages, 2) << tape.Action;
    }
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_EQ(ShownSerials().size(), 3u) << "printing changes nothing in the list";
}

// Each row of the tape table, the next one added included, has its print action: named and
// captioned as its row says, after the action the row names, in the pop-up menu in the table's
// order, opening the dialog of its tape.
TEST_F(WindowLabelsTest, EveryTapeOfTheTapeTableHasItsPrintActionAndDialog) {
    const QList<QAction*> actions = Window->actions();
    QStringList inPopup;
    for (const QAction* entry : Find<QMenu>("PopupMenu1")->actions()) {
        inPopup << entry->objectName();
    }
    QStringList tapeActions;
    ClickRows({1});
    for (const LabelTapeInfo& tape : kLabelTapes) {
        SCOPED_TRACE(tape.ActionName);
        QAction* action = Action(tape.ActionName);
        ASSERT_NE(action, nullptr);
        tapeActions << action->objectName();
        EXPECT_EQ(action->text(), tape.MenuCaption);
        const qsizetype place = actions.indexOf(action);
        ASSERT_GT(place, 0);
        EXPECT_EQ(actions[place - 1]->objectName(), tape.ActionAfter);

        PrintThroughTheDialogs();
        action->trigger();
        ASSERT_GE(Runner.ModalTitles.size(), 2);
        EXPECT_EQ(Runner.ModalTitles.at(Runner.ModalTitles.size() - 2), tape.DialogTitle);
        EXPECT_EQ(PreviewPages, 1);
    }
    const qsizetype first = inPopup.indexOf(tapeActions.first());
    ASSERT_GE(first, 0);
    EXPECT_EQ(inPopup.mid(first, tapeActions.size()), tapeActions);
}

} // namespace
