// The window while its server is away: a failed Refresh keeps the list and says since when,
// the next load that succeeds brings the plain status back, a window started while the server
// is away offers Retry and Quit, and the wait cursor shows only while the store waits.

#include "mainwindow/key_typing.h"
#include "mainwindow/run_program.h"
#include "mainwindow/wait_cursor.h"
#include "mainwindow/window_fixture.h"
#include "store/server/server_store.h"
#include "store/uData.h"
#include "support/postgres_server.h"
#include "support/server_database.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <optional>

namespace {

// Starts the shared server again when the outage ends, also when an assertion ends it early,
// so the cases after it find it running.
struct ServerOutage {
    ServerOutage() { SharedTestServer().Stop(); }
    ~ServerOutage() { SharedTestServer().Start(); }
    ServerOutage(const ServerOutage&) = delete;
    ServerOutage& operator=(const ServerOutage&) = delete;
};

class WindowServerOutageTest : public WindowTest {
protected:
    WindowServerOutageTest() {
        WriteTextFile(Dir.File("config.ini"), "[Store]\r\nServer=" + Server + "\r\n");
        TDataMan other(std::make_unique<ServerStockStore>(Server));
        for (const char* serial : {"first", "second"}) {
            TOrmStock record;
            record.SetSerialNo(serial);
            record.IsActive = true;
            EXPECT_NE(other.AddRecord(record), 0) << other.LastError();
        }
    }

    std::string Server = NewServerDatabase();
    const std::vector<std::string> Both = {"first", "second"};
};

bool HasWaitCursor() {
    return QGuiApplication::overrideCursor() != nullptr &&
           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

TEST_F(WindowServerOutageTest, AFailedRefreshKeepsTheListAndSaysSinceWhenTheServerIsAway) {
    Open();
    ASSERT_EQ(ShownSerials(), Both);
    const QRegularExpression away(QStringLiteral(
        "^Record Count = 2 - the server is not reachable since \\d\\d:\\d\\d; the list is the "
        "one read before, and changes wait until the server is back$"));
    QString since;
    {
        const ServerOutage outage;
        Action("act_Refresh")->trigger();
        EXPECT_EQ(ShownSerials(), Both);
        EXPECT_TRUE(away.match(StatusText()).hasMatch()) << StatusText().toStdString();
        ASSERT_EQ(Runner.Messages.size(), 1);
        EXPECT_TRUE(Runner.Messages[0].startsWith("The stock list cannot be read: "));
        since = StatusText();

        // Another failed load and a filter keystroke keep the first failure's time.
        Action("act_ShowInactive")->trigger();
        Filter()->setText(QStringLiteral("sec"));
        EXPECT_EQ(ShownSerials(), std::vector<std::string>{"second"});
        Filter()->setText(QString());
        EXPECT_EQ(StatusText(), since);
        // A scan finds its item in the list kept, and the status still says it is old.
        Grid()->setFocus();
        TypeKeys("second", kScannerPace);
        EXPECT_EQ(ReportText(), "Scanned second: ID 2");
        EXPECT_EQ(StatusText(), since);
        EXPECT_FALSE(HasWaitCursor());
    }
    Action("act_Refresh")->trigger();
    EXPECT_EQ(ShownSerials(), Both);
    EXPECT_EQ(StatusText(), QStringLiteral("Record Count = 2"));
    EXPECT_EQ(Runner.Messages.size(), 2) << Runner.Messages.join(" | ").toStdString();
}

TEST_F(WindowServerOutageTest, AWindowStartedWhileTheServerIsAwayOffersRetryUntilItIsBack) {
    std::optional<ServerOutage> outage(std::in_place);
    const auto retry = [this, &outage](bool serverBack) {
        Runner.ModalAnswers.push_back([serverBack, &outage](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(
                box->text().startsWith(QStringLiteral("Cannot open the store on the server")))
                << box->text().toStdString();
            EXPECT_EQ(box->text().indexOf('\n'), box->text().indexOf(QStringLiteral("\n\n")))
                << "libpq's reason stands on one line";
            EXPECT_TRUE(box->text().endsWith(
                QStringLiteral("The server is not reachable. Retry once it is back, or Quit.")));
            EXPECT_FALSE(HasWaitCursor()) << "no wait cursor over the question";
            if (serverBack) {
                outage.reset();
            }
            ClickButton(dialog, "btn_Retry");
        });
    };
    retry(false);
    retry(true);
    Window = StartStockWindow(Runner);
    ASSERT_TRUE(Window);
    EXPECT_EQ(Runner.ModalTitles.size(), 2);
    EXPECT_TRUE(Runner.Messages.isEmpty()) << Runner.Messages.join(" | ").toStdString();
    EXPECT_EQ(ShownSerials(), Both);
}

TEST_F(WindowServerOutageTest, QuitEndsAWindowStartedWhileTheServerIsAway) {
    const ServerOutage outage;
    Runner.AnswerAndClick([](QDialog&) {}, "btn_Quit");
    EXPECT_FALSE(StartStockWindow(Runner));
    EXPECT_EQ(Runner.ModalTitles.size(), 1);
    EXPECT_TRUE(Runner.Messages.isEmpty());
}

TEST(WindowWaitCursor, ShowsWhileTheStoreWaitsAndGoesWithIt) {
    {
        const WaitCursor cursor;
        EXPECT_FALSE(HasWaitCursor());
        {
            const StoreWait outer;
            EXPECT_TRUE(HasWaitCursor());
            {
                const StoreWait inner;
                EXPECT_TRUE(HasWaitCursor());
            }
            EXPECT_TRUE(HasWaitCursor()) << "the inner wait ends inside the outer";
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    const StoreWait uninstalled;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WindowWaitCursor, EveryCallOfTheServerStoreIsAWait) {
    struct Counting : StoreWaitIndicator {
        void WaitBegins() override { ++Begun; }
        void WaitEnds() override { ++Ended; }
        int Begun = 0;
        int Ended = 0;
    } counting;
    SetStoreWaitIndicator(&counting);
    {
        TDataMan store(std::make_unique<ServerStockStore>(NewServerDatabase()));
        const int opening = counting.Begun;
        EXPECT_GE(opening, 3) << "the connection, its settings and the look at the table";
        EXPECT_TRUE(store.RetrieveRecords());
        EXPECT_GT(counting.Begun, opening);
    }
    SetStoreWaitIndicator(nullptr);
    EXPECT_EQ(counting.Begun, counting.Ended);
}

} // namespace

namespace {

TEST_F(WindowTest, AServerSettingThatDoesNotParseIsNamedAndNoneOfItIsShown) {
    // The password QZXJ79 stands in a URI whose IPv6 host has no closing bracket; libpq's own
    // reason would repeat the whole string.
    WriteTextFile(Dir.File("config.ini"),
                  "[Store]\r\nServer=postgresql://clerk:QZXJ79@[::1/db\r\n");
    EXPECT_FALSE(StartStockWindow(Runner));
    ASSERT_EQ(Runner.Messages.size(), 1);
    const QString expected = QStringLiteral(
        "Cannot open the store on the server: the server setting is not a valid connection "
        "string (config.ini [Store] Server=)\n\nFolder: ");
    EXPECT_TRUE(Runner.Messages[0].startsWith(expected)) << Runner.Messages[0].toStdString();
    // Beyond the store's text the message names only the working folder.
    const QString ownText = Runner.Messages[0].left(expected.size());
    for (const QChar c : QStringLiteral("QZXJ79")) {
        EXPECT_FALSE(ownText.contains(c)) << ownText.toStdString();
    }
}

} // namespace
