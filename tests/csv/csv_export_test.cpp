/*
 * Exports stock records into a fresh temporary folder and compares the written bytes, the result's
 * flags and the folder's contents with what each test expects. Records go in as pointers, may be
 * null, and come out in the order of the pointer list, so the tests rearrange that list rather
 * than the records. An existing target or a cancelled export is told in the result, while a file
 * that cannot be written is a LayerError. The last test has a second CSV reader decode the file,
 * so the layout is not judged only by text written out here.
 */
#include "csv/csv_export.h"

#include "common/layer_error.h"
#include "common/quantity_format.h"
#include "csv_test_data.h"
#include "recording_progress.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

const std::string kHeader =
    "Label;Serial Number;Mat Number;Technology;Module;Local Description;DOP Description;Notes;"
    "Quantity\r\n";

class CsvExport : public ::testing::Test {
protected:
    TempDir FDir;
    // Built from FDir, which must therefore stay declared above it. The file itself must not exist
    // yet, since an export refuses a target that does.
    std::string FTarget = FDir.File("out.csv");
};

TEST_F(CsvExport, WritesOnlyTheHeaderForNoRecords) {
    const auto result = ExportStockCsv({}, '.', FTarget);
    EXPECT_TRUE(result.Written);
    EXPECT_EQ(ReadTextFile(FTarget), kHeader);
}

TEST_F(CsvExport, WritesTheRecordsInTheGivenOrderWithTextsWhole) {
    const auto records = AwkwardRecords();
    auto pointers = PointersTo(records);
    // The records have the IDs 7, 3, 12. After the swap and the insert the list is 12, null, 3, 7,
    // so the rows must follow the list, not the IDs, and the null must leave no empty row.
    std::swap(pointers[0], pointers[2]);
    pointers.insert(pointers.begin() + 1, nullptr);

    ASSERT_TRUE(ExportStockCsv(pointers, ',', FTarget).Written);

    // Quantities count ten-thousandths: -123456 becomes -12,3456 and 1 becomes 0,0001. Cells with
    // a semicolon, a quote, a line break or a blank or tab at an end are quoted; the euro sign and
    // the inner blank in the first row need no quotes.
    const std::string expected =
        kHeader + "12;" + std::string(300, 's') + "end;;;Modul;: Modul;\xE2\x82\xAC 5;" +
        std::string(400, 'n') + ";-12,3456\r\n" +
        "3;\" lead\";\"a;b\";\"say \"\"x\"\"\";Grüße;\"say \"\"x\"\": Grüße\";\"trail\t\";"
        "\"lone\r\nLF and lone\r\nCR\";0,0001\r\n" +
        "7;S-1;M-1;Tech;Mod;Tech: Mod;\"first\r\nsecond\";\"line one\r\nline two\";2,5\r\n";
    EXPECT_EQ(ReadTextFile(FTarget), expected);
}

// A long list is encoded a few thousand rows at a time: the rows still come out once each and
// in the list's order, null entries skipped, wherever the pieces end.
TEST_F(CsvExport, WritesALongListInItsOrder) {
    std::vector<TOrmStock> records(3 * 4096 + 5);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].ID = static_cast<std::int64_t>(i + 1);
    }
    auto pointers = PointersTo(records);
    std::reverse(pointers.begin(), pointers.end());
    // The nulls sit on both sides of the 4096 mark, where a piece could end, so a slip in counting
    // there would lose or repeat a row.
    pointers[4095] = nullptr;
    pointers[4096] = nullptr;

    ASSERT_TRUE(ExportStockCsv(pointers, '.', FTarget).Written);

    std::string expected = kHeader;
    for (const TOrmStock* record : pointers) {
        if (record) {
            expected += std::to_string(record->ID) + ";;;;;;;;0\r\n";
        }
    }
    EXPECT_EQ(ReadTextFile(FTarget), expected);
}

TEST_F(CsvExport, WritesThePointAsDecimalSeparatorWhenGivenIt) {
    const auto records = AwkwardRecords();
    ASSERT_TRUE(ExportStockCsv({&records[0]}, '.', FTarget).Written);
    EXPECT_TRUE(ReadTextFile(FTarget).ends_with(";2.5\r\n"));
}

TEST_F(CsvExport, RefusesAnExistingFileAndLeavesIt) {
    WriteTextFile(FTarget, "keep me");
    const auto records = AwkwardRecords();

    const auto result = ExportStockCsv(PointersTo(records), '.', FTarget);

    EXPECT_FALSE(result.Written);
    // The refusal comes back as a message in the result, not as an exception.
    EXPECT_EQ(result.Message, "\"" + FTarget + "\" already exists");
    EXPECT_EQ(ReadTextFile(FTarget), "keep me");
}

TEST_F(CsvExport, ThrowsALayerErrorWhenTheFileCannotBeWritten) {
    const std::string target = FDir.File("no such folder/out.csv");
    EXPECT_THROW(ExportStockCsv({}, '.', target), LayerError);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(CsvExport, ReportsProgressAndWritesNothingWhenCancelled) {
    const std::vector<TOrmStock> records(5000);
    const auto pointers = PointersTo(records);

    RecordingProgress finishing;
    ASSERT_TRUE(ExportStockCsv(pointers, '.', FTarget, &finishing).Written);
    // 5000 rows give one report after 4096 and one at the end.
    EXPECT_EQ(finishing.Reports,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{4096, 5000}, {5000, 5000}}));

    const std::string other = FDir.File("cancelled.csv");
    RecordingProgress cancelling(1);
    const auto result = ExportStockCsv(pointers, '.', other, &cancelling);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Written);
    EXPECT_EQ(cancelling.Reports.size(), 1u);
    // The one entry is out.csv from the finished export, so the cancelled one left neither its
    // target nor a helper file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir.Path()), {}), 1);
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: 0xC3 gives the digits c and 3, while a negative char would index
    // before the table.
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Another program's CSV reader gives back the same cells: Python's csv module with ';'.
TEST_F(CsvExport, IsReadByPythonsCsvModuleAsTheSameCells) {
    const auto records = AwkwardRecords();
    ASSERT_TRUE(ExportStockCsv(PointersTo(records), ',', FTarget).Written);
    const std::string script = FDir.File("cells.py");
    // Hex cells cannot contain the comma or line end that separate them in the output, so cell
    // borders stay clear. The empty newline argument stops Python from changing the line breaks
    // inside quoted cells.
    WriteTextFile(script, "import csv, sys\n"
                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                          "    for row in csv.reader(f, delimiter=';'):\n"
                          "        print(','.join(c.encode('utf-8').hex() for c in row))\n");
    const std::string cells = FDir.File("cells.txt");
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + FTarget + "' > '" + cells + "'").c_str()),
              0);

    std::ostringstream expected;
    expected << Hex("Label");
    for (const char* name : {"Serial Number", "Mat Number", "Technology", "Module",
                             "Local Description", "DOP Description", "Notes", "Quantity"}) {
        expected << ',' << Hex(name);
    }
    expected << '\n';
    for (const auto& record : records) {
        expected << Hex(std::to_string(record.ID));
        for (const std::string_view text :
             {record.SerialNo(), record.MaterialNo(), record.Technology(), record.Module(),
              record.LocalDescr(), record.DOPDescr(), record.Notes()}) {
            // The export writes lone CR and LF as CR LF, so the expected text needs the same
            // change before it is compared.
            expected << ',' << Hex(WithCrLfLineBreaks(std::string(text)));
        }
        expected << ',' << Hex(FormatQuantity(record.Quantity, ',')) << '\n';
    }
    EXPECT_EQ(ReadTextFile(cells), expected.str());
}

} // namespace
