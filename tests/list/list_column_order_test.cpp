/*
 * Checks how the order of the list's ten columns is kept in an INI file, and the INI reader and
 * writer beneath it. In the file a key is a column's index and its value the place it goes to,
 * while an arrangement in memory is the reverse: the column found at each place. Loading turns the
 * values into targets and moves columns one after another, starting from the declared arrangement;
 * saving changes values within one section and keeps the rest of the text. The fixture gives each
 * test its own directory, so a path has no file until the test writes one.
 */
#include "common/ini_file.h"
#include "list/column_order.h"

#include "common/layer_error.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

const ColumnArrangement IndexOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Builds the section with CR LF line ends, the form in which a save writes it, so the result
// serves both as input and as expected output.
std::string ColumnSection(const std::vector<std::string>& entries) {
    std::string text = "[ColumnOrder]\r\n";
    for (const auto& entry : entries) {
        text += entry + "\r\n";
    }
    return text;
}

class ColumnOrderTest : public ::testing::Test {
protected:
    std::string Path() const { return Dir.File("config.ini"); }

    TempDir Dir;
};

} // namespace

TEST_F(ColumnOrderTest, RestoresTheSavedOrderOntoTheDeclaredArrangement) {
    struct MarkCase {
        const char* Name;
        // No value means that no file exists, which is a different case from an empty file.
        std::optional<std::string> File;
        ColumnArrangement Expected;
    };
    // A number out of range, 42 or -1, still counts and sends column 3 to the last place; column
    // 9, with the same target, is moved after it and ends up behind it. Text that is no integer,
    // or one beyond 32 bits, is ignored and the column keeps its own index as target. The binary
    // case passes its length because the text starts with a zero byte, where a plain string would
    // end.
    const MarkCase cases[] = {
        {"no file gives index order", std::nullopt, IndexOrder},
        {"an empty file", "", IndexOrder},
        {"another section only", "[Window]\r\n3=9\r\n", IndexOrder},
        {"key 3 set to 42", ColumnSection({"3=42"}), {0, 1, 2, 4, 5, 6, 7, 8, 3, 9}},
        {"key 3 set to -1", ColumnSection({"3=-1"}), {0, 1, 2, 4, 5, 6, 7, 8, 3, 9}},
        {"a value that is not an integer", ColumnSection({"3=abc", "9=1.5"}), IndexOrder},
        {"a value beyond 32 bits", ColumnSection({"3=99999999999"}), IndexOrder},
        {"Quantity first",
         ColumnSection({"0=1", "1=2", "2=3", "3=4", "4=5", "5=6", "6=7", "7=8", "8=9", "9=0"}),
         {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Only Quantity moves to the front; placing 1..8 after it then pushes ID to the end.
        {"names match in any case, blanks around the value",
         "[columnorder]\n 9 = 0 \n",
         {9, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
        {"binary bytes", std::string("\0\xFF[\x01=\n\x89PNG\r\n\x1A", 12), IndexOrder},
        {"lines ending in a lone CR",
         "[Other]\r3=9\r[ColumnOrder]\r0=1\r1=2\r2=3\r3=4\r4=5\r5=6\r6=7\r7=8\r8=9\r9=0\r",
         {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"lone CRs and LFs mixed", "[ColumnOrder]\n\r9=0\r\n\r", {9, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        // Clears what the case before left behind; removing a file that does not exist is no
        // error.
        std::filesystem::remove(Path());
        if (test.File) {
            WriteTextFile(Path(), *test.File);
        }
        EXPECT_EQ(LoadColumnOrder(Path(), DeclaredColumnArrangement()), test.Expected);
    }
}

TEST_F(ColumnOrderTest, MovesInTargetOrderAsAHeaderMovesSections) {
    // Columns 2 and 5 both target position 1: 2 goes there first, then 5 pushes it right;
    // 1 and 9 both target the last place, and 9 comes last.
    const std::array<int, 10> targets = {0, 9, 1, 3, 4, 1, 6, 7, 8, 9};
    // Moves run by rising target, and equal targets by rising column. After 2 and 5 the order
    // starts 0, 5, 2, 1; moving 3 and 4 to their places pushes 1 on to place 5. At the end 1 goes
    // to place 9, and 9 follows it there, which leaves 1 at place 8.
    EXPECT_EQ(ArrangeColumns(IndexOrder, targets),
              (ColumnArrangement{0, 5, 2, 3, 4, 6, 7, 8, 1, 9}));
}

TEST_F(ColumnOrderTest, AnyArrangementSurvivesASaveAndALoad) {
    // The fixed seed makes a failing round repeat on the next run. From the second round on, a
    // save meets the ten keys of the round before and must replace them.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        ColumnArrangement arrangement = IndexOrder;
        std::shuffle(arrangement.begin(), arrangement.end(), random);
        SaveColumnOrder(Path(), arrangement);
        ASSERT_EQ(LoadColumnOrder(Path(), DeclaredColumnArrangement()), arrangement);
    }
}

TEST_F(ColumnOrderTest, AFirstSaveWritesTheSectionWithTenKeys) {
    SaveColumnOrder(Path(), IndexOrder);
    EXPECT_EQ(ReadTextFile(Path()), ColumnSection({"0=0", "1=1", "2=2", "3=3", "4=4", "5=5", "6=6",
                                                   "7=7", "8=8", "9=9"}));
}

TEST_F(ColumnOrderTest, SavingKeepsEverythingButTheSectionsValues) {
    const std::string before = "; settings of Stock\r\n"
                               "[Window]\r\n"
                               "Width = 800\r\n"
                               "\r\n"
                               "[ColumnOrder]\r\n"
                               "; kept as it is\r\n"
                               "9=0\r\n"
                               "0 = 5\r\n"
                               "Extra=x\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "a=b\r\n";
    WriteTextFile(Path(), before);
    // Column 9 stays at place 0, and column 0 goes to place 1, so its line is rewritten where it
    // stands and loses its blanks. Keys 1 to 8 are missing and are added after the section's last
    // entry, ahead of the blank line that parts it from the next section.
    SaveColumnOrder(Path(), {9, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(ReadTextFile(Path()), "; settings of Stock\r\n"
                                    "[Window]\r\n"
                                    "Width = 800\r\n"
                                    "\r\n"
                                    "[ColumnOrder]\r\n"
                                    "; kept as it is\r\n"
                                    "9=0\r\n"
                                    "0=1\r\n"
                                    "Extra=x\r\n"
                                    "1=2\r\n2=3\r\n3=4\r\n4=5\r\n5=6\r\n6=7\r\n7=8\r\n8=9\r\n"
                                    "\r\n"
                                    "[Other]\r\n"
                                    "a=b\r\n");
}

TEST_F(ColumnOrderTest, AnUnreadableOrHugeFileIsALayerErrorAndStaysAsItWas) {
    // A directory under the file's name exists but cannot be read as a file, unlike a missing
    // file, which gives the default order.
    std::filesystem::create_directory(Path());
    EXPECT_THROW(LoadColumnOrder(Path(), DeclaredColumnArrangement()), LayerError);
    EXPECT_THROW(SaveColumnOrder(Path(), IndexOrder), LayerError);
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    // The directory has to go before a file can be written under the same name.
    std::filesystem::remove(Path());

    // The section at the start is valid, so it is the size alone that makes the load fail. A
    // refused save must not cut the file short, which the size check below shows.
    const std::string huge = ColumnSection({"9=0"}) + std::string(8 * 1024 * 1024, 'x');
    WriteTextFile(Path(), huge);
    EXPECT_THROW(LoadColumnOrder(Path(), DeclaredColumnArrangement()), LayerError);
    EXPECT_THROW(SaveColumnOrder(Path(), IndexOrder), LayerError);
    EXPECT_EQ(std::filesystem::file_size(Path()), huge.size());
}

TEST(IniFile, ReadsAndWritesWithinTheFirstMatchingSection) {
    // The byte order mark must not hide the first section's name, and it is kept in the text. The
    // last line has no line end and gets one when written.
    IniFile file = IniFile::Parse("\xEF\xBB\xBF[A]\nkey=1\n[B]\nkey = two words \nnext=3");
    EXPECT_EQ(file.ReadString("a", "KEY"), "1");
    EXPECT_EQ(file.ReadString("B", "key"), "two words");
    EXPECT_EQ(file.ReadString("A", "next"), std::nullopt) << "keys end at the next section";
    EXPECT_EQ(file.ReadString("C", "key"), std::nullopt);
    // A new key goes to the end of its section, before [B]; a section not yet there is added at
    // the end of the text. Lines not written to keep their blanks, though ReadString trims them
    // from the value.
    file.WriteString("A", "new", "4");
    file.WriteString("C", "key", "5");
    EXPECT_EQ(file.Text(),
              "\xEF\xBB\xBF[A]\r\nkey=1\r\nnew=4\r\n[B]\r\nkey = two words \r\nnext=3\r\n"
              "[C]\r\nkey=5\r\n");
}

TEST(IniFile, ReadsLinesEndingInALoneCrAsCrLfAndWritesThemWithCrLf) {
    // CR LF counts as one line end, while CR CR and LF CR count as two each and so leave a blank
    // line, which is kept in the output.
    IniFile file = IniFile::Parse("[A]\rkey=1\r\r[B]\r\nkey=2\n\rlast=3");
    EXPECT_EQ(file.ReadString("A", "key"), "1");
    EXPECT_EQ(file.ReadString("B", "key"), "2");
    EXPECT_EQ(file.ReadString("B", "last"), "3");
    file.WriteString("A", "key", "4");
    EXPECT_EQ(file.Text(), "[A]\r\nkey=4\r\n\r\n[B]\r\nkey=2\r\n\r\nlast=3\r\n");
}
