#include "mainwindow/window_fixture.h"

#include "labels/report_preview.h"

#include <QDialog>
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

} // namespace
