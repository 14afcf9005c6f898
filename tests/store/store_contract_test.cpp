// The cases every store behind the data manager passes alike, run against each kind of store.

#include "store_contract.h"

#include "store/server/server_store.h"
#include "support/server_database.h"

#include <gtest/gtest.h>

namespace {

// The file lies in the test's own temporary folder. The fixture declares the folder before the
// store, so the store is destroyed first and the file is closed before the folder goes.
const StoreKind kSqliteStore{"Sqlite", [](const std::string& folder) {
                                 return std::make_unique<TDataMan>(folder + "/stock.db");
                             }};

// A new database on the tests' own server for each case.
const StoreKind kServerStore{"Server", [](const std::string&) {
                                 return std::make_unique<TDataMan>(
                                     std::make_unique<ServerStockStore>(NewServerDatabase()));
                             }};

} // namespace

// Runs each TEST_P below once for each kind. KindName puts the kind's name into the test name, so
// names must be unique and fit for a test name, without spaces.
INSTANTIATE_TEST_SUITE_P(Stores, StockStoreContract, ::testing::Values(kSqliteStore, kServerStore),
                         StockStoreContract::KindName);

TEST_P(StockStoreContract, AFirstStartGivesAnEmptyListAndEmptyLookupsThatAreNoFailure) {
    TDataMan& store = Store();
    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records) << store.LastError();
    EXPECT_TRUE(records->empty());
    // The old entry shows that the list is cleared even when the lookup finds nothing. False alone
    // does not tell an empty column from a failure; the empty LastError does.
    std::vector<std::string> lookup{"stale"};
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Technology", &lookup));
    EXPECT_TRUE(lookup.empty());
    EXPECT_TRUE(store.LastError().empty()) << "an empty column is not a failure";
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Module", &lookup));
}

// A column name cannot be bound as a parameter, so a lookup has to refuse names it does not know
// before they reach the SQL text. A column that is not text and null arguments are refused as
// well, and the table is still readable afterwards.
TEST_P(StockStoreContract, LookupsRefuseWhatIsNotATextColumn) {
    TDataMan& store = Store();
    std::vector<std::string> values{"stale"};
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Module; DROP TABLE Stock", &values));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Quantity", &values));
    EXPECT_FALSE(store.LoadLookup(nullptr, "Module", &values));
    EXPECT_FALSE(store.LoadLookup(TOrmStock::kTableName, "Module", nullptr));
    EXPECT_TRUE(store.RetrieveRecords());
}

TEST_P(StockStoreContract, RetrieveRecordGivesAnEmptyRecordWhenThereIsNone) {
    TDataMan& store = Store();
    TOrmStock record = MakeRecord("kept");
    const auto id = store.AddRecord(record);
    TOrmStock gone = MakeRecord("gone");
    // Deleting by the returned ID leaves gone.ID set, which gives the loop below an ID that did
    // exist once, beside 0 and -1.
    ASSERT_TRUE(store.DeleteRecord(store.AddRecord(gone)));

    EXPECT_EQ(store.RetrieveRecord(id).SerialNo(), "kept");
    // An unknown ID is answered with a blank record, so callers have to check for ID 0 before they
    // use the result.
    for (const std::int64_t missing : {std::int64_t{0}, std::int64_t{-1}, gone.ID}) {
        const TOrmStock found = store.RetrieveRecord(missing);
        EXPECT_EQ(found.ID, 0) << missing;
        EXPECT_EQ(found.SerialNo(), "") << missing;
    }
}

TEST_P(StockStoreContract, AddRecordPicksNewIdsThatAreNeverReused) {
    TDataMan& store = Store();
    TOrmStock first = MakeRecord("a");
    // An ID the caller brings along is ignored and overwritten: the first row gets 1, not 5.
    first.ID = 5;
    EXPECT_EQ(store.AddRecord(first), 1);
    EXPECT_EQ(first.ID, 1);
    TOrmStock second = MakeRecord("b");
    TOrmStock third = MakeRecord("c");
    store.AddRecord(second);
    store.AddRecord(third);
    ASSERT_TRUE(store.DeleteRecord(third.ID));
    ASSERT_TRUE(store.DeleteRecord(second.ID));
    TOrmStock next = MakeRecord("d");
    // Rows 3 and 2 are gone, so the highest ID left is 1. A store that took the highest ID plus
    // one would hand out 2 again, and a reference to the deleted row would point to the new one.
    EXPECT_EQ(store.AddRecord(next), 4);
}

TEST_P(StockStoreContract, UpdateRecordWritesAllOrOnlyTheNamedColumns) {
    TDataMan& store = Store();
    TOrmStock record = MakeRecord("s1");
    record.SetNotes("stored");
    store.AddRecord(record);

    record.SetNotes("changed in memory");
    record.IsActive = false;
    // Both Notes and IsActive differ from the stored row, but only the named column may be
    // written. The second update names none and so writes the changed notes too.
    ASSERT_TRUE(store.UpdateRecord(record, {"IsActive"}));
    TOrmStock stored = store.RetrieveRecord(record.ID);
    EXPECT_FALSE(stored.IsActive);
    EXPECT_EQ(stored.Notes(), "stored");

    record.SetTechnology("T");
    record.Quantity = 5;
    ASSERT_TRUE(store.UpdateRecord(record));
    stored = store.RetrieveRecord(record.ID);
    EXPECT_EQ(stored.Notes(), "changed in memory");
    EXPECT_EQ(stored.Technology(), "T");
    // No line here sets LocalDescr; its text follows from the technology "T".
    EXPECT_EQ(stored.LocalDescr(), "T: ");
    EXPECT_EQ(stored.Quantity, 5);

    EXPECT_FALSE(store.UpdateRecord(record, {"NoSuchColumn"}));
    // A record that was never added has no ID and cannot be updated. An ID without a row also
    // counts as a failure, so an update that touches nothing is not taken for a success.
    TOrmStock unsaved;
    EXPECT_FALSE(store.UpdateRecord(unsaved));
    unsaved.ID = 999;
    EXPECT_FALSE(store.UpdateRecord(unsaved)) << "no row has that ID";
    EXPECT_FALSE(store.DeleteRecord(999));
}

TEST_P(StockStoreContract, ASavepointUndoesOneStepInsideATransaction) {
    TDataMan& store = Store();
    ASSERT_TRUE(store.BeginTransaction());
    TOrmStock kept = MakeRecord("kept");
    TOrmStock undone = MakeRecord("undone");
    // The same name serves for each step: releasing the savepoint keeps the step's row and frees
    // the name for the next one.
    ASSERT_TRUE(store.Savepoint("row"));
    store.AddRecord(kept);
    ASSERT_TRUE(store.ReleaseSavepoint("row"));
    ASSERT_TRUE(store.Savepoint("row"));
    store.AddRecord(undone);
    // Undoes only what came after the savepoint. The transaction stays open, and the commit below
    // still stores "kept".
    ASSERT_TRUE(store.RollbackToSavepoint("row"));
    ASSERT_TRUE(store.CommitTransaction());
    // The name becomes part of the SQL text, so one that is not a plain name is refused.
    EXPECT_FALSE(store.Savepoint("x; DROP TABLE Stock"));

    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front().SerialNo(), "kept");
}

// Plays two copies of the program that edit one row. UpdateRecordAsRead gets the record as it was
// read and as it should become, and writes only if the row still matches the first. Each pass
// changes a single column, so a column left out of that comparison fails under its own name.
TEST_P(StockStoreContract, AnUpdateWritesOnlyWhatIsStillAsItWasRead) {
    TDataMan& store = Store();
    TOrmStock record = MakeRecord("s");
    record.SetNotes("original");
    record.Quantity = 12345;
    ASSERT_GT(store.AddRecord(record), 0);
    const TOrmStock readByFirst = store.RetrieveRecord(record.ID);

    // What another copy writes in between makes the first copy's update a conflict, whichever
    // column it changed; the other copy's change stays.
    struct Change {
        const char* Column;
        void (*Apply)(TOrmStock&);
    };
    const Change changes[] = {
        {"Notes", [](TOrmStock& r) { r.SetNotes("Original"); }},
        {"SerialNo", [](TOrmStock& r) { r.SetSerialNo("s "); }},
        {"IsActive", [](TOrmStock& r) { r.IsActive = !r.IsActive; }},
        {"PrintFlag", [](TOrmStock& r) { r.PrintFlag = !r.PrintFlag; }},
        {"Quantity", [](TOrmStock& r) { r.Quantity += 1; }},
    };
    for (const Change& change : changes) {
        TOrmStock other = store.RetrieveRecord(record.ID);
        change.Apply(other);
        ASSERT_TRUE(store.UpdateRecord(other, {change.Column})) << change.Column;
        const TOrmStock asRead = store.RetrieveRecord(record.ID);
        // The first copy edits DOPDescr, a column the other copy did not touch. It is still
        // refused, because the whole row is compared and not just the edited columns.
        TOrmStock late = readByFirst;
        late.SetDOPDescr("first's change");
        EXPECT_FALSE(store.UpdateRecordAsRead(readByFirst, late)) << change.Column;
        EXPECT_TRUE(store.LastFailureIsConflict()) << change.Column;
        EXPECT_FALSE(store.LastFailureIsStoreWide()) << change.Column;
        const TOrmStock kept = store.RetrieveRecord(record.ID);
        EXPECT_EQ(kept.DOPDescr(), "") << change.Column;
        EXPECT_EQ(kept.Notes(), asRead.Notes()) << change.Column;
        // Put back, so the next change is the only one.
        ASSERT_TRUE(store.UpdateRecord(readByFirst));
    }

    // Unchanged since it was read, the update writes every column.
    TOrmStock edited = readByFirst;
    edited.SetNotes("edited");
    edited.Quantity = 5;
    ASSERT_TRUE(store.UpdateRecordAsRead(readByFirst, edited)) << store.LastError();
    EXPECT_FALSE(store.LastFailureIsConflict());
    EXPECT_EQ(store.RetrieveRecord(record.ID).Notes(), "edited");
    EXPECT_EQ(store.RetrieveRecord(record.ID).Quantity, 5);

    // A row that is gone is not a conflict but a missing row.
    ASSERT_TRUE(store.DeleteRecord(record.ID));
    // Callers can tell the two failures apart: after a conflict the row can be read again, while
    // here there is nothing left to read.
    EXPECT_FALSE(store.UpdateRecordAsRead(edited, edited));
    EXPECT_FALSE(store.LastFailureIsConflict());
    EXPECT_FALSE(store.LastError().empty());
    TOrmStock other = edited;
    other.ID = edited.ID + 1;
    EXPECT_FALSE(store.UpdateRecordAsRead(edited, other)) << "not the record that was read";
}

// A bulk add works inside the caller's transaction and does not end it. IDs follow the order of
// the list and are written back into the records, and a rollback takes the rows away again.
TEST_P(StockStoreContract, AddRecordsNumbersEveryRowInsideTheTransaction) {
    TDataMan& store = Store();
    std::vector<TOrmStock> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(MakeRecord("row" + std::to_string(i)));
    }
    ASSERT_TRUE(store.BeginTransaction());
    ASSERT_TRUE(store.AddRecords(rows)) << store.LastError();
    ASSERT_TRUE(store.CommitTransaction());
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) {
        ids.push_back(row.ID);
    }
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

    ASSERT_TRUE(store.BeginTransaction());
    std::vector<TOrmStock> undone = {MakeRecord("undone")};
    ASSERT_TRUE(store.AddRecords(undone));
    ASSERT_TRUE(store.RollbackTransaction());
    auto records = store.RetrieveRecords();
    ASSERT_TRUE(records);
    // The five committed rows remain; the sixth went with the rollback.
    EXPECT_EQ(records->size(), 5u);
}

// Deleting follows the same rule as updating: the row goes only if it still matches the record as
// read, so nobody deletes a change they have not seen.
TEST_P(StockStoreContract, ADeleteRemovesOnlyWhatIsStillAsItWasRead) {
    TDataMan& store = Store();
    TOrmStock record = MakeRecord("s");
    record.SetNotes("original");
    ASSERT_GT(store.AddRecord(record), 0);
    const TOrmStock asRead = store.RetrieveRecord(record.ID);

    // Changed by another copy since it was read: the row and the change stay.
    TOrmStock other = asRead;
    other.SetNotes("changed");
    ASSERT_TRUE(store.UpdateRecord(other, {"Notes"}));
    EXPECT_FALSE(store.DeleteRecordAsRead(asRead));
    EXPECT_TRUE(store.LastFailureIsConflict());
    EXPECT_FALSE(store.LastFailureIsStoreWide());
    EXPECT_EQ(store.RetrieveRecord(record.ID).Notes(), "changed");

    // As read: deleted. Gone: no conflict, a missing row.
    const TOrmStock reread = store.RetrieveRecord(record.ID);
    ASSERT_TRUE(store.DeleteRecordAsRead(reread)) << store.LastError();
    EXPECT_EQ(store.RetrieveRecord(record.ID).ID, 0);
    // The same call again finds no row. That is a failure with a message, but not a conflict.
    EXPECT_FALSE(store.DeleteRecordAsRead(reread));
    EXPECT_FALSE(store.LastFailureIsConflict());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_FALSE(store.DeleteRecordAsRead(TOrmStock())) << "a record without an ID";
}

TEST_P(StockStoreContract, ALookupSpellsAValueAsTheRowWithTheLowestIdDoes) {
    TDataMan& store = Store();
    // The byte-smallest spelling of each value comes later, so only the ID tells them apart.
    for (const char* technology :
         {"hydraulics", "Hydraulics", "HYDRAULICS", "Électrique", "electrique", "Air", "AIR"}) {
        TOrmStock record = MakeRecord("s");
        record.SetTechnology(technology);
        ASSERT_GT(store.AddRecord(record), 0) << store.LastError();
    }
    std::vector<std::string> values;
    ASSERT_TRUE(store.LoadLookup(TOrmStock::kTableName, "Technology", &values));
    // The list is sorted by the collation, with É among the E's; by bytes it would come last.
    EXPECT_EQ(values, (std::vector<std::string>{"Air", "Électrique", "hydraulics"}));
}

// A scan names the serial number as stored and as its label reads; the store gives those of
// the rows asked for, active or inactive, and no other.
TEST_P(StockStoreContract, RetrieveBySerialGivesTheRowsAScanNames) {
    TDataMan& store = Store();
    // "SN-10" and "XSN-1" contain "SN-1" and catch a match on part of the text. "5000" and "axb"
    // would be found if "50%" and "a_b" were used as LIKE patterns.
    std::vector<TOrmStock> rows{
        MakeRecord("SN-1"),        MakeRecord("sn-1", false),  MakeRecord("S N_1", false),
        MakeRecord("SN-1", false), MakeRecord("SN-10", false), MakeRecord("XSN-1", false),
        MakeRecord("50%", false),  MakeRecord("5000", false),  MakeRecord("a_b", false),
        MakeRecord("axb", false),
    };
    ASSERT_TRUE(store.AddRecords(rows)) << store.LastError();
    const auto serials = [&store](std::string_view scanned, bool active) {
        std::vector<std::string> found;
        const auto records =
            store.RetrieveBySerial(scanned, active ? StockRows::Active : StockRows::Inactive);
        // The lambda returns a value, so ASSERT, which leaves with a plain return, cannot be used.
        // After a failed read the loop runs over an empty list instead.
        EXPECT_TRUE(records) << store.LastError();
        for (const TOrmStock& record : records ? *records : TOrmStockList()) {
            found.emplace_back(record.SerialNo());
        }
        return found;
    };
    using Serials = std::vector<std::string>;
    EXPECT_EQ(serials("SN-1", true), Serials{"SN-1"});
    // A scan in capitals also finds the row stored in lower case. "S N_1" is not found, because
    // its label keeps the space.
    EXPECT_EQ(serials("SN-1", false), (Serials{"sn-1", "SN-1"}));
    // All rows, active and inactive, in ID order.
    const auto all = store.RetrieveBySerial("SN-1", StockRows::All);
    ASSERT_TRUE(all) << store.LastError();
    Serials allFound;
    for (const TOrmStock& record : *all) {
        allFound.emplace_back(record.SerialNo());
    }
    EXPECT_EQ(allFound, (Serials{"SN-1", "sn-1", "SN-1"}));
    // Typed as stored, lower case is that text alone.
    EXPECT_EQ(serials("sn-1", false), Serials{"sn-1"});
    // What the barcode leaves out, here the underscore, the scan does not hold.
    EXPECT_EQ(serials("S N1", false), Serials{"S N_1"});
    // A percent sign is a character of the label, not any text.
    EXPECT_EQ(serials("50%", false), Serials{"50%"});
    // Typed exactly as stored, underscore included, the row is found as well.
    EXPECT_EQ(serials("a_b", false), Serials{"a_b"});
    EXPECT_TRUE(serials("SN-2", false).empty());
    // An empty scan names no row rather than all of them.
    EXPECT_TRUE(serials("", false).empty());
}

namespace {

std::vector<std::int64_t> IdsOf(const TOrmStockList& records) {
    std::vector<std::int64_t> ids;
    for (const auto& record : records) {
        ids.push_back(record.ID);
    }
    return ids;
}

// Five rows, 2 and 4 inactive, 3 deleted and 1 written again after the others.
void AddMixedRows(TDataMan& store) {
    for (const bool active : {true, false, true, false, true}) {
        TOrmStock record = MakeRecord("s", active);
        ASSERT_GT(store.AddRecord(record), 0) << store.LastError();
    }
    ASSERT_TRUE(store.DeleteRecord(3));
    TOrmStock first = store.RetrieveRecord(1);
    first.SetNotes("written last");
    // PostgreSQL stores an updated row as a new version, which may lie behind the others. Without
    // sorting, row 1 could come last.
    ASSERT_TRUE(store.UpdateRecord(first, {"Notes"}));
}

// A choice of rows and the IDs it must give after AddMixedRows. Row 3 is deleted and so belongs to
// none of them.
struct RowsCase {
    const char* Name;
    StockRows Rows;
    std::vector<std::int64_t> Ids;
};

const RowsCase kRowsCases[] = {
    {"every row", StockRows::All, {1, 2, 4, 5}},
    {"the active rows", StockRows::Active, {1, 5}},
    {"the inactive rows", StockRows::Inactive, {2, 4}},
};

} // namespace

TEST_P(StockStoreContract, RetrieveRecordsGivesTheChosenRowsInIdOrder) {
    TDataMan& store = Store();
    AddMixedRows(store);
    for (const auto& test : kRowsCases) {
        const auto records = store.RetrieveRecords(test.Rows);
        ASSERT_TRUE(records) << test.Name << ": " << store.LastError();
        EXPECT_EQ(IdsOf(*records), test.Ids) << test.Name;
    }
    // Row 1 comes first although it was written last, and it carries the new notes.
    EXPECT_EQ(store.RetrieveRecords()->front().Notes(), "written last");
}

TEST_P(StockStoreContract, RetrieveRecordsByIdsGivesEachNamedRowOnceInIdOrder) {
    TDataMan& store = Store();
    AddMixedRows(store);
    // Row 3 is deleted, 99 was never given out, 0 and -2 are no IDs, and 1 is named twice. That
    // leaves 1, 2 and 5, each once.
    const std::int64_t named[] = {5, 3, 1, 99, 1, 0, -2, 2};
    const auto records = store.RetrieveRecordsByIds(named);
    ASSERT_TRUE(records) << store.LastError();
    EXPECT_EQ(IdsOf(*records), (std::vector<std::int64_t>{1, 2, 5}));
    EXPECT_EQ(records->front().Notes(), "written last");
    // An empty request succeeds with no rows; it must neither fail nor be taken as a request for
    // every row.
    const auto none = store.RetrieveRecordsByIds({});
    ASSERT_TRUE(none) << store.LastError();
    EXPECT_TRUE(none->empty());
}

TEST_P(StockStoreContract, VisitRecordsHandsOverTheChosenRowsInIdOrder) {
    TDataMan& store = Store();
    int calls = 0;
    // The visitor's result says whether to go on; ++calls is nonzero and so counts as true. A
    // visit without rows still returns true, as nothing stopped it.
    EXPECT_TRUE(store.VisitRecords(StockRows::All, [&calls](TOrmStockList&) { return ++calls; }));
    EXPECT_EQ(calls, 0) << "an empty table has no batch";
    AddMixedRows(store);
    for (const auto& test : kRowsCases) {
        TOrmStockList visited;
        EXPECT_TRUE(store.VisitRecords(test.Rows,
                                       [&visited](TOrmStockList& batch) {
                                           // The batch is handed over as a changeable reference,
                                           // so the visitor may move the records out instead of
                                           // copying them.
                                           for (auto& record : batch) {
                                               visited.push_back(std::move(record));
                                           }
                                           return true;
                                       }))
            << test.Name << ": " << store.LastError();
        EXPECT_EQ(IdsOf(visited), test.Ids) << test.Name;
    }
}

TEST_P(StockStoreContract, AVisitTheVisitorStopsLeavesTheStoreAndItsTransactionUsable) {
    TDataMan& store = Store();
    AddMixedRows(store);
    const auto stop = [](TOrmStockList&) { return false; };
    // A stopped visit returns false, as a failed one does; the empty LastError shows that it was
    // the visitor's choice.
    EXPECT_FALSE(store.VisitRecords(StockRows::All, stop));
    EXPECT_TRUE(store.LastError().empty()) << store.LastError();
    ASSERT_TRUE(store.BeginTransaction());
    TOrmStock added = MakeRecord("added");
    ASSERT_GT(store.AddRecord(added), 0);
    // Stopping halfway must leave no unfinished read behind and must not spoil the open
    // transaction. The read that follows still sees the row added but not yet committed, and the
    // commit goes through.
    EXPECT_FALSE(store.VisitRecords(StockRows::Active, stop));
    EXPECT_TRUE(store.LastError().empty()) << store.LastError();
    const auto inside = store.RetrieveRecords(StockRows::Active);
    ASSERT_TRUE(inside) << store.LastError();
    EXPECT_EQ(IdsOf(*inside), (std::vector<std::int64_t>{1, 5, added.ID}));
    ASSERT_TRUE(store.CommitTransaction()) << store.LastError();
    // Four rows from AddMixedRows and the added one.
    EXPECT_EQ(store.RetrieveRecords()->size(), 5u);
}
