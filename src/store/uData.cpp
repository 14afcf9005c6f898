/*
 * Passes record, lookup and transaction calls on to the one StockStore it owns, refusing bad
 * arguments before the store is called. Operations that can be refused here call Begin() first,
 * which forgets the last refusal; a failed check then goes through Refuse(). LastError() and the
 * LastFailure... methods choose between that refusal and the store's own state. An operation that
 * skipped Begin() would therefore leave an old refusal hiding a newer store error.
 */
#include "store/uData.h"

#include "common/ascii_case.h"
#include "store/sqlite_stock_store.h"

#include <algorithm>
#include <cctype>

std::unique_ptr<TDataMan> DataMan;

namespace {

// Savepoint names are written into the statement text, so only plain identifiers pass.
bool IsPlainIdentifier(const std::string& name) {
    // An empty name has to be refused here, because all_of is true for an empty range. "step_1"
    // passes, while "1step" and "a b" do not.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string TrimControlCodes(std::string text) {
    // Without the cast, UTF-8 bytes from 128 up would be negative where char is signed, and would
    // be trimmed as control codes.
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto first = std::find_if_not(text.begin(), text.end(), isControl);
    // base() turns the reverse position into the one just after the last kept character. For " ab
    // " first is 1 and last is 3, which gives "ab". A text of control codes alone has first at its
    // end and last at its beginning, so the comparison below yields an empty string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isControl).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

TDataMan::TDataMan(const std::string& fileName, std::chrono::milliseconds busyTimeout)
    : TDataMan(std::make_unique<SqliteStockStore>(fileName, busyTimeout)) {}

TDataMan::TDataMan(std::unique_ptr<StockStore> store) : Store(std::move(store)) {}

TDataMan::~TDataMan() = default;

void TDataMan::Begin() {
    FRefused = false;
    FRefusal.clear();
}

// The result is false in every case, so an operation that returns bool can refuse and return in
// one statement; those with another result type ignore it.
bool TDataMan::Refuse(std::string reason) {
    FRefused = true;
    FRefusal = std::move(reason);
    return false;
}

// After a refusal the store was not called, so its own error may still belong to an earlier
// operation. The reference is to a stored string that a later operation may change, so copy it to
// keep it.
const std::string& TDataMan::LastError() const {
    return FRefused ? FRefusal : Store->LastError();
}

// A refusal concerns the arguments of one call, so this and the next two methods answer false for
// it instead of reporting what the store last recorded.
bool TDataMan::LastFailureIsStoreWide() const {
    return !FRefused && Store->LastFailureIsStoreWide();
}

bool TDataMan::LastFailureIsConflict() const {
    return !FRefused && Store->LastFailureIsConflict();
}

bool TDataMan::LastFailureIsUnreachable() const {
    return !FRefused && Store->LastFailureIsUnreachable();
}

const std::string& TDataMan::FileName() const {
    return Store->Name();
}

bool TDataMan::WatchOthersChanges() {
    return Store->WatchOthersChanges();
}

StoreChanges TDataMan::TakeOthersChanges() {
    return Store->TakeOthersChanges();
}

// An ID below 1 gets an empty text without a call to the store. Begin() is not called, so the last
// refusal stays readable.
std::string TDataMan::ChangeStamp(std::int64_t id) {
    return id > 0 ? Store->ChangeStamp(id) : std::string();
}

void TDataMan::SetBusyTimeout(std::chrono::milliseconds timeout) {
    Store->SetBusyTimeout(timeout);
}

bool TDataMan::WasReplaced() const {
    return Store->WasReplaced();
}

std::string TDataMan::ReplacedMessage() const {
    return Store->ReplacedMessage();
}

LookupResult TDataMan::LoadLookup(const char* recordType, const std::string& columnName,
                                  std::vector<std::string>* target) {
    Begin();
    // Both pointers are checked before `target` is emptied and before `recordType` is compared or
    // joined into a message.
    if (target == nullptr || recordType == nullptr) {
        Refuse({});
        return LookupResult::lrFailed;
    }
    target->clear();
    // The column name is written into the statement text, so only the table's own text columns
    // are accepted.
    const StockTableColumn* column = FindStockTableColumn(columnName);
    // The table name matches in any ASCII case. The null test has to stand before the read of
    // Kind, since an unknown column name gives no column.
    if (!EqualIgnoringAsciiCase(recordType, TOrmStock::kTableName) || column == nullptr ||
        column->Kind != ColumnKind::Text) {
        Refuse("no text column \"" + columnName + "\" in " + recordType);
        return LookupResult::lrFailed;
    }
    std::vector<std::string> values;
    // The values are read into a local list, so a failed read leaves `target` empty and never
    // partly filled.
    if (!Store->LoadLookup(*column, values)) {
        return LookupResult::lrFailed;
    }
    for (auto& value : values) {
        value = TrimControlCodes(std::move(value));
    }
    *target = std::move(values);
    return target->empty() ? LookupResult::lrNone : LookupResult::lrValues;
}

std::unique_ptr<TOrmStockList> TDataMan::RetrieveRecords(StockRows rows) {
    Begin();
    return Store->RetrieveRecords(rows);
}

std::unique_ptr<TOrmStockList> TDataMan::RetrieveRecordsByIds(std::span<const std::int64_t> ids) {
    Begin();
    return Store->RetrieveRecordsByIds(ids);
}

bool TDataMan::VisitRecords(StockRows rows, const RecordBatchVisitor& visitor) {
    Begin();
    return Store->VisitRecords(rows, visitor);
}

std::unique_ptr<TOrmStockList> TDataMan::RetrieveBySerial(std::string_view scanned,
                                                          StockRows rows) {
    Begin();
    return Store->RetrieveBySerial(scanned, rows);
}

TOrmStock TDataMan::RetrieveRecord(std::int64_t id) {
    Begin();
    // An ID of 0 or less is refused without a read, and the empty record returned has ID 0, the
    // same sign of "none" that callers test for.
    if (id < 1) {
        Refuse({});
        return {};
    }
    return Store->RetrieveRecord(id);
}

std::int64_t TDataMan::AddRecord(TOrmStock& record) {
    Begin();
    // The old ID is cleared before the store sees the record, so adding a copy of record 7 does
    // not carry the 7 along.
    record.ID = 0;
    record.ID = Store->AddRecord(record);
    return record.ID;
}

bool TDataMan::UpdateRecord(const TOrmStock& record, const std::vector<std::string>& columns) {
    Begin();
    if (record.ID == 0) {
        return Refuse("the record has no ID");
    }
    std::vector<const StockTableColumn*> written;
    // An empty list means all columns. The loop variable must stay a reference: the pointers go
    // into kStockTableColumns itself, and pointers to a copy would dangle after each pass.
    if (columns.empty()) {
        for (const auto& column : kStockTableColumns) {
            written.push_back(&column);
        }
    }
    for (const auto& name : columns) {
        const StockTableColumn* column = FindStockTableColumn(name);
        // One unknown name refuses the whole update before the store is called, so the valid names
        // listed before it are not written either.
        if (column == nullptr) {
            return Refuse("no column \"" + name + "\"");
        }
        written.push_back(column);
    }
    return Store->UpdateRecord(record, written);
}

bool TDataMan::AddRecords(std::span<TOrmStock> records) {
    Begin();
    return Store->AddRecords(records);
}

// These come from the store's own handling of rows, not from Refuse(), so Begin() does not clear
// them.
const std::vector<std::string>& TDataMan::RefusalReasons() const {
    return Store->RefusalReasons();
}

bool TDataMan::UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) {
    Begin();
    // Both copies must carry the same nonzero ID, since the comparison with `asRead` and the write
    // concern a single row.
    if (record.ID == 0 || asRead.ID != record.ID) {
        return Refuse("the record has no ID, or not the one it was read with");
    }
    return Store->UpdateRecordAsRead(asRead, record);
}

bool TDataMan::DeleteRecord(std::int64_t id) {
    Begin();
    return Store->DeleteRecord(id);
}

bool TDataMan::DeleteRecordAsRead(const TOrmStock& asRead) {
    Begin();
    if (asRead.ID == 0) {
        return Refuse("the record has no ID");
    }
    return Store->DeleteRecordAsRead(asRead);
}

bool TDataMan::BeginTransaction() {
    Begin();
    return Store->BeginTransaction();
}

bool TDataMan::CommitTransaction() {
    Begin();
    return Store->CommitTransaction();
}

bool TDataMan::RollbackTransaction() {
    Begin();
    return Store->RollbackTransaction();
}

bool TDataMan::Savepoint(const std::string& name) {
    return AtSavepoint(&StockStore::Savepoint, name);
}

bool TDataMan::ReleaseSavepoint(const std::string& name) {
    return AtSavepoint(&StockStore::ReleaseSavepoint, name);
}

bool TDataMan::RollbackToSavepoint(const std::string& name) {
    return AtSavepoint(&StockStore::RollbackToSavepoint, name);
}

bool TDataMan::AtSavepoint(bool (StockStore::*step)(const std::string&), const std::string& name) {
    Begin();
    // The unary star binds before the member pointer operator, so this calls `step` on the store
    // that the pointer owns. All three savepoint methods pass through this one name check.
    return IsPlainIdentifier(name) ? (*Store.*step)(name) : Refuse("invalid savepoint name");
}
