// The program over a stock.db that is damaged, locked by another writer or read-only: it says
// so, shows what it can, refuses changes with each command's message and writes nothing over
// the damage.

#include "mainwindow/run_program.h"
#include "mainwindow/window_fixture.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/unprivileged.h"

#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bumps the header's change counter, as a writer does, so that an open connection drops its
// cached pages and reads the file again.
void MarkChanged(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(24);
    unsigned char counter[4] = {};
    file.read(reinterpret_cast<char*>(counter), 4);
    ++counter[3];
    file.seekp(24);
    file.write(reinterpret_cast<const char*>(counter), 4);
}

class WindowDamagedStoreTest : public WindowTest {
protected:
    std::string DbPath() const { return Dir.File("stock.db"); }

    // Enough records, with long notes, to fill several data pages.
    void SeedPages() {
        std::vector<StoredStock> records;
        for (int i = 1; i <= 200; ++i) {
            records.push_back({"SN" + std::to_string(i)});
        }
        Seed(records);
        SqliteProbe(DbPath()).Exec("UPDATE Stock SET Notes = printf('%.200c', 'n');");
    }

    void AnswerOk(const char* serial = nullptr) {
        Runner.ModalAnswers.push_back([serial](QDialog& dialog) {
            if (serial != nullptr) {
                FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText(serial);
            }
            ClickButton(dialog, "sbtn_Ok");
        });
    }
};

struct DamagedStart {
    const char* Name;
    // Makes the damaged file from a good store of several pages.
    void (*Damage)(const std::string& path);
    // What the message names: the start failed, or the list could not be read.
    const char* Reason;
    bool Starts;
};

const DamagedStart kDamagedStarts[] = {
    {"not a database",
     [](const std::string& path) {
         std::filesystem::remove(path);
         WriteTextFile(path, "ID;Serial Number\r\n1;not a database\r\n");
     },
     "not a database", false},
    {"cut inside its header",
     [](const std::string& path) { std::filesystem::resize_file(path, 60); }, "malformed", false},
    {"cut to half",
     [](const std::string& path) {
         std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
     },
     "malformed", false},
    {"a data page overwritten",
     [](const std::string& path) { OverwriteStorePage(path, LastStorePage(path)); }, "malformed",
     true},
};

TEST_F(WindowDamagedStoreTest, ADamagedStoreIsReportedAtStartAndNotChanged) {
    SeedPages();
    const std::string good = ReadTextFile(DbPath());
    for (const DamagedStart& start : kDamagedStarts) {
        SCOPED_TRACE(start.Name);
        WriteTextFile(DbPath(), good);
        start.Damage(DbPath());
        const std::string damaged = ReadTextFile(DbPath());
        Runner.Messages.clear();
        CloseTheWindowWhenShown();
        EXPECT_EQ(RunStockProgram(Runner), start.Starts ? 0 : 1);
        ASSERT_EQ(Runner.Messages.size(), 1);
        EXPECT_TRUE(Runner.Messages[0].contains(start.Reason)) << Runner.Messages[0].toStdString();
        if (!start.Starts) {
            EXPECT_TRUE(Runner.Messages[0].contains("stock.db"))
                << Runner.Messages[0].toStdString();
        }
        EXPECT_TRUE(ReadTextFile(DbPath()) == damaged) << "the program changed the file";
        EXPECT_EQ(DataMan, nullptr);
    }
}

TEST_F(WindowDamagedStoreTest, CommandsOnADamagedRecordGiveTheirMessageAndWriteNothing) {
    SeedPages();
    Open();
    const int last = Grid()->model()->rowCount() - 1;
    ASSERT_EQ(Window->GetNodeRecord(last)->SerialNo(), "SN200");
    // The last page is the leaf that holds the highest IDs.
    OverwriteStorePage(DbPath(), LastStorePage(DbPath()));
    MarkChanged(DbPath());
    const std::string damaged = ReadTextFile(DbPath());

    const struct {
        const char* Action;
        const char* Message;
    } commands[] = {
        {"act_Edit", "Error 101 - Record not read - Aborting"},
        {"act_Delete", "Error 103 - Record not read - Aborting"},
        {"act_ToggleActive", "Error 105 - Record not read - Aborting"},
    };
    // A record that cannot be read is not called missing: the store's reason follows.
    const QString malformed = "\ndatabase disk image is malformed";
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Action);
        Runner.Messages.clear();
        ClickRows({last});
        Action(command.Action)->trigger();
        EXPECT_EQ(Runner.Messages, QStringList{command.Message + malformed});
        EXPECT_EQ(Grid()->model()->rowCount(), last + 1) << "no reload after a refused command";
    }

    // The refused Add opens its dialog again with what was typed, which is cancelled here.
    Runner.Messages.clear();
    AnswerOk("new");
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "new");
        },
        "sbtn_Cancel");
    Action("act_Add")->trigger();
    EXPECT_EQ(Runner.Messages,
              (QStringList{"Error loading category 1 lookup" + malformed,
                           "Error loading category 2 lookup" + malformed,
                           "Error 100 - Record not added - Aborting" + malformed}));
    EXPECT_TRUE(Runner.ModalAnswers.empty());
    Window.reset();
    EXPECT_TRUE(ReadTextFile(DbPath()) == damaged) << "a command wrote over the damage";
}

TEST_F(WindowDamagedStoreTest, AnAddThatNeverGetsTheOtherWritersLockIsRefused) {
    Seed({{"A"}});
    Open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO Stock(SerialNo) VALUES('held');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    AnswerOk("B");
    Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
    // The store waits its busy timeout for the lock before it gives up; shortened here.
    DataMan->SetBusyTimeout(std::chrono::milliseconds(20));
    Action("act_Add")->trigger();
    EXPECT_EQ(Runner.Messages,
              QStringList{"Error 100 - Record not added - Aborting\ndatabase is locked"});
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"A"});
    EXPECT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    SqliteProbe probe(DbPath());
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(probe.Column("SELECT SerialNo FROM Stock ORDER BY ID"),
              (std::vector<std::string>{"A", "held"}));
}

// What a command on a store the program cannot write shows, and whether it reloads.
struct RefusedCommand {
    const char* Action;
    bool OpensDialog;
    std::vector<const char*> Messages;
    // The dialog opens again with what was typed after the refusal.
    bool OpensAgain = false;
};

// Every command that changes the store. The import stops at its first row with the store's
// reason, since every further row would be refused the same way, and stores nothing.
const std::vector<RefusedCommand> kChangeCommands = {
    {"act_Add",
     true,
     {"Error 100 - Record not added - Aborting\nattempt to write a readonly"},
     true},
    {"act_Edit", true, {"Error 102 - Record not updated - Aborting\nattempt to write"}, true},
    {"act_Delete", true, {"Error 104 - Record not updated - Aborting\nattempt to write"}},
    {"act_ToggleActive", false, {"Error 106 - Record not updated - Aborting\nattempt to write"}},
    {"act_ImportCSV", false, {"readonly database"}},
};

// Runs the window in a child process without root's privileges, so the permissions bind; the
// child reports each mismatch on standard error and returns how many there were.
int RunRefusedCommands(const std::string& csvPath, const std::vector<RefusedCommand>& commands) {
    return RunUnprivileged([&] {
        int failures = 0;
        const auto check = [&failures](bool ok, const std::string& what) {
            if (!ok) {
                std::cerr << "child: " << what << "\n";
                ++failures;
            }
        };
        ScriptedDialogRunner runner;
        TStock_MAIN window(runner);
        auto* grid = window.findChild<QTableView*>("LVST");
        check(grid->model()->rowCount() == 3, "the list does not show the three records");
        for (const RefusedCommand& command : commands) {
            runner.Messages.clear();
            if (command.OpensDialog) {
                // A change, since an edit that writes the same values changes no byte.
                runner.ModalAnswers.push_back([](QDialog& dialog) {
                    FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("new");
                    ClickButton(dialog, "sbtn_Ok");
                });
            }
            if (command.OpensAgain) {
                runner.ModalAnswers.push_back([&check, &command](QDialog& dialog) {
                    check(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text() == "new",
                          std::string(command.Action) + ": what was typed is not shown again");
                    ClickButton(dialog, "sbtn_Cancel");
                });
            }
            runner.OpenFileNames = {QString::fromStdString(csvPath)};
            grid->selectRow(0);
            FindOrStop<QAction>(window, command.Action).trigger();
            QStringList expected;
            for (const char* message : command.Messages) {
                expected << QString::fromUtf8(message);
            }
            check(runner.Messages.size() == expected.size(),
                  std::string(command.Action) + ": " + runner.Messages.join(" | ").toStdString());
            for (qsizetype i = 0; i < std::min(expected.size(), runner.Messages.size()); ++i) {
                check(runner.Messages[i].contains(expected[i]),
                      std::string(command.Action) + ": " + runner.Messages[i].toStdString());
            }
            check(grid->model()->rowCount() == 3,
                  std::string(command.Action) + ": the list no longer shows three records");
        }
        return failures;
    });
}

TEST_F(WindowDamagedStoreTest, AReadOnlyStoreShowsTheListAndRefusesEveryChange) {
    Seed({{"A"}, {"B"}, {"C"}});
    WriteTextFile(Dir.File("in.csv"), "Serial Number;Mat Number;Technology;Module;DOP Description"
                                      "\r\nS1;M;T;M;D\r\nS2;M;T;M;D\r\n");
    chmod(Dir.Path().c_str(), 0777);
    chmod(DbPath().c_str(), 0444);
    const std::string before = ReadTextFile(DbPath());
    EXPECT_EQ(RunRefusedCommands(Dir.File("in.csv"), kChangeCommands), 0);
    EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "the file was changed";
    chmod(Dir.Path().c_str(), 0700);
}

TEST_F(WindowDamagedStoreTest, AStoreInAReadOnlyFolderShowsTheListAndRefusesEveryChange) {
    Seed({{"A"}, {"B"}, {"C"}});
    WriteTextFile(Dir.File("in.csv"), "Serial Number;Mat Number;Technology;Module;DOP Description"
                                      "\r\nS1;M;T;M;D\r\nS2;M;T;M;D\r\n");
    chmod(DbPath().c_str(), 0666);
    chmod(Dir.File("in.csv").c_str(), 0644);
    chmod(Dir.Path().c_str(), 0555);
    const std::string before = ReadTextFile(DbPath());
    EXPECT_EQ(RunRefusedCommands(Dir.File("in.csv"), kChangeCommands), 0);
    chmod(Dir.Path().c_str(), 0700);
    EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "the file was changed";
    SqliteProbe probe(DbPath());
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
}

const QString kReplaced = "The store \"stock.db\" was replaced or removed while it was open; "
                          "restart the program to open it again";

// The store renamed away and a copy put in its place while the window is open: Refresh and
// every command that writes say so and write nothing, to either file.
TEST_F(WindowDamagedStoreTest, AStoreReplacedUnderTheWindowIsToldOfAndNotWritten) {
    Seed({{"A"}, {"B"}});
    WriteTextFile(Dir.File("in.csv"), "Serial Number;Mat Number;Technology;Module;DOP Description"
                                      "\r\nS1;M;T;M;D\r\n");
    Open();
    std::filesystem::rename(DbPath(), Dir.File("old.db"));
    std::filesystem::copy_file(Dir.File("old.db"), DbPath());
    const std::string old = ReadTextFile(Dir.File("old.db"));
    const std::string copy = ReadTextFile(DbPath());
    Runner.OpenFileNames = {QString::fromStdString(Dir.File("in.csv"))};

    for (const char* command : {"act_Refresh", "act_ShowInactive", "act_Add", "act_Edit",
                                "act_Delete", "act_ToggleActive", "act_ImportCSV"}) {
        SCOPED_TRACE(command);
        Runner.Messages.clear();
        ClickRows({0});
        Action(command)->trigger();
        EXPECT_EQ(Runner.Messages, QStringList{kReplaced});
        EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"A", "B"}));
    }
    EXPECT_TRUE(Runner.ModalTitles.isEmpty()) << "no dialog opens";
    EXPECT_EQ(Runner.OpenFileNames.size(), 1u) << "the import chose no file";
    EXPECT_TRUE(ReadTextFile(Dir.File("old.db")) == old) << "the opened store was written";
    EXPECT_TRUE(ReadTextFile(DbPath()) == copy) << "the store now at the path was written";
}

// Replaced while the edit dialog is open: the update is refused with its message, and the
// window says why.
TEST_F(WindowDamagedStoreTest, AStoreReplacedWhileTheDialogIsOpenRefusesItsWrite) {
    Seed({{"A"}});
    Open();
    Runner.ModalAnswers.push_back([this](QDialog& dialog) {
        FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("changed");
        std::filesystem::rename(DbPath(), Dir.File("old.db"));
        ClickButton(dialog, "sbtn_Ok");
    });
    ClickRows({0});
    // The dialog opens again with what was typed, so it can be copied before the restart.
    Runner.AnswerAndClick(
        [](QDialog& dialog) {
            EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "changed");
        },
        "sbtn_Cancel");
    Action("act_Edit")->trigger();
    EXPECT_EQ(Runner.Messages,
              (QStringList{"Error 102 - Record not updated - Aborting\n" + kReplaced}));
    EXPECT_EQ(SqliteProbe(Dir.File("old.db")).Value("SELECT SerialNo FROM Stock"), "A");
    EXPECT_FALSE(std::filesystem::exists(DbPath()));
}

// Another program holds the exclusive lock, which keeps readers out too, for longer than the
// store waits (shortened here from its five seconds): Refresh and every change fail with
// their messages, nothing is written, and once the lock goes the list comes back.
TEST_F(WindowDamagedStoreTest, AnExclusiveLockHeldLongerThanTheStoreWaitsFailsEveryCommand) {
    Seed({{"A"}, {"B"}});
    WriteTextFile(Dir.File("in.csv"), "Serial Number;Mat Number;Technology;Module;DOP Description"
                                      "\r\nS1;M;T;M;D\r\n");
    Open();
    DataMan->SetBusyTimeout(std::chrono::milliseconds(20));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE Stock SET SerialNo='held' WHERE ID=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    // A record that cannot be read is not called missing: the store's reason follows. The
    // refused Add opens again and is cancelled, so the list is not read after it.
    const QString locked = "\ndatabase is locked";
    const struct {
        const char* Action;
        QStringList Messages;
    } commands[] = {
        {"act_Edit", {"Error 101 - Record not read - Aborting" + locked}},
        {"act_Delete", {"Error 103 - Record not read - Aborting" + locked}},
        {"act_ToggleActive", {"Error 105 - Record not read - Aborting" + locked}},
        {"act_Add",
         {"Error loading category 1 lookup" + locked, "Error loading category 2 lookup" + locked,
          "Error 100 - Record not added - Aborting" + locked}},
        {"act_ImportCSV",
         {"Cannot import \"" + QString::fromStdString(Dir.File("in.csv")) +
          "\" into \"stock.db\": database is locked"}},
        {"act_Refresh", {"The stock list cannot be read: database is locked"}},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Action);
        Runner.Messages.clear();
        Runner.ModalAnswers.clear();
        AnswerOk("new");
        Runner.AnswerAndClick([](QDialog&) {}, "sbtn_Cancel");
        Runner.OpenFileNames = {QString::fromStdString(Dir.File("in.csv"))};
        Grid()->selectRow(0);
        Action(command.Action)->trigger();
        EXPECT_EQ(Runner.Messages, command.Messages);
    }
    EXPECT_EQ(Grid()->model()->rowCount(), 0) << "a list that cannot be read is not shown";
    EXPECT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Runner.Messages.clear();
    Action("act_Refresh")->trigger();
    EXPECT_TRUE(Runner.Messages.isEmpty());
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"A", "B"}));
    SqliteProbe probe(DbPath());
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
}

// Leaves a hot journal beside the store: a process changes every record, inside a transaction
// whose pages spill into the file, and ends without committing or rolling back.
void LeaveHotJournal(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        sqlite3* connection = nullptr;
        sqlite3_open(path.c_str(), &connection);
        sqlite3_exec(connection,
                     "PRAGMA cache_size=1; BEGIN; UPDATE Stock SET SerialNo='half', "
                     "Notes=printf('%.300c', 'x');",
                     nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// A store with a hot journal in a folder the program may not write: the journal cannot be
// rolled back and removed, so the program says it cannot open the store and ends, and no half
// change ever shows. Once the folder may be written the store opens with every record as it
// was committed.
TEST_F(WindowDamagedStoreTest, AHotJournalInAReadOnlyFolderStopsTheStartAndLosesNothing) {
    SeedPages();
    LeaveHotJournal(DbPath());
    ASSERT_TRUE(std::filesystem::exists(DbPath() + "-journal"));
    ASSERT_NE(ReadTextFile(DbPath()).find("half"), std::string::npos)
        << "the half change reached the file, so only the journal can undo it";
    chmod(DbPath().c_str(), 0666);
    chmod((DbPath() + "-journal").c_str(), 0666);
    chmod(Dir.Path().c_str(), 0555);
    EXPECT_EQ(RunUnprivileged([] {
                  ScriptedDialogRunner runner;
                  CloseTheWindowWhenShown();
                  const int exit = RunStockProgram(runner);
                  const bool told = runner.Messages.size() == 1 &&
                                    runner.Messages[0].startsWith("Cannot open the store "
                                                                  "\"stock.db\"");
                  if (!told) {
                      std::cerr << "child: " << runner.Messages.join(" | ").toStdString() << "\n";
                  }
                  return exit == 1 && told ? 0 : 1;
              }),
              0);
    chmod(Dir.Path().c_str(), 0700);

    Open();
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
    ASSERT_EQ(Grid()->model()->rowCount(), 200);
    EXPECT_EQ(Window->GetNodeRecord(0)->SerialNo(), "SN1");
    EXPECT_EQ(Window->GetNodeRecord(199)->SerialNo(), "SN200");
    Window.reset();
    SqliteProbe probe(DbPath());
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(probe.Value("SELECT count(*) FROM Stock WHERE SerialNo='half'"), "0");
    EXPECT_FALSE(std::filesystem::exists(DbPath() + "-journal"));
}

} // namespace
