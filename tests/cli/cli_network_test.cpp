// The server store over a network that fails: in a network namespace of the test's own the
// server listens on TCP at 127.0.0.1, and nftables drops its port for ten seconds in the middle
// of a list, an update and an import. Each fails within the wait with the store's message,
// leaves nothing half-written, and the next command after the drop works.

#include "cli_process.h"
#include "store/server/server_store.h"
#include "store/server/server_timeouts.h"
#include "store/uData.h"
#include "support/pg_probe.h"
#include "support/postgres_server.h"
#include "support/private_network.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kDrop = 10s;
constexpr auto kWait = 2000ms;
// Beyond the store's bound, what the kernel's timers and a busy machine may add.
constexpr auto kSlack = 2s;
constexpr int kRows = 25000;
// In the second batch of the cursor's fetches and of the import's inserts.
constexpr const char* kGateRow = "15000";

class NetworkFaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            EnterPrivateNetwork();
            Server = std::make_unique<TestPostgresServer>(true);
        } catch (const std::exception& error) {
            StartFailure = error.what();
        }
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(Server) << "no server on a private network: " << StartFailure;
        Database = "stock_net_" + std::to_string(++Databases);
        PgProbe(Server->ConnectionString("postgres")).Exec("CREATE DATABASE " + Database);
        // The table is made over the socket, which the drop leaves alone, and a gate on the
        // server holds a statement at one row until the test has made the network fail.
        { const ServerStockStore made(Server->ConnectionString(Database)); }
        Probe().Exec("CREATE TABLE gate(open boolean NOT NULL); INSERT INTO gate VALUES (false);"
                     "CREATE FUNCTION wait_at_gate() RETURNS boolean LANGUAGE plpgsql AS $$ "
                     "BEGIN WHILE NOT (SELECT open FROM gate) LOOP PERFORM pg_sleep(0.01); "
                     "END LOOP; RETURN true; END $$");
    }

    PgProbe& Probe() {
        if (!FProbe) {
            FProbe = std::make_unique<PgProbe>(Server->ConnectionString(Database));
        }
        return *FProbe;
    }
    std::string OverTcp(const std::string& user = TestPostgresServer::AdminUser) const {
        return Server->TcpConnectionString(Database, user);
    }
    std::vector<std::string> Cli(const std::string& user, std::vector<std::string> words) const {
        words.insert(words.begin(),
                     {"--server", OverTcp(user), "--wait", std::to_string(kWait.count())});
        return words;
    }

    // Waits until a statement stands at the gate, then drops the port and opens the gate, so
    // the statement's answer goes into the failed network.
    std::unique_ptr<PortDrop> DropAtTheGate() {
        for (int look = 0; look < 3000; ++look) {
            if (Probe().Value("SELECT count(*) FROM pg_stat_activity WHERE wait_event = "
                              "'PgSleep' AND application_name = 'stock'") == "1") {
                auto drop = std::make_unique<PortDrop>(Server->Port());
                Probe().Exec("UPDATE gate SET open = true");
                return drop;
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "no statement reached the gate";
        return nullptr;
    }

    // Holds the drop for its ten seconds, then takes it away; by then the server has ended
    // the session the network lost, and undone what it had begun.
    void EndAfterTenSeconds(std::unique_ptr<PortDrop>& drop) {
        std::this_thread::sleep_for(kDrop - drop->Lasted());
        drop.reset();
        EXPECT_EQ(Probe().Value("SELECT count(*) FROM pg_stat_activity WHERE "
                                "application_name = 'stock'"),
                  "0")
            << "the server still holds the lost session";
    }

    static ::testing::AssertionResult WithinTheBound(std::chrono::steady_clock::duration taken) {
        const auto bound = ServerTimeouts(kWait).Bound() + kSlack;
        ::testing::Test::RecordProperty(
            "failed_after_ms",
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()));
        if (taken <= bound) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()
               << " ms, more than " << bound.count() << " ms";
    }

    static inline std::unique_ptr<TestPostgresServer> Server;
    static inline std::string StartFailure;
    static inline int Databases = 0;
    std::string Database;
    std::unique_ptr<PgProbe> FProbe;
    TempDir Dir;
    std::string ErrorPath = Dir.File("stderr.txt");
    std::string OutputPath = Dir.File("stdout.txt");
};

TEST_F(NetworkFaultTest, AListFailsWithinTheWaitAndTheNextOneShowsEveryRow) {
    // A clerk reads through a policy that holds row 15000 at the gate, in a plan that streams
    // the rows in ID order, so the first batch has come and the second waits.
    Probe().Exec("INSERT INTO stock(SerialNo, IsActive) SELECT 'row' || n, 1 FROM "
                 "generate_series(1, " +
                 std::to_string(kRows) +
                 ") n; ANALYZE stock;"
                 "CREATE ROLE clerk LOGIN; ALTER ROLE clerk SET enable_sort = off;"
                 "GRANT SELECT ON stock, gate TO clerk;"
                 "ALTER TABLE stock ENABLE ROW LEVEL SECURITY;"
                 "CREATE POLICY gate ON stock FOR SELECT USING (ID <> " +
                 std::string(kGateRow) + " OR wait_at_gate())");
    CliProcess list(Cli("clerk", {"list"}), ErrorPath, OutputPath);
    auto drop = DropAtTheGate();
    ASSERT_TRUE(drop);
    EXPECT_EQ(list.Wait(), 1);
    EXPECT_TRUE(WithinTheBound(drop->Lasted()));
    EXPECT_TRUE(ReadTextFile(ErrorPath).starts_with(
        "stock-cli: cannot read \"" + Database +
        " on 127.0.0.1\": the connection to the server was lost"))
        << ReadTextFile(ErrorPath);
    EXPECT_EQ(ReadTextFile(OutputPath), "") << "no part of the list is written";
    EndAfterTenSeconds(drop);

    ASSERT_EQ(CliProcess(Cli("clerk", {"list"}), ErrorPath, OutputPath).Wait(), 0)
        << ReadTextFile(ErrorPath);
    EXPECT_EQ(ReadTextFile(ErrorPath), "Record Count = " + std::to_string(kRows) + "\n");
}

TEST_F(NetworkFaultTest, AnUpdateFailsWithinTheWaitChangesNothingAndGoesThroughAfter) {
    Probe().Exec("INSERT INTO stock(SerialNo, Notes, IsActive) VALUES ($1, $2, 1)",
                 {"item", "as read"});
    TDataMan store(std::make_unique<ServerStockStore>(OverTcp(), kWait));
    const TOrmStock asRead = store.RetrieveRecord(1);
    ASSERT_EQ(asRead.ID, 1) << store.LastError();
    TOrmStock changed = asRead;
    changed.SetNotes("changed");

    auto drop = std::make_unique<PortDrop>(Server->Port());
    EXPECT_FALSE(store.UpdateRecordAsRead(asRead, changed));
    EXPECT_TRUE(WithinTheBound(drop->Lasted()));
    EXPECT_TRUE(store.LastError().starts_with("the connection to the server was lost"))
        << store.LastError();
    EXPECT_TRUE(store.LastFailureIsUnreachable());
    EXPECT_FALSE(store.LastFailureIsConflict());
    EXPECT_EQ(Probe().Value("SELECT Notes FROM stock"), "as read");
    EndAfterTenSeconds(drop);

    EXPECT_TRUE(store.UpdateRecordAsRead(asRead, changed)) << store.LastError();
    EXPECT_EQ(Probe().Value("SELECT Notes FROM stock"), "changed");
}

TEST_F(NetworkFaultTest, AnImportFailsWithinTheWaitKeepsNoRowAndTheNextOneIsStored) {
    // Row 15000 of the file waits at the gate, after the first batch went in.
    Probe().Exec("CREATE FUNCTION gate_row() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF NEW.SerialNo = 'row" +
                 std::string(kGateRow) +
                 "' THEN PERFORM wait_at_gate(); END IF; RETURN NEW; END $$;"
                 "CREATE TRIGGER gate_row BEFORE INSERT ON stock FOR EACH ROW "
                 "EXECUTE FUNCTION gate_row()");
    std::string csv = "Serial Number;Mat Number;Technology;Module;DOP Description\r\n";
    for (int row = 1; row <= kRows; ++row) {
        csv += "row" + std::to_string(row) + ";M;T;X;D\r\n";
    }
    const std::string file = Dir.File("in.csv");
    WriteTextFile(file, csv);

    CliProcess import(Cli(TestPostgresServer::AdminUser, {"import", file}), ErrorPath);
    auto drop = DropAtTheGate();
    ASSERT_TRUE(drop);
    EXPECT_EQ(import.Wait(), 1);
    EXPECT_TRUE(WithinTheBound(drop->Lasted()));
    EXPECT_NE(ReadTextFile(ErrorPath).find("the connection to the server was lost"),
              std::string::npos)
        << ReadTextFile(ErrorPath);
    EndAfterTenSeconds(drop);
    EXPECT_EQ(Probe().Value("SELECT count(*) FROM stock"), "0");

    ASSERT_EQ(CliProcess(Cli(TestPostgresServer::AdminUser, {"import", file}), ErrorPath).Wait(), 0)
        << ReadTextFile(ErrorPath);
    EXPECT_EQ(Probe().Value("SELECT count(*) FROM stock"), std::to_string(kRows));
}

} // namespace
