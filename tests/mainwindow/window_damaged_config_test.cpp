// The program over a config.ini that is binary garbage or has its section twice: it starts
// with a column order it can stand behind, without a word.

#include "mainwindow/window_fixture.h"
#include "support/unprivileged.h"

#include <QHeaderView>
#include <QTableView>
#include <filesystem>
#include <sys/stat.h>

namespace {

std::vector<int> ShownOrder(QTableView* grid) {
    std::vector<int> order;
    for (int position = 0; position < 10; ++position) {
        order.push_back(grid->horizontalHeader()->logicalIndex(position));
    }
    return order;
}

const std::vector<int> kIndexOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Opens and closes the window as an unprivileged user, in the working directory: whether the
// one message it showed is `message`.
bool OpenAndCloseUnprivilegedSay(const char* message) {
    return RunUnprivileged([message] {
               ScriptedDialogRunner runner;
               {
                   TStock_MAIN window(runner);
                   window.show();
                   window.close();
               }
               return runner.Messages == QStringList{QString::fromUtf8(message)} ? 0 : 1;
           }) == 0;
}

struct DamagedConfig {
    const char* Name;
    std::string Bytes;
    std::vector<int> Order;
};

TEST_F(WindowTest, ADamagedConfigLeavesAUsableColumnOrderAndTheProgramStarts) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage += static_cast<char>((i * 131) % 256);
    }
    const DamagedConfig configs[] = {
        {"binary garbage", garbage + "\r\n[ColumnOrder\x00]\r\n0=\xFF" + garbage, kIndexOrder},
        {"the section twice, the first counts",
         "[ColumnOrder]\r\n0=9\r\n[Other]\r\n[columnorder]\r\n0=0\r\n1=9\r\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 9}},
    };
    Seed({{"A"}});
    for (const DamagedConfig& config : configs) {
        SCOPED_TRACE(config.Name);
        WriteTextFile(Dir.File("config.ini"), config.Bytes);
        Runner.Messages.clear();
        Open();
        EXPECT_EQ(ShownSerials(), std::vector<std::string>{"A"});
        EXPECT_EQ(ShownOrder(Grid()), config.Order);
        EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
        Window.reset();
    }
}

// Closing writes the column order through a config.ini that is a symbolic link, to the file it
// names, and leaves the link in place.
TEST_F(WindowTest, ClosingWritesThroughALinkedConfig) {
    std::filesystem::create_directory(Dir.File("settings"));
    WriteTextFile(Dir.File("settings/stock.ini"), "[Other]\r\nkey=value\r\n");
    std::filesystem::create_symlink("settings/stock.ini", Dir.File("config.ini"));
    Seed({{"A"}});
    Open();
    Window->close();
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("config.ini")));
    EXPECT_EQ(ReadTextFile(Dir.File("settings/stock.ini")),
              "[Other]\r\nkey=value\r\n[ColumnOrder]\r\n0=0\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n"
              "5=5\r\n6=6\r\n7=7\r\n8=8\r\n9=9\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.File("settings")),
                            std::filesystem::directory_iterator()),
              1);
}

// A config.ini the user may not write is not replaced at close, and the close says so; run
// without root's privileges, which would allow writing it.
TEST_F(WindowTest, ClosingReportsAReadOnlyConfigAndLeavesIt) {
    const std::string config = "[ColumnOrder]\r\n0=9\r\n";
    WriteTextFile(Dir.File("config.ini"), config);
    Seed({{"A"}});
    chmod(Dir.File("config.ini").c_str(), 0444);
    chmod(Dir.File("stock.db").c_str(), 0666);
    chmod(Dir.Path().c_str(), 0777);
    EXPECT_TRUE(OpenAndCloseUnprivilegedSay("Cannot write \"config.ini\": Permission denied"));
    chmod(Dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadTextFile(Dir.File("config.ini")), config);
}

// A config.ini that another user made a link to the file of the user who runs the program, in
// a folder others may write, is not written through at close, and the close says why.
TEST_F(WindowTest, ClosingLeavesAPlantedConfigLinkAndSaysSo) {
    // A link of another user is made as root, as the suite runs (test.sh).
    ASSERT_EQ(geteuid(), 0u) << "a link of another user needs root to be made";
    constexpr uid_t kUser = 65534;
    constexpr uid_t kOther = 4242;
    const std::string victim = Dir.File("home");
    std::filesystem::create_directory(victim);
    WriteTextFile(victim + "/.bashrc", "alias ll='ls -l'\n");
    chown(victim.c_str(), kUser, kUser);
    chown((victim + "/.bashrc").c_str(), kUser, kUser);
    std::filesystem::create_symlink(victim + "/.bashrc", Dir.File("config.ini"));
    ASSERT_EQ(lchown(Dir.File("config.ini").c_str(), kOther, kOther), 0);
    Seed({{"A"}});
    chmod(Dir.File("stock.db").c_str(), 0666);
    chmod(Dir.Path().c_str(), 0777);
    EXPECT_TRUE(OpenAndCloseUnprivilegedSay(
        "\"config.ini\" is a link not owned by you and was not written"));
    chmod(Dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadTextFile(victim + "/.bashrc"), "alias ll='ls -l'\n");
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("config.ini")));
}

} // namespace
