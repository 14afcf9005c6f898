/*
 * Checks what the user is told when something fails, at three levels: a single guarded command, a
 * window that closes, and the whole program at its start. In each case a ScriptedDialogRunner
 * collects the messages, and the tests compare them along with the state left behind, such as a
 * closed window or a folder without stock.db.
 */
#include "mainwindow/window_fixture.h"

#include "common/layer_error.h"
#include "mainwindow/error_handler.h"
#include "mainwindow/run_program.h"
#include "support/unprivileged.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

TEST(GeneralErrorHandlerTest, ShowsTheErrorsTextEndsTheCommandAndGoesOn) {
    ScriptedDialogRunner runner;
    bool finished = false;
    EXPECT_FALSE(RunGuarded(runner, nullptr, [&] {
        throw LayerError("Cannot read \"broken.csv\": no such file");
        // Not reached: the throw above leaves the command, which is why finished is still false
        // after the call.
        finished = true;
    }));
    EXPECT_FALSE(finished);
    // An exception that is no LayerError is caught as well, and its what() text is shown.
    EXPECT_FALSE(RunGuarded(runner, nullptr, [] { throw std::runtime_error("other failure"); }));
    EXPECT_TRUE(RunGuarded(runner, nullptr, [&] { finished = true; }));
    EXPECT_TRUE(finished);
    EXPECT_EQ(runner.Messages,
              (QStringList{"Cannot read \"broken.csv\": no such file", "other failure"}));
}

TEST_F(WindowTest, AConfigThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
    Seed({{"A"}});
    Open();
    // A folder under the config's name makes writing fail even for root, whom file permissions
    // would not stop. It is made after Open(), because a folder found there at the start ends the
    // program, as the next test shows.
    std::filesystem::create_directory(Dir.File("config.ini"));
    Window->close();
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].contains("config.ini")) << Runner.Messages[0].toStdString();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(std::filesystem::is_directory(Dir.File("config.ini")));
}

// A config.ini that exists but cannot be read may name a server the window cannot know of:
// the program says why and ends, as for a store it cannot open, and creates no stock.db in
// its place. Run without root's privileges, which would allow reading the file.
TEST_F(WindowTest, AConfigThatCannotBeReadEndsTheProgramAndCreatesNothing) {
    const std::string naming = "[Store]\r\nServer=service=stock\r\n";
    struct UnreadableConfig {
        const char* Name;
        std::function<void(const std::string& path)> Make;
        const char* Message;
    };
    const UnreadableConfig configs[] = {
        {"not readable",
         [&naming](const std::string& path) {
             // Mode 0200 leaves the owner only the right to write and others nothing, so any user
             // but root is refused when reading.
             WriteTextFile(path, naming);
             chmod(path.c_str(), 0200);
         },
         "Cannot open \"config.ini\": Permission denied"},
        {"too large",
         [&naming](const std::string& path) {
             // The file starts with valid settings and grows by 5,242,880 semicolons, so its size
             // is the only thing wrong with it.
             WriteTextFile(path, naming + std::string(5 * 1024 * 1024, ';'));
         },
         "Cannot read \"config.ini\": the file is too large for a settings file"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "Cannot read \"config.ini\": not a regular file"},
    };
    // Anyone may now create files in the folder. Otherwise a missing stock.db could merely mean
    // that the unprivileged user was not allowed to create it.
    chmod(Dir.Path().c_str(), 0777);
    for (const UnreadableConfig& config : configs) {
        SCOPED_TRACE(config.Name);
        config.Make(Dir.File("config.ini"));
        EXPECT_EQ(RunUnprivileged([&config] {
                      ScriptedDialogRunner runner;
                      // Scheduled before the program runs: should a window open after all, it is
                      // closed and the test fails instead of waiting for ever.
                      CloseTheWindowWhenShown();
                      const int exit = RunStockProgram(runner);
                      EXPECT_EQ(exit, 1);
                      EXPECT_EQ(runner.Messages.size(), 1);
                      // EXPECT_EQ above does not stop on a wrong count, so the list is tested for
                      // being empty before its first message is read.
                      EXPECT_TRUE(!runner.Messages.isEmpty() &&
                                  runner.Messages[0].startsWith(config.Message) &&
                                  runner.Messages[0].endsWith("The program ends."))
                          << runner.Messages.join(" | ").toStdString();
                      return 0;
                  }),
                  0);
        EXPECT_FALSE(std::filesystem::exists(Dir.File("stock.db")));
        // remove_all takes away the folder of the last case as well as the files of the others, so
        // each case starts without a config.ini.
        std::filesystem::remove_all(Dir.File("config.ini"));
    }
    chmod(Dir.Path().c_str(), 0700);
}

} // namespace
