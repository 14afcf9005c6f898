/*
 * Wraps one prepared SQLite statement through binding, stepping and reading columns into stock
 * records. The last result code is kept in FResult by the constructor, the binds and Step, and
 * Done reads it to tell a finished result from an error. Quantities are stored in whole units and
 * held in records as ten-thousandths, so they are scaled on the way in and out.
 */
#include "store/sqlite_statement.h"

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace {

constexpr double kQuantityScale = 10000.0;

// Ten-thousandths from a stored quantity in whole units, rounded to the nearest; values beyond
// the range of the count are held at its ends: -2^63, and above the largest double below 2^63
// (2^63 itself does not fit).
std::int64_t QuantityFromStored(double units) {
    const double scaled = std::round(units * kQuantityScale);
    // NaN passes through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(scaled)) {
        return 0;
    }
    constexpr double kLowest = -0x1p63;
    // The largest double below 2^63, the first one an int64 cannot hold.
    constexpr double kHighest = 0x1.fffffffffffffp62;
    // Clamped before the cast, since converting a double outside the int64 range is undefined.
    return static_cast<std::int64_t>(std::clamp(scaled, kLowest, kHighest));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* connection, const std::string& sql) {
    FResult = sqlite3_prepare_v2(connection, sql.c_str(), static_cast<int>(sql.size()), &FStatement,
                                 nullptr);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(FStatement);
}

// A statement must be reset before it can be bound again, and sqlite3_reset alone keeps the old
// values; after clearing, a parameter left unbound is null.
void SqliteStatement::Reset() {
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

bool SqliteStatement::Bind(int index, const BoundValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        FResult = sqlite3_bind_int64(FStatement, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        FResult = sqlite3_bind_double(FStatement, index, *real);
    } else {
        const auto& text = std::get<std::string>(value);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's text must
        // outlive its use by the statement, until it is rebound, cleared or finalized.
        FResult = sqlite3_bind_text64(FStatement, index, text.data(), text.size(), SQLITE_STATIC,
                                      SQLITE_UTF8);
    }
    return FResult == SQLITE_OK;
}

bool SqliteStatement::BindText(int index, std::string_view text) {
    // SQLite binds a null pointer as NULL; a view without data is to be stored as an empty text
    // instead.
    const char* bytes = text.data() != nullptr ? text.data() : "";
    FResult =
        sqlite3_bind_text64(FStatement, index, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8);
    return FResult == SQLITE_OK;
}

bool SqliteStatement::BindColumn(int index, const TOrmStock& record,
                                 const StockTableColumn& column) {
    switch (column.Kind) {
    case ColumnKind::Text:
        return BindText(index, record.Text(column.Text));
    case ColumnKind::Flag:
        return Bind(index, std::int64_t{record.*column.Flag});
    case ColumnKind::Quantity:
        // A count of 25000 is stored as 2.5, which Quantity turns back into 25000 by rounding.
        return Bind(index, static_cast<double>(record.Quantity) / kQuantityScale);
    }
    return false;
}

// False means either the end of the rows or an error; call Done straight afterwards to tell which,
// before another bind or step overwrites the result.
bool SqliteStatement::Step() {
    FResult = sqlite3_step(FStatement);
    return FResult == SQLITE_ROW;
}

bool SqliteStatement::Done() const {
    return FResult == SQLITE_DONE;
}

int SqliteStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(FStatement);
}

// The view points into SQLite's own memory and holds only until the statement is stepped, reset or
// finalized, or the column is converted to another type. A null column gives an empty view.
std::string_view SqliteStatement::TextView(int column) const {
    const auto* bytes = sqlite3_column_text(FStatement, column);
    if (bytes == nullptr) {
        return {};
    }
    // The length is asked for after the text, because sqlite3_column_text may convert the value
    // and so change its byte count.
    return {reinterpret_cast<const char*>(bytes),
            static_cast<std::size_t>(sqlite3_column_bytes(FStatement, column))};
}

std::int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(FStatement, column);
}

// Goes by the type of the stored value, not of the column: an integer 3 becomes 30000 without
// passing through a double, while reals and texts are read as doubles and rounded.
std::int64_t SqliteStatement::Quantity(int column) const {
    switch (sqlite3_column_type(FStatement, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER: {
        const std::int64_t units = Integer(column);
        constexpr std::int64_t kLimit = INT64_MAX / 10000;
        // Clamped before multiplying, so the product cannot overflow.
        return std::clamp(units, -kLimit, kLimit) * 10000;
    }
    default:
        return QuantityFromStored(sqlite3_column_double(FStatement, column));
    }
}

// Expects a select with the ID in column 0 and the others where ReadIndex places them.
void SqliteStatement::ReadRecord(TOrmStock& record) const {
    record.ID = Integer(0);
    // SQLite keeps each column's text until the next step, so the seven texts go into the
    // record's block in one copy.
    TOrmStock::TextViews texts;
    for (const auto& column : kStockTableColumns) {
        const int index = ReadIndex(column);
        switch (column.Kind) {
        case ColumnKind::Text:
            texts[column.Text] = TextView(index);
            break;
        case ColumnKind::Flag:
            record.*column.Flag = Boolean(index);
            break;
        case ColumnKind::Quantity:
            record.Quantity = Quantity(index);
            break;
        }
    }
    record.AssignTexts(texts);
}

// Appends to what the list already holds. On false an error ended the reading, and the rows read
// before it remain in the list, so a caller that retries has to clear them.
bool SqliteStatement::ReadRecords(TOrmStockList& records) {
    while (Step()) {
        ReadRecord(records.emplace_back());
    }
    return Done();
}
