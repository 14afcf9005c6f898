#include "store/server/server_store.h"
#include "store/server/server_states.h"

#include "store/serial_query.h"

#include "store/add_row_by_row.h"
#include "store/server/server_copy.h"
#include "store/server/server_parameters.h"
#include "store/server/server_rows.h"
#include "store/server/server_values.h"
#include "store/store_wait.h"
#include "store/system_nocase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <libpq-fe.h>
#include <vector>

namespace {

// Rows fetched from a cursor per round trip, and rows sent per COPY.
constexpr int kFetchRows = 10000;
constexpr std::size_t kCopyRows = 10000;
constexpr const char* kBatchSavepoint = "stock_batch";
// The range of the count a quantity is read into, as the server writes its ends, so a stored
// value beyond it compares as the value it is read as.
constexpr const char* kLeastQuantity = "-922337203685477.5807";
constexpr const char* kGreatestQuantity = "922337203685477.5807";

// The condition that the row still holds what `asRead` held as this store reads it, each
// column's value bound to the next numbered mark after `mark`: a null is read as empty, false
// or 0, texts compare byte for byte, and a quantity is compared as it is read (held within the
// count's range, digits past the fourth decimal dropped), so it needs no round trip through
// the count.
std::string AsReadCondition(const TOrmStock& asRead, ServerParameters& parameters, int& mark) {
    std::string condition;
    for (const auto& column : kStockTableColumns) {
        const std::string name(column.Name);
        const std::string value = "$" + std::to_string(++mark);
        condition += condition.empty() ? "" : " AND ";
        switch (column.Kind) {
        case ColumnKind::Text:
            condition += "COALESCE(" + name + ", '')=" + value;
            break;
        case ColumnKind::Flag:
            condition += "(COALESCE(" + name + ", 0)<>0)=" + value;
            break;
        case ColumnKind::Quantity:
            condition += std::string("trunc(LEAST(GREATEST(COALESCE(") + name + ", 0), " +
                         kLeastQuantity + "), " + kGreatestQuantity + "), 4)=" + value;
            break;
        }
        parameters.Compared(asRead, column);
    }
    return condition;
}

// The UPDATE of the record's `columns` in its row, up to and with "WHERE ID=$n": each column's
// value and then the ID bound to the next marks after `mark`, which is left at the last.
std::string UpdateOfColumns(const TOrmStock& record,
                            std::span<const StockTableColumn* const> columns,
                            ServerParameters& parameters, int& mark) {
    std::string sql = std::string("UPDATE ") + TOrmStock::kTableName + " SET ";
    for (const StockTableColumn* column : columns) {
        sql += mark == 0 ? "" : ", ";
        sql += std::string(column->Name) + "=$" + std::to_string(++mark);
        parameters.Column(record, *column);
    }
    parameters.Integer(record.ID);
    return sql + " WHERE ID=$" + std::to_string(++mark);
}

// The condition that chooses the rows; it holds no values from outside.
std::string RowsCondition(StockRows rows) {
    switch (rows) {
    case StockRows::All:
        break;
    case StockRows::Active:
        return "IsActive=1";
    case StockRows::Inactive:
        return "IsActive IS DISTINCT FROM 1";
    }
    return {};
}

// A visitor that moves every batch to the end of `records`.
RecordBatchVisitor AppendingTo(TOrmStockList& records) {
    return [&records](TOrmStockList& batch) {
        if (records.empty()) {
            records = std::move(batch);
        } else {
            std::move(batch.begin(), batch.end(), std::back_inserter(records));
        }
        return true;
    };
}

} // namespace

void ServerStockStore::ResultFree::operator()(pg_result* result) const {
    PQclear(result);
}

ServerStockStore::~ServerStockStore() {
    PQfinish(FConnection);
}

bool ServerStockStore::Connected() {
    // Between transactions nothing is due from the server, so anything that arrives is its
    // goodbye: reading without waiting tells a connection the server closed (a restart) before
    // the next statement is sent, and that statement then goes over a new one. The first read
    // may take the server's last message, the second then finds the connection's end.
    for (int read = 0; read < 2 && !FInTransaction && PQstatus(FConnection) == CONNECTION_OK;
         ++read) {
        PQconsumeInput(FConnection);
    }
    if (PQstatus(FConnection) == CONNECTION_OK) {
        return true;
    }
    if (FInTransaction) {
        FLastError = "the connection to the server was lost; the server has undone the open "
                     "transaction";
        FLastState = kConnectionLost;
        return false;
    }
    {
        const StoreWait waiting;
        PQreset(FConnection);
    }
    if (PQstatus(FConnection) != CONNECTION_OK) {
        FLastError = "cannot reach the server: " + TrimmedMessage(PQerrorMessage(FConnection));
        FLastState = kCannotConnect;
        return false;
    }
    ResumeWatching();
    // The new connection starts with the server's settings.
    return ApplySessionSettings();
}

ServerStockStore::Result ServerStockStore::Run(const std::string& sql,
                                               const ServerParameters& parameters, int expected) {
    if (!Connected()) {
        return nullptr;
    }
    const StoreWait waiting;
    Result result(PQexecParams(FConnection, sql.c_str(), parameters.Count(), nullptr,
                               parameters.Values(), parameters.Lengths(), parameters.Formats(), 0));
    if (!result || PQresultStatus(result.get()) != expected) {
        Fail(result.get());
        return nullptr;
    }
    return result;
}

ServerStockStore::Result ServerStockStore::Run(const std::string& sql, int expected) {
    return Run(sql, ServerParameters(), expected);
}

bool ServerStockStore::Execute(const std::string& sql) {
    return Run(sql, PGRES_COMMAND_OK) != nullptr;
}

bool ServerStockStore::Fail(const pg_result* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    FLastState = state ? state : "";
    // The server's own words (a trigger's RAISE among them) and its detail, without the
    // severity before them and the context of the function that raised them after.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    FLastError = primary ? std::string(primary) + (detail ? std::string(" (") + detail + ")" : "")
                         : TrimmedMessage(result ? PQresultErrorMessage(result) : "");
    if (FLastState == kNotInRepertoire) {
        FLastError = "the server cannot store this text: " + FLastError;
    }
    if (FLastState == kLockNotAvailable) {
        FLastError = "another connection holds a lock on the record and did not release it "
                     "within the wait: " +
                     FLastError;
    }
    if (FLastError.empty()) {
        FLastError = TrimmedMessage(PQerrorMessage(FConnection));
    }
    if (PQstatus(FConnection) != CONNECTION_OK) {
        FLastState = kConnectionLost;
        FLastError = "the connection to the server was lost: " + FLastError;
    }
    if (FLastError.empty()) {
        FLastError = "the server gave an unexpected answer";
    }
    return false;
}

void ServerStockStore::ClearError() {
    FLastError.clear();
    FLastState.clear();
    FConflict = false;
}

bool ServerStockStore::LastFailureIsStoreWide() const {
    if (PQstatus(FConnection) != CONNECTION_OK) {
        return true;
    }
    // Connection, resources, shut-down, system and internal faults; no right to write; a
    // transaction that only reads; login and database faults.
    static const char* const kStoreWideClasses[] = {"08", "53", "57", "58", "XX", "28", "3D", "F0"};
    static const char* const kStoreWideStates[] = {"42501", "25006", "25P02"};
    for (const char* prefix : kStoreWideClasses) {
        if (FLastState.starts_with(prefix)) {
            return true;
        }
    }
    return std::find(std::begin(kStoreWideStates), std::end(kStoreWideStates), FLastState) !=
           std::end(kStoreWideStates);
}

bool ServerStockStore::LastFailureIsUnreachable() const {
    return FLastState == kConnectionLost || FLastState == kCannotConnect;
}

bool ServerStockStore::LoadLookup(const StockTableColumn& column,
                                  std::vector<std::string>& values) {
    ClearError();
    // Only a name from the column table is written into the statement text.
    const std::string c(column.Name);
    const Result lookup = Run("SELECT " + c + ", min(ID) FROM " + TOrmStock::kTableName +
                                  " WHERE " + c + " IS NOT NULL AND " + c + " <> '' GROUP BY " + c,
                              PGRES_TUPLES_OK);
    if (!lookup) {
        return false;
    }
    // Values that differ only in case or Latin-1 accents count as one, spelled as the row with
    // the lowest ID spells it, and the order is the file's collation's.
    struct Found {
        std::string_view Value;
        std::int64_t FirstId;
    };
    std::vector<Found> found;
    for (int row = 0; row < PQntuples(lookup.get()); ++row) {
        found.push_back(
            {Field(lookup.get(), row, 0), IntegerFromText(Field(lookup.get(), row, 1))});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const int order = CompareSystemNoCase(a.Value, b.Value);
        return order != 0 ? order < 0 : a.FirstId < b.FirstId;
    });
    const auto last = std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return CompareSystemNoCase(a.Value, b.Value) == 0;
    });
    for (auto value = found.begin(); value != last; ++value) {
        values.emplace_back(value->Value);
    }
    return true;
}

std::unique_ptr<TOrmStockList> ServerStockStore::RetrieveRecords(StockRows rows) {
    ClearError();
    auto records = std::make_unique<TOrmStockList>();
    return CopyRows(RowsCondition(rows), *records) ? std::move(records) : nullptr;
}

std::unique_ptr<TOrmStockList>
ServerStockStore::RetrieveRecordsByIds(std::span<const std::int64_t> ids) {
    ClearError();
    std::string array = "{";
    for (const std::int64_t id : ids) {
        array += (array.size() > 1 ? "," : "") + std::to_string(id);
    }
    ServerParameters parameters;
    parameters.Written(array + "}");
    auto records = std::make_unique<TOrmStockList>();
    return VisitWhere("ID = ANY($1::bigint[])", parameters, AppendingTo(*records))
               ? std::move(records)
               : nullptr;
}

bool ServerStockStore::VisitRecords(StockRows rows, const RecordBatchVisitor& visitor) {
    ClearError();
    return VisitWhere(RowsCondition(rows), ServerParameters(), visitor);
}

std::unique_ptr<TOrmStockList> ServerStockStore::RetrieveBySerial(std::string_view scanned,
                                                                  StockRows rows) {
    ClearError();
    ServerParameters parameters;
    parameters.Text(scanned);
    std::string serial = "SerialNo=$1";
    const std::string pattern = SerialLikePattern(scanned);
    if (!pattern.empty()) {
        serial += " OR SerialNo ILIKE $2 ESCAPE '!'";
        parameters.Text(pattern);
    }
    const std::string chosen = RowsCondition(rows);
    const std::string condition = chosen.empty() ? serial : chosen + " AND (" + serial + ")";
    auto records = std::make_unique<TOrmStockList>();
    if (!VisitWhere(condition, parameters, AppendingTo(*records))) {
        return nullptr;
    }
    KeepSerialMatches(*records, scanned);
    return records;
}

bool ServerStockStore::VisitWhere(const std::string& condition, const ServerParameters& parameters,
                                  const RecordBatchVisitor& visitor) {
    std::string sql = "SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName;
    if (!condition.empty()) {
        sql += " WHERE " + condition;
    }
    sql += " ORDER BY ID";
    // A cursor lives in a transaction: the caller's, or one of its own that only reads.
    const bool ownTransaction = !FInTransaction;
    if (ownTransaction && !Execute("BEGIN READ ONLY")) {
        return false;
    }
    const bool read = ReadRows(sql, parameters, visitor);
    if (ownTransaction) {
        const std::string reason = FLastError;
        const std::string state = FLastState;
        const bool ended = PQstatus(FConnection) != CONNECTION_OK ||
                           (read ? Execute("COMMIT") : Execute("ROLLBACK"));
        if (!read || !ended) {
            FLastError = read ? FLastError : reason;
            FLastState = read ? FLastState : state;
            return false;
        }
    }
    return read;
}

bool ServerStockStore::ReadRows(const std::string& query, const ServerParameters& parameters,
                                const RecordBatchVisitor& visitor) {
    if (!Run("DECLARE stock_rows NO SCROLL CURSOR FOR " + query, parameters, PGRES_COMMAND_OK)) {
        return false;
    }
    const std::string fetch = "FETCH FORWARD " + std::to_string(kFetchRows) + " FROM stock_rows";
    for (;;) {
        const Result batch = Run(fetch, PGRES_TUPLES_OK);
        if (!batch) {
            return false;
        }
        TOrmStockList records;
        AppendRecords(batch.get(), records);
        if (!records.empty() && !visitor(records)) {
            // A read's own transaction takes its cursor with it; the caller's keeps it open.
            if (FInTransaction) {
                Execute("CLOSE stock_rows");
            }
            return false;
        }
        if (PQntuples(batch.get()) < kFetchRows) {
            break;
        }
    }
    return Execute("CLOSE stock_rows");
}

TOrmStock ServerStockStore::RetrieveRecord(std::int64_t id) {
    ClearError();
    ServerParameters parameters;
    parameters.Integer(id);
    const Result row =
        Run("SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName + " WHERE ID=$1",
            parameters, PGRES_TUPLES_OK);
    TOrmStockList records;
    if (row) {
        AppendRecords(row.get(), records);
    }
    return records.empty() ? TOrmStock() : std::move(records.front());
}

std::int64_t ServerStockStore::AddRecord(const TOrmStock& record) {
    ClearError();
    ServerParameters parameters;
    parameters.Record(record);
    std::string marks;
    for (std::size_t i = 1; i <= kStockTableColumns.size(); ++i) {
        marks += (i == 1 ? "$" : ", $") + std::to_string(i);
    }
    const Result inserted = Run(std::string("INSERT INTO ") + TOrmStock::kTableName + " (" +
                                    StoredColumnList() + ") VALUES (" + marks + ") RETURNING ID",
                                parameters, PGRES_TUPLES_OK);
    // A trigger that skips the row leaves nothing to return.
    if (!inserted || PQntuples(inserted.get()) != 1) {
        return inserted ? Fail(nullptr) : 0;
    }
    return IntegerFromText(Field(inserted.get(), 0, 0));
}

bool ServerStockStore::CopyBatch(std::span<TOrmStock> records) {
    if (!Connected()) {
        return false;
    }
    // One text, so the batch costs two round trips: the savepoint that undoes a refused
    // batch, the sequence's last value, the rows in one COPY (the server's bulk path, which
    // numbers them from the sequence in the order they come) and this session's last number.
    // When the sequence hands out one number at a time and no one else took one meanwhile, the
    // rows have the numbers after the last value before, up to this session's last.
    const std::string sequence =
        std::string("pg_get_serial_sequence('") + TOrmStock::kTableName + "', 'id')";
    const StoreWait waiting;
    const ServerResults results = RunWithCopyIn(
        FConnection,
        std::string("SAVEPOINT ") + kBatchSavepoint +
            "; SELECT COALESCE(pg_sequence_last_value(seqrelid), 0) FROM pg_sequence WHERE "
            "seqrelid = " +
            sequence + "::regclass AND seqcache = 1 AND seqincrement = 1; COPY " +
            TOrmStock::kTableName + " (" + StoredColumnList() +
            ") FROM STDIN (FORMAT binary); SELECT currval(" + sequence + ")",
        records);
    constexpr std::size_t kStatements = 4;
    const pg_result* failed = results.back().get();
    if (results.size() != kStatements || PQresultStatus(failed) != PGRES_TUPLES_OK) {
        return Fail(failed);
    }
    pg_result* before = results[1].get();
    pg_result* copied = results[2].get();
    pg_result* last = results[3].get();
    const auto count = static_cast<std::int64_t>(records.size());
    // A trigger that skips a row stores fewer rows than were sent; numbers not known to be
    // this batch's leave its rows to go one by one.
    if (IntegerFromText(PQcmdTuples(copied)) != count || PQntuples(before) != 1 ||
        PQgetisnull(last, 0, 0) ||
        IntegerFromText(Field(last, 0, 0)) - IntegerFromText(Field(before, 0, 0)) != count) {
        return Fail(nullptr);
    }
    const std::int64_t first = IntegerFromText(Field(before, 0, 0)) + 1;
    for (std::int64_t row = 0; row < count; ++row) {
        records[static_cast<std::size_t>(row)].ID = first + row;
    }
    return true;
}

bool ServerStockStore::AddRecords(std::span<TOrmStock> records) {
    ClearError();
    FRefusals.clear();
    for (TOrmStock& record : records) {
        record.ID = 0;
    }
    const bool ownTransaction = !FInTransaction;
    if (ownTransaction && !BeginTransaction()) {
        return false;
    }
    std::vector<std::string> refusals;
    bool stored = true;
    for (std::size_t start = 0; stored && start < records.size(); start += kCopyRows) {
        const auto batch = records.subspan(start, std::min(kCopyRows, records.size() - start));
        if (CopyBatch(batch)) {
            stored = ReleaseSavepoint(kBatchSavepoint);
            continue;
        }
        // A refused row undoes its batch, whose rows then go one by one so only it stays out.
        stored = !LastFailureIsStoreWide() && RollbackToSavepoint(kBatchSavepoint) &&
                 AddRowByRow(*this, batch, refusals);
    }
    if (stored && ownTransaction) {
        stored = CommitTransaction();
    }
    if (!stored) {
        const std::string reason = FLastError;
        const std::string state = FLastState;
        if (ownTransaction) {
            RollbackTransaction();
        }
        for (TOrmStock& record : records) {
            record.ID = 0;
        }
        FLastError = reason;
        FLastState = state;
        return false;
    }
    FLastError = refusals.empty() ? std::string() : refusals.front();
    FRefusals = std::move(refusals);
    return true;
}

bool ServerStockStore::UpdateRecord(const TOrmStock& record,
                                    std::span<const StockTableColumn* const> columns) {
    ClearError();
    ServerParameters parameters;
    int mark = 0;
    const std::string sql = UpdateOfColumns(record, columns, parameters, mark);
    const Result updated = Run(sql, parameters, PGRES_COMMAND_OK);
    if (!updated) {
        return false;
    }
    if (std::strcmp(PQcmdTuples(updated.get()), "0") == 0) {
        FLastError = "no record with ID " + std::to_string(record.ID);
        return false;
    }
    return true;
}

bool ServerStockStore::UpdateRecordAsRead(const TOrmStock& asRead, const TOrmStock& record) {
    ClearError();
    const auto changed = ChangedColumns(asRead, record);
    if (changed.empty()) {
        return StillAsRead(asRead);
    }
    ServerParameters parameters;
    int mark = 0;
    std::string sql = UpdateOfColumns(record, changed, parameters, mark);
    sql += " AND " + AsReadCondition(asRead, parameters, mark);
    return WrittenAsRead(Run(sql, parameters, PGRES_COMMAND_OK), asRead);
}

bool ServerStockStore::DeleteRecordAsRead(const TOrmStock& asRead) {
    ClearError();
    ServerParameters parameters;
    parameters.Integer(asRead.ID);
    int mark = 1;
    const std::string condition = AsReadCondition(asRead, parameters, mark);
    return WrittenAsRead(
        Run(std::string("DELETE FROM ") + TOrmStock::kTableName + " WHERE ID=$1 AND " + condition,
            parameters, PGRES_COMMAND_OK),
        asRead);
}

bool ServerStockStore::WrittenAsRead(const Result& written, const TOrmStock& asRead) {
    if (!written) {
        return false;
    }
    if (std::strcmp(PQcmdTuples(written.get()), "0") != 0) {
        return true;
    }
    // Nothing written: the row is gone, or holds something else now, or still holds what was
    // read, in which case a trigger of the table skipped it.
    if (!StillAsRead(asRead)) {
        return false;
    }
    if (FLastError.empty()) {
        FLastError = "a trigger on the table left the record as it was";
    }
    return false;
}

bool ServerStockStore::StillAsRead(const TOrmStock& asRead) {
    ServerParameters parameters;
    parameters.Integer(asRead.ID);
    int mark = 1;
    const std::string condition = AsReadCondition(asRead, parameters, mark);
    const Result still =
        Run("SELECT " + condition + " FROM " + TOrmStock::kTableName + " WHERE ID=$1", parameters,
            PGRES_TUPLES_OK);
    if (!still) {
        return false;
    }
    if (PQntuples(still.get()) == 0) {
        FLastError = "no record with ID " + std::to_string(asRead.ID);
        return false;
    }
    if (Field(still.get(), 0, 0) != "t") {
        FConflict = true;
        FLastError = "the record was changed by someone else since it was read";
        AddChangeStampToError(asRead.ID);
        return false;
    }
    return true;
}

bool ServerStockStore::DeleteRecord(std::int64_t id) {
    ClearError();
    ServerParameters parameters;
    parameters.Integer(id);
    const Result removed = Run(std::string("DELETE FROM ") + TOrmStock::kTableName + " WHERE ID=$1",
                               parameters, PGRES_COMMAND_OK);
    if (!removed) {
        return false;
    }
    if (std::strcmp(PQcmdTuples(removed.get()), "0") == 0) {
        FLastError = "no record with ID " + std::to_string(id);
        return false;
    }
    return true;
}
