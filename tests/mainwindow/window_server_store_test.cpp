// The window on a store that config.ini names on the server: the list comes from the server,
// the status bar names it beside the record count, what another copy adds shows on Refresh,
// and config.ini keeps [Store] as it was written.

#include "mainwindow/key_typing.h"
#include "mainwindow/stock_taking_window.h"
#include "mainwindow/window_fixture.h"
#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/postgres_server.h"
#include "support/server_database.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <filesystem>

namespace {

class WindowServerStoreTest : public WindowTest {
protected:
    WindowServerStoreTest() {
        WriteTextFile(Dir.File("config.ini"), Config);
        Other = std::make_unique<TDataMan>(std::make_unique<ServerStockStore>(Server));
    }

    void Add(const std::string& serial, bool active = true) {
        TOrmStock record;
        record.SetSerialNo(serial);
        record.IsActive = active;
        ASSERT_NE(Other->AddRecord(record), 0) << Other->LastError();
    }

    QLabel* StoreField() const {
        return Find<QStatusBar>("StatBar")->findChild<QLabel*>("StatBar_Store");
    }

    std::string Server = NewServerDatabase();
    std::string Config =
        "[Other]\r\nKey=kept\r\n\r\n[Store]\r\nServer = " + Server + "\r\n; a comment\r\n";
    // Another copy of the program on the same store.
    std::unique_ptr<TDataMan> Other;
};

TEST_F(WindowServerStoreTest, TheListComesFromTheServerWhichTheStatusBarNames) {
    Add("on the server");
    Open();
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"on the server"});
    EXPECT_FALSE(std::filesystem::exists(Dir.File("stock.db")));

    QLabel* field = StoreField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), Other->FileName());
    EXPECT_TRUE(field->text().startsWith("stock_")) << field->text().toStdString();
    EXPECT_TRUE(field->text().contains(" on /")) << field->text().toStdString();
    EXPECT_FALSE(StatusText().contains(field->text())) << "the count text stays as it is";
    // Right of the record count.
    EXPECT_GT(field->mapTo(Window.get(), QPoint()).x(),
              Find<QLabel>("StatBar_Text")->mapTo(Window.get(), QPoint()).x());
}

TEST_F(WindowServerStoreTest, WhatAnotherCopyAddedShowsOnRefresh) {
    Add("first");
    Open();
    const QString before = StatusText();
    Add("added by the other copy");
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"first"});
    Action("act_Refresh")->trigger();
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"first", "added by the other copy"}));
    EXPECT_NE(StatusText(), before);
}

// Two copies on one item: a command that meets the other's change says so, and the list then
// shows that change; the edit dialog opens again on it.
TEST_F(WindowServerStoreTest, ACommandThatMeetsAnotherCopysChangeShowsThatChange) {
    Add("item");
    Open();
    const auto changeNotes = [this](const char* notes) {
        TOrmStock changed = Other->RetrieveRecords()->front();
        changed.SetNotes(notes);
        ASSERT_TRUE(Other->UpdateRecord(changed, {"Notes"})) << Other->LastError();
    };
    Runner.ModalAnswers.push_back([&](QDialog& dialog) {
        changeNotes("changed while the dialog was open");
        FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("mine");
        ClickButton(dialog, "sbtn_Ok");
    });
    Runner.AnswerAndClick(
        [this](QDialog&) {
            EXPECT_EQ(Window->GetNodeRecord(0)->Notes(), "changed while the dialog was open");
        },
        "sbtn_Cancel");
    ClickRows({0});
    Action("act_Edit")->trigger();
    EXPECT_TRUE(Runner.ModalAnswers.empty());

    // The list shows the item as it was before the other copy changed it again: the flag is
    // not switched on what the list no longer shows, and the list then shows the change.
    changeNotes("changed while the list showed it");
    Runner.Messages.clear();
    ClickRows({0});
    Action("act_ToggleActive")->trigger();
    // The server names who changed it and when.
    ASSERT_EQ(Runner.Messages.size(), 1);
    EXPECT_TRUE(Runner.Messages[0].startsWith(
        "Error 106 - Record not updated - Aborting\n"
        "The item was changed by someone else since it was opened (changed by "))
        << Runner.Messages[0].toStdString();
    EXPECT_EQ(Window->GetNodeRecord(0)->Notes(), "changed while the list showed it");
    EXPECT_TRUE(Other->RetrieveRecords()->front().IsActive);
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"item"});
}

TEST_F(WindowServerStoreTest, ScansFindItemsOnTheServerAndCountThemBesideTheWindow) {
    Add("sn-1");
    Add("SN-2", false);
    Open();
    Grid()->setFocus();
    TypeKeys("SN-1", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-1: ID 1");
    TypeKeys("SN-2", kScannerPace);
    EXPECT_EQ(ReportText(), "Scanned SN-2: ID 2 (inactive)");

    Action("act_StockTaking")->trigger();
    auto* count = Window->findChild<StockTakingWindow*>("StockTaking");
    ASSERT_NE(count, nullptr);
    QApplication::setActiveWindow(count);
    ASSERT_TRUE(QTest::qWaitForWindowActive(count));
    FindOrStop<QWidget>(*count, "edt_Scan").setFocus();
    TypeKeys("SN-1", kScannerPace);
    TypeKeys("SN-3", kScannerPace);
    EXPECT_EQ(count->Count().Found().size(), 1u);
    EXPECT_EQ(count->Count().Unknowns().size(), 1u);
    // The running count lies in the working directory, as no stock.db does.
    EXPECT_TRUE(std::filesystem::exists(Dir.File("stock-taking.txt")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("stock.db")));
}

TEST_F(WindowServerStoreTest, ClosingKeepsTheStoreSectionAsWritten) {
    Open();
    Window->close();
    Window.reset();
    const std::string saved = ReadTextFile(Dir.File("config.ini"));
    EXPECT_NE(saved.find(Config), std::string::npos) << saved;
    EXPECT_NE(saved.find("[ColumnOrder]"), std::string::npos) << saved;
}

TEST_F(WindowServerStoreTest, AServerThatWentAwayIsToldOfAndTheNextCommandReconnects) {
    Add("kept");
    Open();
    {
        // The server starts again when the outage ends, also when an assertion ends it early,
        // so the cases after this one find it running.
        struct StartAgain {
            ~StartAgain() { SharedTestServer().Start(); }
        } const startAgain;
        SharedTestServer().Stop();
        Action("act_Refresh")->trigger();
        ASSERT_EQ(Runner.Messages.size(), 1);
        EXPECT_TRUE(Runner.Messages[0].startsWith("The stock list cannot be read: "))
            << Runner.Messages[0].toStdString();
        // Each message says that the server cannot be reached, and the refused Add opens again
        // with what was typed.
        Runner.Messages.clear();
        Runner.ModalAnswers.push_back([](QDialog& dialog) {
            FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").setText("typed");
            ClickButton(dialog, "sbtn_Ok");
        });
        Runner.AnswerAndClick(
            [](QDialog& dialog) {
                EXPECT_EQ(FindOrStop<QLineEdit>(dialog, "lbledt_SerialNo").text(), "typed");
            },
            "sbtn_Cancel");
        Action("act_Add")->trigger();
        ASSERT_EQ(Runner.Messages.size(), 3) << Runner.Messages.join(" | ").toStdString();
        const char* const numbered[] = {"Error loading category 1 lookup\n",
                                        "Error loading category 2 lookup\n",
                                        "Error 100 - Record not added - Aborting\n"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(Runner.Messages[i].startsWith(numbered[i]) &&
                        Runner.Messages[i].contains("cannot reach the server"))
                << Runner.Messages[i].toStdString();
        }
        EXPECT_TRUE(Runner.ModalAnswers.empty());
    }

    // Both copies connect again with their next command, the other copy too, which saw
    // nothing of the outage.
    Runner.Messages.clear();
    Action("act_Refresh")->trigger();
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"kept"});
    Add("after the restart");
    Action("act_Refresh")->trigger();
    EXPECT_EQ(ShownSerials(), (std::vector<std::string>{"kept", "after the restart"}));
}

TEST_F(WindowTest, WithoutAStoreSectionTheWindowUsesTheFileAndNamesNoServer) {
    WriteTextFile(Dir.File("config.ini"), "[Store]\r\nOther=1\r\n");
    Seed({{"A"}});
    Open();
    EXPECT_EQ(ShownSerials(), std::vector<std::string>{"A"});
    EXPECT_EQ(Find<QStatusBar>("StatBar")->findChild<QLabel*>("StatBar_Store"), nullptr);
}

} // namespace
