/*
 * Checks the list and find commands from their argument words to the bytes they print, and the
 * parser for the list options. Each fixture test fills a database file in its own temporary
 * directory, runs a command on that path with string streams in place of the console, and compares
 * rows, the last error line and the exit code. Records get their IDs from the order of the Add
 * calls, so the expected rows depend on that order. The ListOptions tests call the parser directly
 * and need no database.
 */
#include "cli/cli_commands.h"
#include "cli/list_options.h"

#include "list_test_records.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

class ListCommandTest : public ::testing::Test {
protected:
    // A zero from AddRecord means failure. The assertion ends this helper and not the calling
    // test, which goes on with the record missing.
    void Add(const RecordFields& fields) {
        // The store lives only for this call, so it is closed again before a command is given the
        // same path.
        TDataMan store(DbPath());
        TOrmStock record = MakeStock(fields);
        ASSERT_NE(store.AddRecord(record), 0) << store.LastError();
    }

    // Both streams are emptied first, so what a test reads afterwards comes from the latest run
    // alone. A usage error leaves here as an exception, not as an exit code.
    int Run(std::vector<std::string> args) {
        Out.str({});
        Err.str({});
        return RunListCommand(CliContext{{DbPath(), {}, {}}, std::move(args), Out, Err});
    }

    // Drops one final line break, then takes what follows the last remaining one. With a single
    // line rfind gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    std::string LastErrLine() const {
        std::string text = Err.str();
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text.substr(text.rfind('\n') + 1);
    }

    std::string DbPath() const { return Dir.File("stock.db"); }

    TempDir Dir;
    std::ostringstream Out;
    std::ostringstream Err;
};

const char* const Header = "ID\tSerial No.\tMaterial No.\tTechnology\tModule\tLocal Description\t"
                           "DOP Description\tActive\tNotes\tQuantity\n";

} // namespace

TEST_F(ListCommandTest, PrintsTheVisibleRowsAsTheGridShowsThemAfterSortAndFilter) {
    Add({.SerialNo = "B",
         .MaterialNo = "M12",
         .Technology = "T1",
         .Notes = "x\r\ny",
         .Quantity = 25000});
    Add({.SerialNo = "A", .MaterialNo = "M12", .Quantity = -1});
    Add({.SerialNo = "B", .MaterialNo = "M12", .Technology = "T2", .IsActive = false});
    Add({.SerialNo = "B", .MaterialNo = "M9", .Technology = "T3"});
    Add({.SerialNo = "C", .MaterialNo = "M12", .Technology = "T0"});

    // Column 1 ascending puts A before B before C; column 3 descending then puts T2 before T1
    // within B. The filter drops record 4, which has M9, and --inactive lets record 3 in.
    // Quantities are stored in ten-thousandths, so 25000 prints as 2.5 and -1 as -0.0001.
    ASSERT_EQ(Run({"--sort", "1,-3", "--filter", "M12", "--inactive"}), kExitOk);
    EXPECT_EQ(Out.str(), std::string(Header) + "2\tA\tM12\t\t\t\t\tY\t\t-0.0001\n"
                                               "3\tB\tM12\tT2\t\tT2: \t\tN\t\t0\n"
                                               "1\tB\tM12\tT1\t\tT1: \t\tY\tx, y\t2.5\n"
                                               "5\tC\tM12\tT0\t\tT0: \t\tY\t\t0\n");
    EXPECT_EQ(LastErrLine(), "Record Count = 4 (Filtered)");

    // The minus sign must count even before a zero: "-0" is column 0 descending, though as a
    // number it equals 0.
    ASSERT_EQ(Run({"--sort", "-0"}), kExitOk);
    EXPECT_EQ(Out.str().substr(std::string(Header).size(), 2), "5\t") << "ID descending";
    EXPECT_EQ(LastErrLine(), "Record Count = 4") << "the inactive record is left out";
}

TEST_F(ListCommandTest, EscapesTabsLineBreaksAndBackslashesSoEachRowIsOneLineOfTenCells) {
    Add({.SerialNo = "a\tb",
         .MaterialNo = "c\nd\re",
         .Technology = "C:\\x\\t",
         .Notes = "n\t1\r\nn2",
         .Quantity = 10000});
    ASSERT_EQ(Run({}), kExitOk);
    // Tab, line feed, carriage return and backslash become two-character escapes, also in the
    // description built from the technology. The CR LF in the notes is already ", " as in the
    // grid, so no escape for it appears.
    EXPECT_EQ(Out.str(),
              std::string(Header) +
                  "1\ta\\tb\tc\\nd\\re\tC:\\\\x\\\\t\t\tC:\\\\x\\\\t: \t\tY\tn\\t1, n2\t1\n");
    // Counts the raw separators that are left: nine tabs part ten cells, and one line break ends
    // the row.
    const std::string row = Out.str().substr(std::string(Header).size());
    EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1);
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 9);
}

TEST_F(ListCommandTest, ReportsAnEmptyStoreAndRefusesBadOptions) {
    EXPECT_EQ(Run({}), kExitOk);
    EXPECT_EQ(Out.str(), Header) << "the header line, and no row";
    EXPECT_EQ(LastErrLine(), "Record Count = 0");

    // Columns run from 0 to 9, so 10 is refused, as are an empty entry after a comma and a second
    // minus sign. "-3,2,3" names column 3 twice: a different direction does not make it a
    // different column.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--sort"},
                                                                  {"--sort", "10"},
                                                                  {"--sort", "1,"},
                                                                  {"--sort", "x"},
                                                                  {"--sort", "--1"},
                                                                  {"--sort", "1,1"},
                                                                  {"--sort", "-3,2,3"},
                                                                  {"--filter"},
                                                                  {"--bogus"}}) {
        EXPECT_THROW(Run(args), CliUsageError) << args.front() << " " << args.back();
    }
}

// The message has to be read here, so the exception is caught by hand. -4 clashes with 4, and the
// column is reported without its sign.
TEST(ListOptions, RefusesAColumnNamedTwiceSayingWhich) {
    std::vector<std::string> words = {"--sort", "4,-9,-4"};
    try {
        TakeListOptions(words);
        FAIL() << "a column named twice was taken";
    } catch (const CliUsageError& error) {
        EXPECT_NE(error.Message.find("column 4 is named twice"), std::string::npos)
            << error.Message;
    }
}

// The parser removes the words it takes from the vector it is given. "--tape" and "9" are unknown
// to it and stay for the caller, and the word after --filter is its value even when it looks like
// an option, so the last "--sort" is filter text.
TEST(ListOptions, TakesItsOwnWordsAndLeavesTheCommandsInOrder) {
    std::vector<std::string> words = {"out.csv", "--sort", "2,-0",     "--inactive",
                                      "--tape",  "9",      "--filter", "--sort"};
    const ListOptions options = TakeListOptions(words);
    EXPECT_EQ(words, (std::vector<std::string>{"out.csv", "--tape", "9"}));
    EXPECT_TRUE(options.ShowInactive);
    EXPECT_EQ(options.Filter, "--sort");
    ASSERT_EQ(options.Sort.size(), 2u);
    EXPECT_EQ(options.Sort[0].Column, 2);
    EXPECT_FALSE(options.Sort[0].Descending);
    EXPECT_EQ(options.Sort[1].Column, 0);
    EXPECT_TRUE(options.Sort[1].Descending);
}

TEST_F(ListCommandTest, FindPrintsTheItemsEachSerialNamesAndFailsForOneThatNamesNone) {
    Add({.SerialNo = "sn-4711", .MaterialNo = "M\t1"});
    Add({.SerialNo = "\xC3\x84-100", .IsActive = false});
    Add({.SerialNo = "SN-4711"});
    Add({.SerialNo = "SN-1"});
    const auto find = [this](std::vector<std::string> serials) {
        Out.str({});
        Err.str({});
        return RunFindCommand(CliContext{{DbPath(), {}, {}}, std::move(serials), Out, Err});
    };
    // The label's text, and the text as stored; an inactive item is found too.
    ASSERT_EQ(find({"SN-4711", "-100", "\xC3\x84-100"}), kExitOk) << Err.str();
    EXPECT_EQ(Out.str(), std::string(Header) + "1\tsn-4711\tM\\t1\t\t\t\t\tY\t\t0\n"
                                               "3\tSN-4711\t\t\t\t\t\tY\t\t0\n"
                                               "2\t\xC3\x84-100\t\t\t\t\t\tN\t\t0\n"
                                               "2\t\xC3\x84-100\t\t\t\t\t\tN\t\t0\n");
    EXPECT_EQ(Err.str(), "");

    // One missing serial makes the whole command fail, yet the row found for the other is still
    // printed.
    EXPECT_EQ(find({"SN-1", "SN-2"}), kExitFailure);
    EXPECT_EQ(Out.str(), std::string(Header) + "4\tSN-1\t\t\t\t\t\tY\t\t0\n");
    EXPECT_EQ(Err.str(), "stock-cli: no item with serial number \"SN-2\"\n");
}
