/*
 * Damages SQLite stock stores in several ways (cut short, overwritten, write-protected, oddly
 * typed, swapped on disk, given a hostile schema) and checks that reads work or fail with a reason
 * and that refused writes leave the bytes alone. A test builds its file with FillStore or with raw
 * SQL through SqliteProbe, closes it, harms it, and then works through a new TDataMan. Where a
 * write is expected to fail, the file's bytes are usually read beforehand and compared at the end.
 * Opening may itself throw StoreOpenError, so some tests accept a refusal at that point as well as
 * a failed read.
 */
#include "store/uData.h"

#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A store of enough records to fill several data pages.
void FillStore(const std::string& path, int records) {
    TDataMan store(path);
    // One transaction holds all the rows. A failed ASSERT returns from this helper only, so the
    // calling test would go on with a partly filled store. On a new file the IDs run from 1 to
    // `records`, and the tests below name rows by them.
    ASSERT_TRUE(store.BeginTransaction());
    for (int i = 0; i < records; ++i) {
        TOrmStock record;
        record.SetSerialNo("SN" + std::to_string(i));
        // The notes give the file its size: 200 records of 200 bytes are 40,000 bytes, which takes
        // at least ten pages of 4096 bytes.
        record.SetNotes(std::string(200, 'n'));
        record.IsActive = true;
        ASSERT_GT(store.AddRecord(record), 0);
    }
    ASSERT_TRUE(store.CommitTransaction());
}

// GoogleTest builds a new fixture for each test, so no test sees another's file. DbPath only names
// the file; the test itself has to create it.
class DamagedStoreTest : public ::testing::Test {
protected:
    std::string DbPath() const { return Dir.File("stock.db"); }

    TempDir Dir;
};

} // namespace

TEST_F(DamagedStoreTest, ATruncatedFileFailsToReadAndIsNotChanged) {
    FillStore(DbPath(), 200);
    // Half the file keeps the header at its start but loses the pages at its end. The loss may be
    // noticed on opening or only when the rows are read, so both outcomes are accepted below.
    std::filesystem::resize_file(DbPath(), std::filesystem::file_size(DbPath()) / 2);
    const std::string before = ReadTextFile(DbPath());
    try {
        TDataMan store(DbPath());
        EXPECT_FALSE(store.RetrieveRecords());
        EXPECT_FALSE(store.LastError().empty());
    } catch (const StoreOpenError& error) {
        EXPECT_NE(std::string(error.what()).find(DbPath()), std::string::npos);
    }
    // Comparing inside EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two binary
    // files into the log.
    EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "the file was changed";
}

TEST_F(DamagedStoreTest, AnOverwrittenDataPageIsReportedAndNotWrittenOver) {
    FillStore(DbPath(), 200);
    // The last page is the leaf that holds the highest IDs, where a new row would go too.
    OverwriteStorePage(DbPath(), LastStorePage(DbPath()));
    const std::string before = ReadTextFile(DbPath());
    {
        // The store lives in its own block so that it is closed before the bytes are compared;
        // anything written on closing would show too.
        TDataMan store(DbPath());
        EXPECT_FALSE(store.RetrieveRecords());
        EXPECT_NE(store.LastError().find("malformed"), std::string::npos) << store.LastError();
        TOrmStock record;
        record.SetSerialNo("new");
        // The return value is not looked at here; the insert is judged by the byte comparison
        // after the block.
        store.AddRecord(record);
        TOrmStock existing;
        // FillStore gave out the IDs 1 to 200, so the update and the delete aim at the two highest
        // rows, at the damaged end of the table. Both calls have to report failure.
        existing.ID = 200;
        EXPECT_FALSE(store.UpdateRecord(existing));
        EXPECT_FALSE(store.DeleteRecord(199));
    }
    EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "a write over the damage changed the file";
}

TEST_F(DamagedStoreTest, AReadOnlyFileStillReadsAndRefusesChanges) {
    FillStore(DbPath(), 3);
    // The folder is opened up so that another user can get to the file, whose mode 0444 then
    // allows reading but no writing.
    chmod(Dir.Path().c_str(), 0755);
    chmod(DbPath().c_str(), 0444);
    const std::string before = ReadTextFile(DbPath());
    // Root is not held back by permission bits, so the checks run without privileges. The returned
    // number tells which step went wrong: 1 reading, 2 adding, 3 updating or deleting, 4 opening;
    // 0 means that all passed.
    const int status = RunUnprivileged([this] {
        try {
            TDataMan store(DbPath());
            const auto records = store.RetrieveRecords();
            if (!records || records->size() != 3) {
                return 1;
            }
            TOrmStock record;
            // AddRecord answers 0 on failure. The failure has to count as store-wide, because a
            // file that cannot be written would refuse any other record as well.
            if (store.AddRecord(record) != 0 || store.LastError().empty() ||
                !store.LastFailureIsStoreWide()) {
                return 2;
            }
            TOrmStock stored = store.RetrieveRecord(1);
            stored.IsActive = false;
            if (store.UpdateRecord(stored, {"IsActive"}) || store.DeleteRecord(1)) {
                return 3;
            }
            return 0;
        } catch (const StoreOpenError&) {
            return 4;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "the file was changed";
}

TEST_F(DamagedStoreTest, AStoreInAReadOnlyFolderStillReadsAndRefusesChanges) {
    FillStore(DbPath(), 3);
    chmod(DbPath().c_str(), 0644);
    // SQLite creates its journal beside the database before it changes it, so a folder that takes
    // no new files is enough to stop a write, while reading needs no new file.
    chmod(Dir.Path().c_str(), 0555);
    const int status = RunUnprivileged([this] {
        try {
            TDataMan store(DbPath());
            const auto records = store.RetrieveRecords();
            TOrmStock record;
            return records && records->size() == 3 && store.AddRecord(record) == 0 ? 0 : 1;
        } catch (const StoreOpenError&) {
            return 2;
        }
    });
    // Write permission returns to the folder before anything else uses it; deleting the files in
    // it later needs that permission too.
    chmod(Dir.Path().c_str(), 0755);
    EXPECT_EQ(status, 0);
    SqliteProbe probe(DbPath());
    EXPECT_EQ(probe.Value("SELECT count(*) FROM Stock"), "3");
    EXPECT_EQ(probe.Value("PRAGMA integrity_check"), "ok");
}

TEST_F(DamagedStoreTest, ATableWithOtherColumnTypesReadsAsTheStoreConvertsThem) {
    {
        SqliteProbe probe(DbPath());
        // All the columns the store uses are present, so only their types differ. The first row
        // holds convertible values, the second NULLs and text that is no number, the third numbers
        // in text columns and a quantity far out of range.
        probe.Exec("CREATE TABLE Stock(ID INTEGER PRIMARY KEY AUTOINCREMENT, SerialNo INTEGER, "
                   "MaterialNo BLOB, Technology REAL, Module TEXT, LocalDescr TEXT, "
                   "DOPDescr TEXT, Notes TEXT, IsActive TEXT, PrintFlag TEXT, Quantity TEXT, "
                   "Extra TEXT);"
                   "INSERT INTO Stock(SerialNo, MaterialNo, Technology, IsActive, PrintFlag, "
                   "Quantity, Extra) VALUES (42, x'41420043', 1.5, '1', 'yes', '2.5', 'x'),"
                   "(NULL, NULL, NULL, 'abc', NULL, 'abc', NULL), (1, 2, 3, 1, 1, 1e300, 4);");
    }
    TDataMan store(DbPath());
    const auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    const TOrmStock& first = (*records)[0];
    EXPECT_EQ(first.SerialNo(), "42");
    // The explicit length 4 is needed because the value contains a zero byte; a plain literal
    // would end after "AB".
    EXPECT_EQ(first.MaterialNo(), std::string("AB\0C", 4));
    EXPECT_EQ(first.Technology(), "1.5");
    EXPECT_TRUE(first.IsActive);
    EXPECT_FALSE(first.PrintFlag) << "'yes' is not a number";
    // Quantity counts ten-thousandths: the text '2.5' is read as 2.5, and 2.5 * 10000 = 25000.
    EXPECT_EQ(first.Quantity, 25000);
    // The text 'abc' converts to 0, which gives an inactive record here and a quantity of 0 below.
    EXPECT_FALSE((*records)[1].IsActive);
    EXPECT_EQ((*records)[1].Quantity, 0);
    EXPECT_GT((*records)[2].Quantity, 0) << "an out-of-range quantity is held at the limit";
}

// A store whose file is renamed, replaced or removed while it is open tells so and writes
// nothing, neither to the file it opened nor to the one now at its path.
TEST_F(DamagedStoreTest, AStoreReplacedWhileOpenWritesNothing) {
    // Each Replace leaves the store's content under `moved`, where the test can compare it
    // afterwards. Only "replaced by a copy" also leaves a file at the original path.
    const struct {
        const char* Name;
        void (*Replace)(const std::string& path, const std::string& moved);
    } replacements[] = {
        {"renamed away", [](const std::string& path,
                            const std::string& moved) { std::filesystem::rename(path, moved); }},
        {"replaced by a copy",
         [](const std::string& path, const std::string& moved) {
             // The open store keeps hold of the renamed file, while the path now leads to another
             // file with the same bytes. Comparing contents could not tell the two apart, so the
             // store has to notice that the file itself is a different one.
             std::filesystem::rename(path, moved);
             std::filesystem::copy_file(moved, path);
         }},
        {"removed",
         [](const std::string& path, const std::string& moved) {
             // The copy has to come first, since nothing is left at the path after the removal.
             std::filesystem::copy_file(path, moved);
             std::filesystem::remove(path);
         }},
    };
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.Name);
        // Leftovers of the previous round must go: rows would otherwise be added to an old store
        // and not start at ID 1, and copy_file fails when its target exists. Removing a file that
        // is not there is no error.
        std::filesystem::remove(DbPath());
        std::filesystem::remove(Dir.File("moved.db"));
        FillStore(DbPath(), 3);
        TDataMan store(DbPath());
        EXPECT_FALSE(store.WasReplaced());
        replacement.Replace(DbPath(), Dir.File("moved.db"));
        const std::string moved = ReadTextFile(Dir.File("moved.db"));
        const bool atPath = std::filesystem::exists(DbPath());
        const std::string now = atPath ? ReadTextFile(DbPath()) : std::string();

        EXPECT_TRUE(store.WasReplaced());
        // The whole message is compared, so a change of its wording in the store has to be made
        // here too.
        const std::string reason = "The store \"" + DbPath() +
                                   "\" was replaced or removed while it was open; restart the "
                                   "program to open it again";
        TOrmStock record = store.RetrieveRecord(1);
        ASSERT_EQ(record.ID, 1) << "the opened file still reads";
        record.SetSerialNo("changed");
        EXPECT_FALSE(store.UpdateRecord(record));
        EXPECT_EQ(store.LastError(), reason);
        EXPECT_TRUE(store.LastFailureIsStoreWide());
        EXPECT_FALSE(store.DeleteRecord(1));
        EXPECT_EQ(store.LastError(), reason);
        TOrmStock added;
        EXPECT_EQ(store.AddRecord(added), 0);
        EXPECT_EQ(store.LastError(), reason);
        // Starting a transaction is refused as well, so a batch of changes fails at its beginning
        // and not at its first row.
        EXPECT_FALSE(store.BeginTransaction());
        EXPECT_EQ(store.LastError(), reason);

        EXPECT_TRUE(ReadTextFile(Dir.File("moved.db")) == moved) << "the opened file changed";
        // A refused write must not create a new file at a path that was left empty.
        EXPECT_EQ(std::filesystem::exists(DbPath()), atPath);
        if (atPath) {
            EXPECT_TRUE(ReadTextFile(DbPath()) == now) << "the file at the path changed";
        }
    }
}

// Stores made to trip the program: each is refused or read as it is, with the store's reason
// for what fails, and no write changes a byte of the file.
TEST_F(DamagedStoreTest, HostileStoresAreRefusedOrReadAndNeverWrittenWrongly) {
    const std::string columns =
        "(ID INTEGER PRIMARY KEY AUTOINCREMENT, SerialNo TEXT, MaterialNo TEXT, Technology TEXT, "
        "Module TEXT, LocalDescr TEXT, DOPDescr TEXT, Notes TEXT, IsActive INTEGER, PrintFlag "
        "INTEGER, Quantity FLOAT)";
    // OpenReason is searched for within the exception's text, while WriteReason must equal
    // LastError() exactly. In the case of used-up IDs the sequence stands at 2^63 - 1, the largest
    // ID SQLite has, so an AUTOINCREMENT insert finds no next one and fails as if the disk were
    // full.
    const struct {
        const char* Name;
        // Made on a store of three records, or in place of one when `Fresh`.
        std::string Sql;
        bool Fresh;
        // The reason opening gives; none when the store opens.
        const char* OpenReason;
        // What writing gives: the reason, and whether it lies with the store as a whole.
        const char* WriteReason;
        bool StoreWide;
    } stores[] = {
        {"Stock is a view",
         "CREATE TABLE Real" + columns +
             "; INSERT INTO Real(SerialNo, IsActive) VALUES ('v', 1);"
             "CREATE VIEW Stock AS SELECT * FROM Real;",
         true, "view Stock already exists", nullptr, false},
        {"every ID used up", "UPDATE sqlite_sequence SET seq=9223372036854775807;", false, nullptr,
         "database or disk is full", true},
        {"triggers that refuse every change",
         "CREATE TRIGGER no_insert BEFORE INSERT ON Stock BEGIN SELECT RAISE(ABORT, 'kept'); "
         "END; CREATE TRIGGER no_update BEFORE UPDATE ON Stock BEGIN SELECT RAISE(ABORT, "
         "'kept'); END; CREATE TRIGGER no_delete BEFORE DELETE ON Stock BEGIN SELECT "
         "RAISE(ABORT, 'kept'); END;",
         false, nullptr, "kept", false},
    };
    for (const auto& hostile : stores) {
        SCOPED_TRACE(hostile.Name);
        std::filesystem::remove(DbPath());
        if (!hostile.Fresh) {
            FillStore(DbPath(), 3);
        }
        // The temporary probe is gone at the end of this statement, so its connection is closed
        // before the bytes are read.
        SqliteProbe(DbPath()).Exec(hostile.Sql);
        const std::string before = ReadTextFile(DbPath());
        if (hostile.OpenReason != nullptr) {
            try {
                TDataMan store(DbPath());
                ADD_FAILURE() << "the store opened";
            } catch (const StoreOpenError& error) {
                EXPECT_NE(std::string(error.what()).find(hostile.OpenReason), std::string::npos)
                    << error.what();
            }
        } else {
            TDataMan store(DbPath());
            ASSERT_EQ(store.RetrieveRecords()->size(), 3u) << store.LastError();
            TOrmStock record = store.RetrieveRecord(1);
            TOrmStock added;
            EXPECT_EQ(store.AddRecord(added), 0);
            EXPECT_EQ(store.LastError(), hostile.WriteReason);
            EXPECT_EQ(store.LastFailureIsStoreWide(), hostile.StoreWide);
            // With all IDs used up only an insert fails; an update or delete needs no new ID and
            // would really change the file. These two are therefore tried only where the triggers
            // refuse them.
            if (!hostile.StoreWide) {
                record.SetSerialNo("changed");
                EXPECT_FALSE(store.UpdateRecord(record));
                EXPECT_EQ(store.LastError(), hostile.WriteReason);
                EXPECT_FALSE(store.DeleteRecord(1));
                EXPECT_EQ(store.LastError(), hostile.WriteReason);
            }
        }
        EXPECT_TRUE(ReadTextFile(DbPath()) == before) << "the file was changed";
    }
}
