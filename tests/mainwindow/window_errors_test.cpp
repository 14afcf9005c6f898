#include "mainwindow/window_fixture.h"

#include "common/layer_error.h"
#include "mainwindow/error_handler.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <filesystem>

namespace {

TEST(GeneralErrorHandlerTest, ShowsTheErrorsTextEndsTheCommandAndGoesOn) {
    ScriptedDialogRunner runner;
    bool finished = false;
    EXPECT_FALSE(RunGuarded(runner, nullptr, [&] {
        throw LayerError("Cannot read \"broken.csv\": no such file");
        finished = true;
    }));
    EXPECT_FALSE(finished);
    EXPECT_FALSE(RunGuarded(runner, nullptr, [] { throw std::runtime_error("other failure"); }));
    EXPECT_TRUE(RunGuarded(runner, nullptr, [&] { finished = true; }));
    EXPECT_TRUE(finished);
    EXPECT_EQ(runner.Messages,
              (QStringList{"Cannot read \"broken.csv\": no such file", "other failure"}));
}

TEST_F(WindowTest, AConfigThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    Seed({{"A"}});
    Open();
    std::filesystem::create_directory(Dir.File("config.ini"));
    Window->close();
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].contains("config.ini")) << Runner.Messages[0].toStdString();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(std::filesystem::is_directory(Dir.File("config.ini")));
}

TEST_F(WindowTest, AConfigThatCannotBeReadIsReportedAndLeftAlone) {
    Seed({{"A"}, {"B"}});
    std::filesystem::create_directory(Dir.File("config.ini"));
    Open();
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].contains("config.ini")) << Runner.Messages[0].toStdString();
    EXPECT_EQ(ShownSerials().size(), 2u);
    EXPECT_EQ(Grid()->horizontalHeader()->logicalIndex(6), 9) << "the declared order stays";

    Window->close();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(Dir.File("config.ini")));
}

} // namespace
