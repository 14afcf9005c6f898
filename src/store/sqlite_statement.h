#pragma once

#include "store/stock_store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// A value bound to one `?` of a statement.
using BoundValue = std::variant<std::int64_t, double, std::string>;

// A prepared statement that is finalized when it goes out of scope.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* connection, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Prepared() const { return FStatement != nullptr; }

    // Makes the statement ready to run again with new values.
    void Reset();

    bool Bind(int index, const BoundValue& value);
    // An empty text is bound as '' even when it points nowhere, since SQLite takes a null
    // pointer for NULL. The text is bound where it is, so it must outlive the run.
    bool BindText(int index, std::string_view text);
    // The record's value of one stored column, as the column's kind stores it.
    bool BindColumn(int index, const TOrmStock& record, const StockTableColumn& column);

    // Steps once: true while a row is available. Done() tells a normal end from a failure.
    bool Step();
    bool Done() const;

    int ParameterCount() const;

    std::string Text(int column) const { return std::string(TextView(column)); }
    // The column's text, valid until the next step.
    std::string_view TextView(int column) const;
    std::int64_t Integer(int column) const;
    bool Boolean(int column) const { return Integer(column) != 0; }
    // Ten-thousandths from a stored quantity in whole units.
    std::int64_t Quantity(int column) const;

    // A record from the current row of a statement that selects ReadColumnList().
    void ReadRecord(TOrmStock& record) const;
    // Every row of a statement that selects ReadColumnList(), appended to `records`; false
    // when a step fails.
    bool ReadRecords(TOrmStockList& records);

private:
    sqlite3_stmt* FStatement = nullptr;
    int FResult = 0;
};
