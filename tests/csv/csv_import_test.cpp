/*
 * Feeds CSV bytes to ImportStockCsv and checks the result, the messages and what the store holds
 * afterwards. The fixture writes the bytes to a file, imports that into a database of its own and
 * notes, at each message, how many rows a second connection can see. The tests separate three
 * outcomes: a row the database refuses is counted and told of while its neighbours stay, a fault
 * in the file throws a LayerError and stores nothing, and a cancelled import puts the store back
 * as it was. Refusals are provoked with SQLite triggers, and long inputs carry the import past its
 * first progress report.
 */
#include "csv/csv_import.h"

#include "common/layer_error.h"
#include "csv/csv_export.h"
#include "csv_test_data.h"
#include "recording_progress.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::string kHeader = "Label;Serial Number;Mat Number;Technology;Module;"
                            "Local Description;DOP Description;Notes;Quantity\r\n";

class CsvImport : public ::testing::Test {
protected:
    // Goes through FSource, so tests that check an error text expect that path in it.
    CsvImportResult Import(const std::string& bytes, ProgressSink* progress = nullptr) {
        WriteTextFile(FSource, bytes);
        return ImportFile(FSource, progress);
    }

    CsvImportResult ImportFile(const std::string& path, ProgressSink* progress = nullptr) {
        // A separate connection sees only committed rows, so the count taken inside the callback
        // shows whether the import had committed before it spoke.
        return ImportStockCsv(FStore, path, progress, [this](const std::string& message) {
            FMessages.push_back(message);
            // What another connection sees stored at that moment.
            FStoredWhenTold.push_back(
                SqliteProbe(FStore.FileName()).Value("SELECT count(*) FROM Stock"));
        });
    }

    TOrmStockList Stored() { return *FStore.RetrieveRecords(); }

    // The order matters: FSource and FStore take their paths from FDir, and members are destroyed
    // in reverse, so the store goes before the folder it lives in.
    TempDir FDir;
    std::string FSource = FDir.File("in.csv");
    TDataMan FStore{FDir.File("stock.db")};
    std::vector<std::string> FMessages;
    std::vector<std::string> FStoredWhenTold;
};

// The fields an import sets, for comparing records whole.
struct Imported {
    // Copies the views into strings, so the fields outlive the temporary list in calls such as
    // ImportedFields(Stored()).
    Imported(std::string_view serialNo, std::string_view materialNo, std::string_view technology,
             std::string_view module, std::string_view localDescr, std::string_view dopDescr)
        : SerialNo(serialNo), MaterialNo(materialNo), Technology(technology), Module(module),
          LocalDescr(localDescr), DOPDescr(dopDescr) {}
    std::string SerialNo, MaterialNo, Technology, Module, LocalDescr, DOPDescr;
    bool operator==(const Imported&) const = default;
};

std::vector<Imported> ImportedFields(const TOrmStockList& records) {
    std::vector<Imported> fields;
    for (const auto& r : records) {
        fields.emplace_back(r.SerialNo(), r.MaterialNo(), r.Technology(), r.Module(),
                            r.LocalDescr(), r.DOPDescr());
    }
    return fields;
}

TEST_F(CsvImport, ReadsBackWhatTheExportWroteAsNewRecords) {
    const auto records = AwkwardRecords();
    const std::string exported = FDir.File("exported.csv");
    ASSERT_TRUE(ExportStockCsv(PointersTo(records), ',', exported).Written);

    const auto result = ImportFile(exported);

    EXPECT_EQ(result.Added, 3);
    EXPECT_TRUE(FMessages.empty());
    const auto stored = Stored();
    std::vector<Imported> expected;
    for (const auto& r : records) {
        // Only the DOP description is converted, because it is the one imported text in these
        // records that holds line breaks.
        expected.emplace_back(r.SerialNo(), r.MaterialNo(), r.Technology(), r.Module(),
                              r.LocalDescr(), WithCrLfLineBreaks(std::string(r.DOPDescr())));
    }
    EXPECT_EQ(ImportedFields(stored), expected);
    for (const auto& record : stored) {
        // The file carries labels, notes and quantities such as -12,3456, yet the stored records
        // have empty notes and quantity 0. Those columns are not taken over; both flags come out
        // set.
        EXPECT_GE(record.ID, 1);
        EXPECT_TRUE(record.IsActive);
        EXPECT_TRUE(record.PrintFlag);
        EXPECT_EQ(record.Notes(), "");
        EXPECT_EQ(record.Quantity, 0);
    }
}

TEST_F(CsvImport, FindsColumnsByNameInAnyOrderAndCase) {
    // The header leaves out Label, Notes and Quantity and has an unknown column x, whose cells are
    // dropped. Short rows are filled with empty cells, and the blank line still counts as a
    // record, hence four added.
    const auto result = Import("dop description;MODULE;x;technology;mat number;serial number\r\n"
                               "D;Mo;ignored;Te;Ma;Se\r\n"
                               "only dop\r\n"
                               "\r\n"
                               "\"d;\"\"q\"\"\";\"two\nlines\"\r\n");
    EXPECT_EQ(result.Added, 4);
    // The local description is made from technology and module: Te and Mo give "Te: Mo", an empty
    // technology leaves ": " before the module, and with both empty it is empty too.
    EXPECT_EQ(ImportedFields(Stored()),
              (std::vector<Imported>{{"Se", "Ma", "Te", "Mo", "Te: Mo", "D"},
                                     {"", "", "", "", "", "only dop"},
                                     {"", "", "", "", "", ""},
                                     {"", "", "", "two\r\nlines", ": two\r\nlines", "d;\"q\""}}));
}

TEST_F(CsvImport, SkipsAByteOrderMarkBeforeTheFirstColumnName) {
    // If the mark stayed part of the first name, Serial Number would count as missing. The last
    // row also has no line end and must still be stored.
    Import("\xEF\xBB\xBFSerial Number;Mat Number;Technology;Module;DOP Description\r\nS;M;T;X;D");
    EXPECT_EQ(ImportedFields(Stored()), (std::vector<Imported>{{"S", "M", "T", "X", "T: X", "D"}}));
}

TEST_F(CsvImport, StoresNothingFromAFileThatCannotBeLoaded) {
    // Each case is wrong in one way. The wide row comes after a good one, which must not be stored
    // either. With two byte-order marks only the first is skipped, so the second becomes part of
    // the name and hides Serial Number.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"empty file", ""},
        {"only a byte-order mark", "\xEF\xBB\xBF"},
        {"empty first line", "\r\n" + kHeader},
        {"header ending in a semicolon", "Serial Number;Mat Number;Technology;Module;"
                                         "DOP Description;\r\nS;M;T;X;D\r\n"},
        {"empty name inside the header", "Serial Number;;Mat Number;Technology;Module;"
                                         "DOP Description\r\n"},
        {"row wider than the header", kHeader + "1;S;M;T;X;L;D;N;0\r\n1;S;M;T;X;L;D;N;0;extra\r\n"},
        {"used column missing",
         "Label;Serial Number;Mat Number;Technology;Module\r\n1;S;M;T;X\r\n"},
        {"byte-order mark hides the first name",
         "\xEF\xBB\xBF\xEF\xBB\xBFSerial Number;Mat Number;Technology;Module;DOP Description\r\n"
         "S;M;T;X;D\r\n"},
    };
    for (const auto& c : cases) {
        // The cases share one store, so the checks after the loop cover them all; the name tells
        // which case failed to throw.
        EXPECT_THROW(Import(c.Bytes), LayerError) << c.Name;
    }
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(CsvImport, NamesTheProblemInItsError) {
    try {
        Import("Serial Number;Module\r\nS;X\r\n");
        FAIL() << "no error";
    } catch (const LayerError& error) {
        // Mat Number, Technology and DOP Description are all missing; the error names just the
        // first of them.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot import \"" + FSource + "\": the column \"Mat Number\" is missing");
    }
}

TEST_F(CsvImport, StoresNothingAndSaysNothingForAHeaderOnlyFile) {
    // This header lacks every column the import uses, yet that is no error as long as no row
    // follows it.
    const auto result = Import("Label;Whatever\r\n");
    EXPECT_EQ(result.Added, 0);
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(CsvImport, ReportsAMissingFile) {
    const std::string missing = FDir.File("missing.csv");
    const auto result = ImportFile(missing);
    // A missing file is told through the callback and a flag in the result, unlike the LayerError
    // for a file that cannot be loaded.
    EXPECT_TRUE(result.FileMissing);
    EXPECT_EQ(FMessages, std::vector<std::string>{"\"" + missing + "\" does not exist"});
    EXPECT_TRUE(Stored().empty());
}

// A pipe would wait for a writer and a device could give bytes without end: only a regular
// file is read, and anything else is refused by name before a byte is read.
TEST_F(CsvImport, RefusesWhatIsNotARegularFile) {
    const std::string fifo = FDir.File("pipe.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = FDir.File("folder.csv");
    std::filesystem::create_directory(folder);
    const std::string link = FDir.File("zero.csv");
    // The kind is judged by what the link leads to, while the error shows the path of the link.
    std::filesystem::create_symlink("/dev/zero", link);
    const struct {
        std::string Path;
        const char* Kind;
    } cases[] = {
        {fifo, "a named pipe"},
        {"/dev/zero", "a device"},
        {link, "a device"},
        {folder, "a folder"},
    };
    for (const auto& c : cases) {
        try {
            ImportFile(c.Path);
            // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.Path << " was imported";
        } catch (const LayerError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot import \"" + c.Path + "\": it is " + c.Kind + ", not a regular file");
        }
    }
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(FMessages.empty());
}

TEST_F(CsvImport, GoesOnAfterARefusedRowAndKeepsTheRowsAroundIt) {
    SqliteProbe probe(FStore.FileName());
    // The trigger makes the database itself refuse the row; its text "no" must come back at the
    // end of the import's message.
    probe.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN NEW.SerialNo='bad' "
               "BEGIN SELECT RAISE(ABORT,'no'); END;");

    const auto result = Import(kHeader + ";one\r\n;bad\r\n;two\r\n");

    EXPECT_EQ(result.Added, 2);
    EXPECT_EQ(result.Refused, 1);
    // Rows are counted from 1 with the header included: "one" is row 2 and "bad" is row 3.
    EXPECT_EQ(FMessages, std::vector<std::string>{"Error 200 - Record not added\nRow 3 of \"" +
                                                  FSource + "\": no"});
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(FStoredWhenTold, std::vector<std::string>{"2"})
        << "the refused row is told of once the others are committed";
    EXPECT_EQ(stored[0].SerialNo(), "one");
    EXPECT_EQ(stored[1].SerialNo(), "two");
}

TEST_F(CsvImport, RefusedRowsAmongThousandsLeaveTheOthersInOrderWithConsecutiveIDs) {
    SqliteProbe probe(FStore.FileName());
    probe.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN NEW.SerialNo LIKE 'bad%' "
               "BEGIN SELECT RAISE(ABORT,'no'); END;");
    // Refused rows first, last, side by side and far apart.
    const std::vector<int> refused = {0, 255, 256, 300, 301, 4095, 4999};
    std::string bytes = kHeader;
    std::vector<std::string> kept;
    for (int row = 0; row < 5000; ++row) {
        const bool refuse = std::find(refused.begin(), refused.end(), row) != refused.end();
        const std::string serial = (refuse ? "bad" : "S") + std::to_string(row);
        bytes += ";" + serial + "\r\n";
        if (!refuse) {
            kept.push_back(serial);
        }
    }

    const auto result = Import(bytes);

    EXPECT_EQ(result.Added, static_cast<std::int64_t>(kept.size()));
    EXPECT_EQ(result.Refused, static_cast<std::int64_t>(refused.size()));
    EXPECT_EQ(FMessages.size(), refused.size());
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), kept.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].SerialNo(), kept[i]);
        // 5000 rows less 7 refused leave 4993 records, with IDs 1 to 4993: a refused row must not
        // use up an ID.
        EXPECT_EQ(stored[i].ID, static_cast<std::int64_t>(i + 1));
    }
}

// The file is read while it is stored: a fault found thousands of rows in still leaves the
// store as it was, and a row refused before it is not told of, only the fault.
TEST_F(CsvImport, AFaultFarIntoTheFileStoresNothingAndTellsOnlyTheFault) {
    SqliteProbe probe(FStore.FileName());
    probe.Exec("CREATE TRIGGER refuse BEFORE INSERT ON Stock WHEN NEW.SerialNo='bad' "
               "BEGIN SELECT RAISE(ABORT,'no'); END;");
    std::string bytes = kHeader + ";bad\r\n";
    for (int row = 0; row < 9000; ++row) {
        bytes += ";S" + std::to_string(row) + "\r\n";
    }
    // The header is row 1, the bad row 2, and the 9000 good rows are 3 to 9002, so the wide row is
    // 9003. The row after it must not be stored either.
    bytes += "1;S;M;T;X;L;D;N;0;extra\r\n;after\r\n";
    RecordingProgress progress;

    try {
        Import(bytes, &progress);
        FAIL() << "no error";
    } catch (const LayerError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot import \"" + FSource + "\": row 9003 has 10 cells, the header only 9");
    }

    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(FMessages.empty());
    EXPECT_FALSE(progress.Reports.empty()) << "the fault came after rows were stored";
    TOrmStock later;
    // An ID of 1 shows that the rows inserted before the fault left no trace in the numbering.
    EXPECT_EQ(FStore.AddRecord(later), 1) << "the transaction is closed, no ID was used";
}

// Before the end the total is the rows the bytes read so far promise: exact for rows of one
// length.
TEST_F(CsvImport, ReportsProgressEveryFewThousandRows) {
    std::string bytes = kHeader;
    for (int row = 0; row < 5000; ++row) {
        // Starting at 10000 keeps every serial number at five digits, so each row is 9 bytes long
        // and the estimate after 4096 rows is exactly 5000.
        bytes += ";S" + std::to_string(10000 + row) + "\r\n";
    }
    RecordingProgress progress;

    EXPECT_EQ(Import(bytes, &progress).Added, 5000);

    EXPECT_EQ(progress.Reports,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{4096, 5000}, {5000, 5000}}));
    EXPECT_EQ(Stored().size(), 5000u);
}

TEST_F(CsvImport, LeavesTheStoreAsItWasWhenCancelled) {
    // A record stored beforehand tells undoing the import apart from emptying the table.
    TOrmStock earlier;
    earlier.SetSerialNo("earlier");
    ASSERT_NE(FStore.AddRecord(earlier), 0);
    std::string bytes = kHeader;
    for (int row = 0; row < 5000; ++row) {
        bytes += ";S\r\n";
    }
    RecordingProgress progress(1);

    const auto result = Import(bytes, &progress);

    EXPECT_TRUE(result.Cancelled);
    // Rows were already handled when the cancel came, but they are undone, so none count as added.
    EXPECT_EQ(result.Added, 0);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].SerialNo(), "earlier");
    // The transaction is closed: the store takes writes again.
    TOrmStock later;
    EXPECT_GT(FStore.AddRecord(later), earlier.ID);
}

} // namespace
