// stock-cli import as a shell sees it: its exit status says whether every row was stored, and a
// source that is not a regular file is refused by name instead of being waited on or read
// without end.

#include "cli_process.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::string kHeader = "Serial Number;Mat Number;Technology;Module;DOP Description\r\n";

// Each test gets its own folder and store, and runs the import as a separate process on that store
// file. Cases looped over inside one test share the store.
class CliImportTest : public ::testing::Test {
protected:
    CliImportTest() {
        // Opening the store creates the file and its Stock table, which must exist before a
        // trigger can be put on it.
        TDataMan store(DbPath);
        // The trigger stands in for a store that refuses single rows: a serial number beginning
        // with "bad" fails with the message "no", which the expected error texts repeat.
        SqliteProbe(DbPath).Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN "
                                 "NEW.SerialNo LIKE 'bad%' BEGIN SELECT RAISE(ABORT,'no'); END;");
    }

    int Import(const std::string& source) {
        CliProcess import({"--db", DbPath, "import", source}, ErrorPath);
        return import.Wait();
    }

    // Ordering by ID shows the rows in the order they were stored.
    std::vector<std::string> StoredSerials() {
        return SqliteProbe(DbPath).Column("SELECT SerialNo FROM Stock ORDER BY ID");
    }

    // Dir has to be declared before the paths, because members are initialized in declaration
    // order and the paths are built from it.
    TempDir Dir;
    std::string DbPath = Dir.File("stock.db");
    std::string CsvPath = Dir.File("in.csv");
    std::string ErrorPath = Dir.File("stderr.txt");
};

TEST_F(CliImportTest, RefusedRowsMakeItFailAfterTheOthersAreStored) {
    // Each refused row is named, with the store's reason.
    const auto refused = [this](int row) {
        // Row numbers count the header as row 1, so bad1, the second data row, is reported as row
        // 3.
        return "stock-cli: Error 200 - Record not added\nstock-cli: Row " + std::to_string(row) +
               " of \"" + CsvPath + "\": no\n";
    };
    const struct {
        const char* Name;
        std::string Rows;
        int Exit;
        std::string Errors;
        std::vector<std::string> Stored;
    } cases[] = {
        {"every row stored", "S1;M;T;X;D\r\nS2;M;T;X;D\r\n", 0, "", {"S1", "S2"}},
        {"one row of three refused",
         "S3;M;T;X;D\r\nbad1;M;T;X;D\r\nS4;M;T;X;D\r\n",
         1,
         refused(3) + "stock-cli: 1 of 3 rows were refused; the other 2 are stored\n",
         {"S1", "S2", "S3", "S4"}},
        {"every row refused",
         "bad2;M;T;X;D\r\nbad3;M;T;X;D\r\n",
         1,
         refused(2) + refused(3) + "stock-cli: 2 of 2 rows were refused; the other 0 are stored\n",
         {"S1", "S2", "S3", "S4"}},
    };
    // The cases build on one another: each Stored list includes the rows of the cases before it,
    // so their order matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTextFile(CsvPath, kHeader + c.Rows);
        EXPECT_EQ(Import(CsvPath), c.Exit);
        // The whole text is compared, so the file must hold the messages of this run alone.
        EXPECT_EQ(ReadTextFile(ErrorPath), c.Errors);
        EXPECT_EQ(StoredSerials(), c.Stored);
    }
}

TEST_F(CliImportTest, ASourceThatIsNotAFileIsRefusedByName) {
    const std::string fifo = Dir.File("pipe.csv");
    // Nothing ever writes to this pipe, so an import that simply opened it for reading would wait
    // and Import() would not return. /dev/zero, in turn, never reaches an end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string Path;
        const char* Kind;
    } cases[] = {{fifo, "a named pipe"}, {"/dev/zero", "a device"}, {Dir.Path(), "a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(Import(c.Path), 1);
        EXPECT_EQ(ReadTextFile(ErrorPath), "stock-cli: Cannot import \"" + c.Path + "\": it is " +
                                               c.Kind + ", not a regular file\n");
    }
    EXPECT_TRUE(StoredSerials().empty());
}

} // namespace
