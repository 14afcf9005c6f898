// stock-cli on a store on the server: chosen by --server or by config.ini's [Store] like the
// window, importing in one transaction with refused rows told apart, and never taking a
// password on the command line.

#include "cli_process.h"
#include "support/pg_probe.h"
#include "support/server_database.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::string kHeader = "Serial Number;Mat Number;Technology;Module;DOP Description\r\n";

class CliServerTest : public ::testing::Test {
protected:
    int Run(const std::vector<std::string>& words) {
        CliProcess cli(words, ErrorPath, OutputPath);
        return cli.Wait();
    }
    std::vector<std::string> ServerSerials() {
        return PgProbe(Server).Column("SELECT SerialNo FROM Stock ORDER BY ID");
    }

    TempDir Dir;
    WorkingDirectory Inside{Dir.Path()};
    std::string Server = NewServerDatabase();
    std::string CsvPath = Dir.File("in.csv");
    std::string ErrorPath = Dir.File("stderr.txt");
    std::string OutputPath = Dir.File("stdout.txt");
};

TEST_F(CliServerTest, ImportKeepsAllButTheRefusedRowsAndListShowsThem) {
    WriteTextFile(CsvPath, kHeader + "S1;M;T;X;D\r\n");
    ASSERT_EQ(Run({"--server", Server, "import", CsvPath}), 0) << ReadTextFile(ErrorPath);
    PgProbe(Server).Exec(
        "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.SerialNo LIKE 'bad%' THEN RAISE EXCEPTION 'no'; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER refuse BEFORE INSERT ON Stock FOR EACH ROW EXECUTE FUNCTION refuse()");
    WriteTextFile(CsvPath, kHeader + "S2;M;T;X;D\r\nbad1;M;T;X;D\r\nS3;M;T;X;D\r\n");
    EXPECT_EQ(Run({"--server", Server, "import", CsvPath}), 1);
    EXPECT_EQ(ReadTextFile(ErrorPath),
              "stock-cli: Error 200 - Record not added\nstock-cli: Row 3 of \"" + CsvPath +
                  "\": no\nstock-cli: 1 of 3 rows were refused; the other 2 are stored\n");
    EXPECT_EQ(ServerSerials(), (std::vector<std::string>{"S1", "S2", "S3"}));

    ASSERT_EQ(Run({"--server", Server, "list", "--filter", "S"}), 0) << ReadTextFile(ErrorPath);
    const std::string listed = ReadTextFile(OutputPath);
    EXPECT_LT(listed.find("S1"), listed.find("S2"));
    EXPECT_LT(listed.find("S2"), listed.find("S3"));
    EXPECT_EQ(listed.find("bad1"), std::string::npos);
}

// Each refused row is tried alone once, after the batch it broke, and named with its own
// reason; a sequence the server never rolls back counts the tries.
TEST_F(CliServerTest, EachRefusedRowIsTriedAloneOnceAndNamedWithItsOwnReason) {
    WriteTextFile(CsvPath, kHeader + "S1;M;T;X;D\r\n");
    ASSERT_EQ(Run({"--server", Server, "import", CsvPath}), 0) << ReadTextFile(ErrorPath);
    PgProbe(Server).Exec(
        "CREATE SEQUENCE tries; "
        "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.SerialNo LIKE 'bad%' THEN PERFORM nextval('tries'); "
        "RAISE EXCEPTION 'refused %', NEW.MaterialNo; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER refuse BEFORE INSERT ON Stock FOR EACH ROW EXECUTE FUNCTION refuse()");
    WriteTextFile(CsvPath, kHeader + "S2;M;T;X;D\r\nbad1;M1;T;X;D\r\nS3;M;T;X;D\r\n" +
                               "bad2;M2;T;X;D\r\nS4;M;T;X;D\r\n");
    EXPECT_EQ(Run({"--server", Server, "import", CsvPath}), 1);
    const std::string row = "stock-cli: Error 200 - Record not added\nstock-cli: Row ";
    EXPECT_EQ(ReadTextFile(ErrorPath),
              row + "3 of \"" + CsvPath + "\": refused M1\n" + row + "5 of \"" + CsvPath +
                  "\": refused M2\nstock-cli: 2 of 5 rows were refused; the other 3 are stored\n");
    EXPECT_EQ(ServerSerials(), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    // The batch's COPY stopped at the first; then each went alone.
    EXPECT_EQ(PgProbe(Server).Value("SELECT last_value FROM tries"), "3");
}

// Bytes the file store keeps but the server cannot hold as text: each such row is named with
// the server's reason, and the rows around it are stored.
TEST_F(CliServerTest, ARowTheServerCannotHoldIsNamedWithItsReason) {
    const char nulRow[] = "nul\0byte;M;T;X;D\r\n";
    WriteTextFile(CsvPath, kHeader + "S1;M;T;X;D\r\nbad\xff;M;T;X;D\r\nS2;M;T;X;D\r\n" +
                               std::string(nulRow, sizeof nulRow - 1) + "S3;M;T;X;D\r\n");
    EXPECT_EQ(Run({"--server", Server, "import", CsvPath}), 1);
    const std::string row = "stock-cli: Error 200 - Record not added\nstock-cli: Row ";
    const std::string reason = " of \"" + CsvPath + "\": the server cannot store this text: ";
    EXPECT_EQ(ReadTextFile(ErrorPath),
              row + "3" + reason + "invalid byte sequence for encoding \"UTF8\": 0xff\n" + row +
                  "5" + reason + "invalid byte sequence for encoding \"UTF8\": 0x00\n" +
                  "stock-cli: 2 of 5 rows were refused; the other 3 are stored\n");
    EXPECT_EQ(ServerSerials(), (std::vector<std::string>{"S1", "S2", "S3"}));
}

TEST_F(CliServerTest, WithoutAnOptionTheStoreIsTheOneConfigIniNames) {
    WriteTextFile(CsvPath, kHeader + "on the server;M;T;X;D\r\n");
    WriteTextFile(Dir.File("config.ini"), "[ColumnOrder]\r\n0=3\r\n[Store]\r\nServer=" + Server +
                                              "\r\n[Other]\r\nKey=kept\r\n");
    const std::string config = ReadTextFile(Dir.File("config.ini"));
    ASSERT_EQ(Run({"import", CsvPath}), 0) << ReadTextFile(ErrorPath);
    EXPECT_EQ(ServerSerials(), std::vector<std::string>{"on the server"});
    EXPECT_FALSE(std::filesystem::exists(Dir.File("stock.db")));

    // --db names the file whatever config.ini says.
    WriteTextFile(CsvPath, kHeader + "in the file;M;T;X;D\r\n");
    ASSERT_EQ(Run({"--db", Dir.File("stock.db"), "import", CsvPath}), 0);
    ASSERT_EQ(Run({"--db", Dir.File("stock.db"), "list"}), 0);
    EXPECT_NE(ReadTextFile(OutputPath).find("in the file"), std::string::npos);
    EXPECT_EQ(ReadTextFile(OutputPath).find("on the server"), std::string::npos);
    EXPECT_EQ(ServerSerials(), std::vector<std::string>{"on the server"});
    EXPECT_EQ(ReadTextFile(Dir.File("config.ini")), config) << "config.ini was written";

    EXPECT_EQ(Run({"--db", "a.db", "--server", Server, "list"}), 2);
    EXPECT_EQ(Run({"--server", "", "list"}), 2);
}

TEST_F(CliServerTest, APasswordOnTheCommandLineIsRefusedAndNotRepeated) {
    for (const std::string& server :
         {Server + " password=s3cret", std::string("postgresql://anna:s3cret@localhost/stock")}) {
        SCOPED_TRACE(server);
        EXPECT_EQ(Run({"--server", server, "list"}), 1);
        const std::string errors = ReadTextFile(ErrorPath);
        EXPECT_NE(errors.find("~/.pgpass"), std::string::npos) << errors;
        EXPECT_NE(errors.find("pg_service.conf"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("s3cret"), std::string::npos) << errors;
    }
}

} // namespace

namespace {

// Strings libpq cannot parse, each holding the password QZXJ79 (or a piece of it); libpq's own
// reason would repeat the first three.
const std::string kMalformedWithPassword[] = {
    "postgresql://clerk:QZ%zzXJ7@/db",
    "postgresql://clerk:QZXJ79@[::1/db",
    "postgresql://clerk:QZXJ9%4@db/stock",
    "host=db user=clerk password='QZXJ79",
};
// Every character the passwords above are made of; none of them is in the program's message.
constexpr const char* kPasswordCharacters = "QZXJ79%z";

} // namespace

TEST_F(CliServerTest, AStringThatDoesNotParseIsNamedByItsPlaceAndNoneOfItIsWritten) {
    for (const std::string& server : kMalformedWithPassword) {
        SCOPED_TRACE(server);
        for (const bool fromConfig : {false, true}) {
            WriteTextFile(Dir.File("config.ini"), "[Store]\r\nServer=" + server + "\r\n");
            EXPECT_EQ(Run(fromConfig ? std::vector<std::string>{"list"}
                                     : std::vector<std::string>{"--server", server, "list"}),
                      1);
            const std::string written = ReadTextFile(ErrorPath) + ReadTextFile(OutputPath);
            EXPECT_EQ(written, std::string("stock-cli: Cannot open the store on the server: the "
                                           "server setting is not a valid connection string (") +
                                   (fromConfig ? "config.ini [Store] Server=" : "--server") +
                                   ")\n");
            EXPECT_EQ(written.find_first_of(kPasswordCharacters), std::string::npos) << written;
        }
    }
}

TEST_F(CliServerTest, WaitZeroGivesUpAtOnceOnATableLockedElsewhere) {
    ASSERT_EQ(Run({"--server", Server, "list"}), 0) << ReadTextFile(ErrorPath);
    PgProbe holder(Server);
    holder.Exec("BEGIN; LOCK TABLE Stock IN ACCESS EXCLUSIVE MODE");
    EXPECT_EQ(Run({"--wait", "0", "--server", Server, "list"}), 1);
    EXPECT_NE(ReadTextFile(ErrorPath).find("lock timeout"), std::string::npos)
        << ReadTextFile(ErrorPath);
    holder.Exec("ROLLBACK");
    EXPECT_EQ(Run({"--wait", "0", "--server", Server, "list"}), 0) << ReadTextFile(ErrorPath);
}
