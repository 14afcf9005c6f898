#include "store/uData.h"

#include "common/ascii_case.h"
#include "store/system_nocase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

std::unique_ptr<TDataMan> DataMan;

namespace {

constexpr int kPageSize = 4096;
constexpr int kCacheSizePages = 10000;
constexpr std::chrono::milliseconds kBusyTimeout{5000};
constexpr int kNotADatabase = SQLITE_NOTADB;
constexpr double kQuantityScale = 10000.0;

// Each stored column's type text as the table's create statement spells it.
const char* ColumnType(const std::string& column) {
    if (column == "IsActive" || column == "PrintFlag") {
        return " INTEGER, ";
    }
    if (column == "Quantity") {
        return " FLOAT, ";
    }
    return " TEXT COLLATE SYSTEMNOCASE, ";
}

std::string CreateTableStatement() {
    std::string sql = std::string("CREATE TABLE ") + TOrmStock::TableName +
                      "(ID INTEGER PRIMARY KEY AUTOINCREMENT, ";
    for (const auto& column : TOrmStock::ColumnNames()) {
        sql += column + ColumnType(column);
    }
    sql.replace(sql.size() - 2, 2, ");");
    return sql;
}

std::string AddColumnStatement(const std::string& column) {
    std::string type = ColumnType(column);
    type.replace(type.size() - 2, 2, "; ");
    return std::string("ALTER TABLE ") + TOrmStock::TableName + " ADD COLUMN " + column + type;
}

bool IsStockColumn(const std::string& name) {
    const auto& columns = TOrmStock::ColumnNames();
    return std::find(columns.begin(), columns.end(), name) != columns.end();
}

// Savepoint names are written into the statement text, so only plain identifiers pass.
bool IsPlainIdentifier(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::string TrimControlCodes(std::string text) {
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto first = std::find_if_not(text.begin(), text.end(), isControl);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isControl).base();
    return first < last ? std::string(first, last) : std::string();
}

// Ten-thousandths from a stored quantity in whole units, rounded to the nearest; values beyond
// the range of the count are held at its ends: -2^63, and above the largest double below 2^63
// (2^63 itself does not fit).
std::int64_t QuantityFromStored(double units) {
    const double scaled = std::round(units * kQuantityScale);
    if (std::isnan(scaled)) {
        return 0;
    }
    constexpr double kLowest = -0x1p63;
    const double highest = std::nextafter(0x1p63, 0.0);
    return static_cast<std::int64_t>(std::clamp(scaled, kLowest, highest));
}

// A table whose IDs span fewer than twice this many is read on one connection; a longer one
// gets one connection per this many IDs, at most one per processor and kMostReadConnections.
constexpr std::int64_t kIdsPerReadConnection = 65536;
constexpr int kMostReadConnections = 16;
// IDs spread wider than this are too sparse to cut into ranges of equal width.
constexpr std::int64_t kMostRangedIds = std::int64_t{1} << 28;

const char* const kRecordColumns = "ID, SerialNo, MaterialNo, Technology, Module, LocalDescr, "
                                   "DOPDescr, Notes, IsActive, PrintFlag, Quantity";

} // namespace

// A prepared statement that is finalized when it goes out of scope.
class TDataMan::Statement {
public:
    Statement(sqlite3* connection, const std::string& sql) {
        FResult = sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()),
                                     &FStatement, nullptr);
    }
    ~Statement() { sqlite3_finalize(FStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepared() const { return FStatement != nullptr; }

    // Makes the statement ready to run again with new values.
    void Reset() {
        sqlite3_reset(FStatement);
        sqlite3_clear_bindings(FStatement);
    }

    bool Bind(int index, const BoundValue& value) {
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            FResult = sqlite3_bind_int64(FStatement, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            FResult = sqlite3_bind_double(FStatement, index, *real);
        } else {
            const auto& text = std::get<std::string>(value);
            FResult = sqlite3_bind_text64(FStatement, index, text.data(), text.size(),
                                          SQLITE_STATIC, SQLITE_UTF8);
        }
        return FResult == SQLITE_OK;
    }

    // An empty text is bound as '' even when it points nowhere, since SQLite takes a null
    // pointer for NULL.
    bool BindText(int index, std::string_view text) {
        const char* bytes = text.data() != nullptr ? text.data() : "";
        FResult =
            sqlite3_bind_text64(FStatement, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8);
        return FResult == SQLITE_OK;
    }

    // Steps once: true while a row is available. Done() tells a normal end from a failure.
    bool Step() {
        FResult = sqlite3_step(FStatement);
        return FResult == SQLITE_ROW;
    }
    bool Done() const { return FResult == SQLITE_DONE; }

    int ColumnCount() const { return sqlite3_column_count(FStatement); }
    int ParameterCount() const { return sqlite3_bind_parameter_count(FStatement); }

    std::string Text(int column) const { return std::string(TextView(column)); }
    // The column's text, valid until the next step.
    std::string_view TextView(int column) const {
        const auto* bytes = sqlite3_column_text(FStatement, column);
        if (bytes == nullptr) {
            return {};
        }
        return {reinterpret_cast<const char*>(bytes),
                static_cast<std::size_t>(sqlite3_column_bytes(FStatement, column))};
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(FStatement, column); }
    bool Boolean(int column) const { return Integer(column) != 0; }
    std::int64_t Quantity(int column) const {
        switch (sqlite3_column_type(FStatement, column)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER: {
            const std::int64_t units = Integer(column);
            constexpr std::int64_t kLimit = INT64_MAX / 10000;
            return std::clamp(units, -kLimit, kLimit) * 10000;
        }
        default:
            return QuantityFromStored(sqlite3_column_double(FStatement, column));
        }
    }

private:
    sqlite3_stmt* FStatement = nullptr;
    int FResult = SQLITE_OK;
};

// A kept statement in use; it is reset when the use ends, so it holds no lock between uses.
// Null when the statement could not be prepared.
class TDataMan::CachedUse {
public:
    explicit CachedUse(Statement* statement) : FStatement(statement) {}
    ~CachedUse() {
        if (FStatement) {
            FStatement->Reset();
        }
    }
    CachedUse(const CachedUse&) = delete;
    CachedUse& operator=(const CachedUse&) = delete;

    explicit operator bool() const { return FStatement != nullptr; }
    Statement* operator->() { return FStatement; }

private:
    Statement* FStatement;
};

TDataMan::TDataMan(const std::string& fileName) : FFileName(fileName) {
    const auto fail = [this](int code, const std::string& reason) {
        const std::string message = "Cannot open the store \"" + FFileName + "\": " + reason;
        sqlite3_close(FConnection);
        FConnection = nullptr;
        throw StoreOpenError(code, message);
    };
    // A store is used by one thread at a time, so its connection needs no lock of its own
    // around every call.
    const int opened =
        sqlite3_open_v2(fileName.c_str(), &FConnection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        fail(opened, FConnection ? sqlite3_errmsg(FConnection) : sqlite3_errstr(opened));
    }
    sqlite3_extended_result_codes(FConnection, 1);
    SetBusyTimeout(kBusyTimeout);
    if (!Execute("PRAGMA page_size=" + std::to_string(kPageSize)) ||
        !Execute("PRAGMA cache_size=" + std::to_string(kCacheSizePages)) ||
        !Execute("select count(*) from sqlite_master")) {
        fail(kNotADatabase, FLastError);
    }
    const int registered = RegisterSystemNoCase(FConnection);
    if (registered != SQLITE_OK) {
        fail(registered, sqlite3_errmsg(FConnection));
    }
    try {
        CreateMissingTables();
    } catch (const StoreOpenError& error) {
        fail(error.Code, error.what());
    }
    struct stat identity {};
    if (stat(FFileName.c_str(), &identity) == 0) {
        FIdentityKnown = true;
        FDevice = identity.st_dev;
        FInode = identity.st_ino;
    }
}

void TDataMan::SetBusyTimeout(std::chrono::milliseconds timeout) {
    sqlite3_busy_timeout(FConnection, static_cast<int>(timeout.count()));
}

bool TDataMan::WasReplaced() const {
    struct stat now {};
    return FIdentityKnown &&
           (stat(FFileName.c_str(), &now) != 0 || now.st_dev != FDevice || now.st_ino != FInode);
}

std::string TDataMan::ReplacedMessage() const {
    return "The store \"" + FFileName +
           "\" was replaced or removed while it was open; restart the program to open it again";
}

bool TDataMan::RefusedAsReplaced() {
    if (!WasReplaced()) {
        return false;
    }
    FLastError = ReplacedMessage();
    FLastErrorCode = SQLITE_READONLY_DBMOVED;
    return true;
}

TDataMan::~TDataMan() {
    FCache.clear();
    sqlite3_close(FConnection);
}

TDataMan::CachedUse TDataMan::Cached(const std::string& sql) {
    const auto kept = FCache.find(sql);
    if (kept != FCache.end()) {
        return CachedUse(kept->second.get());
    }
    auto statement = std::make_unique<Statement>(FConnection, sql);
    if (!statement->Prepared()) {
        return CachedUse(nullptr);
    }
    return CachedUse(FCache.emplace(sql, std::move(statement)).first->second.get());
}

bool TDataMan::ExecuteCached(const std::string& sql) {
    auto statement = Cached(sql);
    if (!statement) {
        return Fail();
    }
    statement->Step();
    return statement->Done() || Fail();
}

bool TDataMan::Execute(const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(FConnection, sql.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        FLastError = message ? message : sqlite3_errstr(result);
        FLastErrorCode = result;
    }
    sqlite3_free(message);
    return result == SQLITE_OK;
}

bool TDataMan::Fail() {
    FLastError = sqlite3_errmsg(FConnection);
    FLastErrorCode = sqlite3_extended_errcode(FConnection);
    return false;
}

void TDataMan::ClearError() {
    FLastError.clear();
    FLastErrorCode = SQLITE_OK;
}

bool TDataMan::LastFailureIsStoreWide() const {
    switch (FLastErrorCode & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

void TDataMan::CreateMissingTables() {
    const auto failWith = [this](const std::string& reason) {
        throw StoreOpenError(sqlite3_extended_errcode(FConnection), reason);
    };
    bool stockExists = false;
    {
        Statement tables(FConnection, "SELECT name FROM sqlite_master WHERE type='table' AND "
                                      "name NOT LIKE 'sqlite_%';");
        if (!tables.Prepared()) {
            failWith(sqlite3_errmsg(FConnection));
        }
        while (tables.Step()) {
            stockExists =
                stockExists || EqualIgnoringAsciiCase(tables.Text(0), TOrmStock::TableName);
        }
        if (!tables.Done()) {
            failWith(sqlite3_errmsg(FConnection));
        }
    }
    std::vector<std::string> statements;
    if (!stockExists) {
        statements.push_back(CreateTableStatement());
    } else {
        std::vector<std::string> present;
        Statement columns(FConnection,
                          std::string("PRAGMA table_info(") + TOrmStock::TableName + ")");
        if (!columns.Prepared()) {
            failWith(sqlite3_errmsg(FConnection));
        }
        while (columns.Step()) {
            present.push_back(columns.Text(1));
        }
        if (!columns.Done()) {
            failWith(sqlite3_errmsg(FConnection));
        }
        for (const auto& column : TOrmStock::ColumnNames()) {
            const bool found = std::any_of(present.begin(), present.end(), [&](const auto& name) {
                return EqualIgnoringAsciiCase(name, column);
            });
            if (!found) {
                statements.push_back(AddColumnStatement(column));
            }
        }
    }
    if (statements.empty()) {
        return;
    }
    if (!Execute("BEGIN TRANSACTION;")) {
        failWith(FLastError);
    }
    for (const auto& sql : statements) {
        if (!Execute(sql)) {
            const std::string reason = FLastError;
            Execute("ROLLBACK TRANSACTION;");
            failWith(reason);
        }
    }
    if (!Execute("COMMIT TRANSACTION;")) {
        const std::string reason = FLastError;
        Execute("ROLLBACK TRANSACTION;");
        failWith(reason);
    }
}

bool TDataMan::LoadLookup(const char* recordType, const std::string& columnName,
                          std::vector<std::string>* target) {
    ClearError();
    if (target == nullptr || recordType == nullptr) {
        return false;
    }
    target->clear();
    // The column name is written into the statement text, so only the table's own text columns
    // are accepted.
    if (!EqualIgnoringAsciiCase(recordType, TOrmStock::TableName) || !IsStockColumn(columnName) ||
        std::string_view(ColumnType(columnName)) != " TEXT COLLATE SYSTEMNOCASE, ") {
        FLastError = "no text column \"" + columnName + "\" in " + recordType;
        return false;
    }
    const std::string& c = columnName;
    Statement lookup(FConnection, "SELECT DISTINCT " + c + " FROM " + TOrmStock::TableName +
                                      " WHERE " + c + " IS NOT NULL AND " + c +
                                      " <> \"\" ORDER BY " + c);
    if (!lookup.Prepared()) {
        return Fail();
    }
    if (lookup.ColumnCount() != 1) {
        return false;
    }
    std::vector<std::string> values;
    while (lookup.Step()) {
        values.push_back(TrimControlCodes(lookup.Text(0)));
    }
    if (!lookup.Done()) {
        return Fail();
    }
    *target = std::move(values);
    return !target->empty();
}

bool TDataMan::ReadRecords(Statement& select, TOrmStockList& records) {
    while (select.Step()) {
        TOrmStock& record = records.emplace_back();
        record.ID = select.Integer(0);
        // SQLite keeps each column's text until the next step, so the seven texts go into the
        // record's block in one copy.
        TOrmStock::TTexts texts;
        for (std::size_t i = 0; i < TOrmStock::TextCount; ++i) {
            texts[i] = select.TextView(static_cast<int>(i) + 1);
        }
        record.AssignTexts(texts);
        record.IsActive = select.Boolean(8);
        record.PrintFlag = select.Boolean(9);
        record.Quantity = select.Quantity(10);
    }
    return select.Done();
}

std::unique_ptr<TOrmStockList> TDataMan::RetrieveRecords(const std::string& where,
                                                         const std::vector<BoundValue>& values) {
    ClearError();
    if (auto records = RetrieveInIdRanges(where, values)) {
        return records;
    }
    return RetrieveOnOneConnection(where, values);
}

std::unique_ptr<TOrmStockList>
TDataMan::RetrieveOnOneConnection(const std::string& where, const std::vector<BoundValue>& values) {
    std::string sql = std::string("SELECT ") + kRecordColumns + " FROM " + TOrmStock::TableName;
    if (!where.empty()) {
        sql += " WHERE " + where;
    }
    Statement select(FConnection, sql);
    if (!select.Prepared()) {
        Fail();
        return nullptr;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!select.Bind(static_cast<int>(i + 1), values[i])) {
            Fail();
            return nullptr;
        }
    }
    auto records = std::make_unique<TOrmStockList>();
    if (!ReadRecords(select, *records)) {
        Fail();
        return nullptr;
    }
    return records;
}

std::unique_ptr<TOrmStockList> TDataMan::RetrieveInIdRanges(const std::string& where,
                                                            const std::vector<BoundValue>& values) {
    const char* file = sqlite3_db_filename(FConnection, "main");
    const std::int64_t processors = std::thread::hardware_concurrency();
    // BEGIN fails inside an open transaction, whose changes only this connection would see.
    if (file == nullptr || *file == '\0' || processors < 2 || !Execute("BEGIN")) {
        ClearError();
        return nullptr;
    }
    // While this connection's read holds its shared lock, no writer can change the file, so
    // every connection reads the same rows.
    struct TEndRead {
        TDataMan& Store;
        ~TEndRead() { Store.Execute("COMMIT"); }
    } endRead{*this};
    std::int64_t firstId = 0;
    std::int64_t lastId = 0;
    {
        // Each of min and max alone is one step to an end of the table.
        const std::string table = TOrmStock::TableName;
        Statement bounds(FConnection, "SELECT (SELECT min(ID) FROM " + table +
                                          "), (SELECT max(ID) FROM " + table +
                                          "), (SELECT journal_mode FROM pragma_journal_mode)");
        if (!bounds.Prepared() || !bounds.Step() || EqualIgnoringAsciiCase(bounds.Text(2), "wal")) {
            ClearError();
            return nullptr;
        }
        firstId = bounds.Integer(0);
        lastId = bounds.Integer(1);
    }
    // Counted unsigned, so IDs far apart cannot overflow.
    const std::uint64_t span =
        static_cast<std::uint64_t>(lastId) - static_cast<std::uint64_t>(firstId);
    if (lastId < firstId || span + 1 < 2 * kIdsPerReadConnection || span >= kMostRangedIds) {
        return nullptr;
    }
    const auto idCount = static_cast<std::int64_t>(span + 1);
    const auto parts = static_cast<std::size_t>(std::min(
        {idCount / kIdsPerReadConnection, processors, std::int64_t{kMostReadConnections}}));
    const std::string fileName = file;
    const std::string sql = std::string("SELECT ") + kRecordColumns + " FROM " +
                            TOrmStock::TableName + " WHERE " +
                            (where.empty() ? "" : "(" + where + ") AND ") + "ID BETWEEN ? AND ?";
    // Each part is read on a thread and connection of its own, then the parts are joined in
    // order.
    std::vector<TOrmStockList> lists(parts);
    std::vector<char> complete(parts, 0);
    const auto readPart = [&](std::size_t part) {
        const std::int64_t low =
            firstId + idCount * static_cast<std::int64_t>(part) / static_cast<std::int64_t>(parts);
        const std::int64_t end = firstId + idCount * static_cast<std::int64_t>(part + 1) /
                                               static_cast<std::int64_t>(parts);
        sqlite3* connection = nullptr;
        // No busy wait: a connection that cannot read at once leaves the read to this one.
        if (sqlite3_open_v2(fileName.c_str(), &connection,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
            RegisterSystemNoCase(connection) == SQLITE_OK) {
            try {
                Statement select(connection, sql);
                bool bound = select.Prepared() &&
                             select.ParameterCount() == static_cast<int>(values.size()) + 2;
                for (std::size_t i = 0; bound && i < values.size(); ++i) {
                    bound = select.Bind(static_cast<int>(i + 1), values[i]);
                }
                const int range = static_cast<int>(values.size());
                if (bound && select.Bind(range + 1, low) && select.Bind(range + 2, end - 1)) {
                    lists[part].reserve(static_cast<std::size_t>(end - low));
                    complete[part] = ReadRecords(select, lists[part]);
                }
            } catch (const std::bad_alloc&) {
                complete[part] = 0;
            }
        }
        sqlite3_close(connection);
    };
    {
        std::vector<std::jthread> others;
        for (std::size_t part = 1; part < parts; ++part) {
            others.emplace_back(readPart, part);
        }
        readPart(0);
    }
    if (std::find(complete.begin(), complete.end(), 0) != complete.end()) {
        return nullptr;
    }
    std::size_t total = 0;
    for (const auto& list : lists) {
        total += list.size();
    }
    auto records = std::make_unique<TOrmStockList>();
    records->reserve(total);
    for (auto& list : lists) {
        std::move(list.begin(), list.end(), std::back_inserter(*records));
        TOrmStockList().swap(list);
    }
    return records;
}

TOrmStock TDataMan::RetrieveRecord(std::int64_t id) {
    ClearError();
    if (id < 1) {
        return {};
    }
    auto records = RetrieveOnOneConnection("ID=?", {id});
    if (!records || records->empty()) {
        return {};
    }
    return std::move(records->front());
}

std::int64_t TDataMan::AddRecord(TOrmStock& record) {
    ClearError();
    record.ID = 0;
    // Inside a transaction its beginning looked already, so an import looks once, not per row.
    if (sqlite3_get_autocommit(FConnection) != 0 && RefusedAsReplaced()) {
        return 0;
    }
    static const std::string sql =
        std::string("INSERT INTO ") + TOrmStock::TableName +
        " (SerialNo, MaterialNo, Technology, Module, LocalDescr, DOPDescr, Notes, IsActive, "
        "PrintFlag, Quantity) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    auto insert = Cached(sql);
    if (!insert) {
        Fail();
        return 0;
    }
    const bool bound =
        insert->BindText(1, record.SerialNo()) && insert->BindText(2, record.MaterialNo()) &&
        insert->BindText(3, record.Technology()) && insert->BindText(4, record.Module()) &&
        insert->BindText(5, record.LocalDescr()) && insert->BindText(6, record.DOPDescr()) &&
        insert->BindText(7, record.Notes()) && insert->Bind(8, std::int64_t{record.IsActive}) &&
        insert->Bind(9, std::int64_t{record.PrintFlag}) &&
        insert->Bind(10, static_cast<double>(record.Quantity) / kQuantityScale);
    if (!bound || (insert->Step(), !insert->Done())) {
        Fail();
        return 0;
    }
    record.ID = sqlite3_last_insert_rowid(FConnection);
    return record.ID;
}

bool TDataMan::UpdateRecord(const TOrmStock& record, const std::vector<std::string>& columns) {
    ClearError();
    if (record.ID == 0) {
        FLastError = "the record has no ID";
        return false;
    }
    if (RefusedAsReplaced()) {
        return false;
    }
    const std::vector<std::string>& written = columns.empty() ? TOrmStock::ColumnNames() : columns;
    std::string sql = std::string("UPDATE ") + TOrmStock::TableName + " SET ";
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!IsStockColumn(written[i])) {
            FLastError = "no column \"" + written[i] + "\"";
            return false;
        }
        sql += (i ? ", " : "") + written[i] + "=?";
    }
    sql += " WHERE ID=?";
    Statement update(FConnection, sql);
    if (!update.Prepared()) {
        return Fail();
    }
    // The record's texts outlive the statement, so they are bound where they are. The texts
    // come first among the column names, in the record's order of them.
    const auto& names = TOrmStock::ColumnNames();
    const auto bindColumn = [&](int index, const std::string& column) {
        const auto named =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), column) - names.begin());
        if (named < TOrmStock::TextCount) {
            return update.BindText(index, record.Text(static_cast<TOrmStock::TText>(named)));
        }
        if (column == "IsActive") {
            return update.Bind(index, std::int64_t{record.IsActive});
        }
        if (column == "PrintFlag") {
            return update.Bind(index, std::int64_t{record.PrintFlag});
        }
        return update.Bind(index, static_cast<double>(record.Quantity) / kQuantityScale);
    };
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!bindColumn(static_cast<int>(i + 1), written[i])) {
            return Fail();
        }
    }
    if (!update.Bind(static_cast<int>(written.size() + 1), record.ID) ||
        (update.Step(), !update.Done())) {
        return Fail();
    }
    if (sqlite3_changes(FConnection) == 0) {
        FLastError = "no record with ID " + std::to_string(record.ID);
        return false;
    }
    return true;
}

bool TDataMan::DeleteRecord(std::int64_t id) {
    ClearError();
    if (RefusedAsReplaced()) {
        return false;
    }
    Statement remove(FConnection,
                     std::string("DELETE FROM ") + TOrmStock::TableName + " WHERE ID=?");
    if (!remove.Prepared() || !remove.Bind(1, id) || (remove.Step(), !remove.Done())) {
        return Fail();
    }
    if (sqlite3_changes(FConnection) == 0) {
        FLastError = "no record with ID " + std::to_string(id);
        return false;
    }
    return true;
}

bool TDataMan::BeginTransaction() {
    ClearError();
    if (RefusedAsReplaced()) {
        return false;
    }
    return Execute("BEGIN IMMEDIATE TRANSACTION;");
}

bool TDataMan::CommitTransaction() {
    ClearError();
    return Execute("COMMIT TRANSACTION;");
}

bool TDataMan::RollbackTransaction() {
    ClearError();
    return Execute("ROLLBACK TRANSACTION;");
}

bool TDataMan::Savepoint(const std::string& name) {
    ClearError();
    if (!IsPlainIdentifier(name)) {
        FLastError = "invalid savepoint name";
        return false;
    }
    return ExecuteCached("SAVEPOINT " + name + ";");
}

bool TDataMan::ReleaseSavepoint(const std::string& name) {
    ClearError();
    if (!IsPlainIdentifier(name)) {
        FLastError = "invalid savepoint name";
        return false;
    }
    return ExecuteCached("RELEASE SAVEPOINT " + name + ";");
}

bool TDataMan::RollbackToSavepoint(const std::string& name) {
    ClearError();
    if (!IsPlainIdentifier(name)) {
        FLastError = "invalid savepoint name";
        return false;
    }
    // Rolling back to a savepoint keeps it open; release it so the names do not pile up.
    return ExecuteCached("ROLLBACK TRANSACTION TO SAVEPOINT " + name + ";") &&
           ExecuteCached("RELEASE SAVEPOINT " + name + ";");
}
