// Imports of CSV files that are binary, have very long lines, an unclosed quote, mixed line
// ends or invalid UTF-8: each is imported whole, as the reading rules take it, or refused
// whole with a message; never a crash, never a part of the rows.

#include "common/layer_error.h"
#include "csv/csv_import.h"
#include "store/uData.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

const std::string kHeader = "Serial Number;Mat Number;Technology;Module;DOP Description\r\n";

// One damaged file and its outcome: a null Refusal means that it must import and yield Serials,
// otherwise the import must throw a message containing Refusal.
struct DamagedCsv {
    const char* Name;
    std::string Bytes;
    // The serial numbers stored, in order; none when the file is refused.
    std::vector<std::string> Serials;
    // A part of the refusal's message.
    const char* Refusal = nullptr;
};

std::vector<DamagedCsv> DamagedFiles() {
    const std::string longCell(3 * 1024 * 1024, 'x');
    // Strings with embedded NULs are built with an explicit length, as a plain literal would end
    // at the first one. An unclosed quote takes the line ends and separators after it into its
    // cell, so rows 2 and 3 become one record. A lone CR or LF ends a row too, and an empty line
    // counts as a record with an empty serial number. Invalid UTF-8 is stored byte for byte.
    return {
        {"binary bytes with NULs",
         std::string("\x00\x01\xFF\xFE;\x7F\r\n\x00", 9),
         {},
         "the column \"Serial Number\" is missing"},
        {"binary data under a good header",
         kHeader + std::string("\x00\xC0\x80;\xFF\r\x1B;\x00;;", 12) + "\r\n",
         {std::string("\x00\xC0\x80", 3), "\x1B"}},
        {"a very long line", kHeader + longCell + ";M;T;M;D\r\n2;M;T;M;D\r\n", {longCell, "2"}},
        {"an unclosed quote",
         kHeader + "1;M;T;M;D\r\n\"2;M;T;M;D\r\n3;M;T;M;D\r\n",
         {"1", "2;M;T;M;D\r\n3;M;T;M;D\r\n"}},
        {"a row wider than the header after an unclosed quote",
         kHeader + "1;\"M;T;M;D\r\n2;M;\"T;M;D;E;F\r\n",
         {},
         "row 2 has 6 cells, the header only 5"},
        {"mixed line ends",
         kHeader + "1;M;T;M;D\n2;M;T;M;D\r3;M;T;M;D\r\n\n4;M;T;M;D",
         {"1", "2", "3", "", "4"}},
        {"invalid UTF-8", kHeader + "\xC3(;\xE2\x82;\xF0\x9F\x98;\xED\xA0\x80;\xFF\r\n", {"\xC3("}},
    };
}

TEST(CsvDamagedImport, AFileIsImportedWholeOrRefusedWhole) {
    for (const DamagedCsv& file : DamagedFiles()) {
        SCOPED_TRACE(file.Name);
        // Each case gets its own folder and store, so no records carry over; dir is declared first
        // and so outlives the store whose file lies in it.
        TempDir dir;
        WriteTextFile(dir.File("in.csv"), file.Bytes);
        TDataMan store(dir.File("stock.db"));
        // A record stored beforehand shows that a refusal leaves old data alone and that an import
        // adds to it.
        TOrmStock existing;
        existing.SetSerialNo("existing");
        ASSERT_GT(store.AddRecord(existing), 0);
        std::vector<std::string> messages;
        const auto import = [&] {
            return ImportStockCsv(
                store, dir.File("in.csv"), nullptr,
                [&messages](const std::string& text) { messages.push_back(text); });
        };
        std::vector<std::string> expected = {"existing"};
        if (file.Refusal != nullptr) {
            try {
                import();
                // This does not end the test, so the store's content is still compared below.
                ADD_FAILURE() << "the file was not refused";
            } catch (const LayerError& error) {
                EXPECT_NE(std::string(error.what()).find(file.Refusal), std::string::npos)
                    << error.what();
            }
        } else {
            // Called outside a try block, so an unexpected refusal escapes as an exception and
            // fails the test.
            const CsvImportResult result = import();
            EXPECT_EQ(result.Added, static_cast<std::int64_t>(file.Serials.size()));
            EXPECT_EQ(result.Refused, 0);
            expected.insert(expected.end(), file.Serials.begin(), file.Serials.end());
        }
        EXPECT_TRUE(messages.empty());
        // The database is checked through a separate probe while the store is still open.
        SqliteProbe probe(dir.File("stock.db"));
        EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
        const auto records = store.RetrieveRecords();
        ASSERT_TRUE(records);
        std::vector<std::string> stored;
        for (const TOrmStock& record : *records) {
            stored.emplace_back(record.SerialNo());
        }
        // The order counts: the earlier record first, then the file's rows. A failure prints just
        // the number of records, where EXPECT_EQ would print the cells, one of them 3 MiB long.
        EXPECT_TRUE(stored == expected) << stored.size() << " records stored";
    }
}

} // namespace
