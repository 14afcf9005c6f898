/*
 * Decides whether an existing table can serve the store, and writes the SQL that creates it or
 * adds a column. PlanStockTable looks up ID and each stored column by name and sorts what it
 * finds: a stored column that is absent goes to Missing, to be added, while an absent ID or an
 * unfit type is a fault. One fault is enough to refuse the whole table.
 */
#include "store/server/server_schema_check.h"

#include "common/ascii_case.h"
#include "store/ustock_model.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kIdColumn = "ID";
// The largest quantity the program holds, 922337203685477.5807, has fifteen digits before the
// point and four after.
constexpr int kQuantityIntegerDigits = 15;
constexpr int kQuantityScale = 4;

// Spelled as PostgreSQL's format_type writes them, since BaseType is compared exactly: "varchar"
// or "int8" would match nothing.
constexpr std::array<const char*, 2> kTextTypes = {"text", "character varying"};
constexpr std::array<const char*, 3> kIntegerTypes = {"integer", "bigint", "smallint"};

template <std::size_t N>
bool IsOneOf(const std::string& type, const std::array<const char*, N>& types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The type the store writes into a column of that kind, as the message names it.
const char* WrittenType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return "text";
    case ColumnKind::Flag:
        return "integer";
    case ColumnKind::Quantity:
        return "numeric(19,4)";
    }
    return "";
}

bool Fits(const ServerColumn& column, ColumnKind kind) {
    switch (kind) {
    // A varchar(50) arrives with Precision 50 and is refused; text and varchar without a length
    // arrive with -1.
    case ColumnKind::Text:
        // A length limit would refuse longer texts.
        return IsOneOf(column.BaseType, kTextTypes) && column.Precision < 0;
    case ColumnKind::Flag:
        return IsOneOf(column.BaseType, kIntegerTypes);
    // Without a declared precision (-1) a numeric takes any quantity. Otherwise both sides of the
    // point must have room: numeric(19,4) leaves 15 digits before it and fits, numeric(20,6)
    // leaves 14 and does not.
    case ColumnKind::Quantity:
        return column.BaseType == "numeric" &&
               (column.Precision < 0 ||
                (column.Scale >= kQuantityScale &&
                 column.Precision - column.Scale >= kQuantityIntegerDigits));
    }
    return false;
}

// Case is ignored because PostgreSQL folds unquoted names to lower case, so ID is listed as id.
// The pointer leads into the caller's vector; null means no such column.
const ServerColumn* Find(const std::vector<ServerColumn>& columns, std::string_view name) {
    const auto found = std::find_if(columns.begin(), columns.end(), [name](const auto& column) {
        return EqualIgnoringAsciiCase(column.Name, name);
    });
    return found == columns.end() ? nullptr : &*found;
}

} // namespace

StockTablePlan PlanStockTable(const std::vector<ServerColumn>& columns) {
    StockTablePlan plan;
    // Collected over all columns, so one message names every fault.
    std::vector<std::string> faults;
    const ServerColumn* id = Find(columns, kIdColumn);
    if (id == nullptr) {
        faults.push_back("it has no column ID");
    } else if (!IsOneOf(id->BaseType, kIntegerTypes) || !id->HasDefault) {
        faults.push_back("ID is " + id->Type + (id->HasDefault ? "" : " without a default") +
                         ", the store needs a bigint the server numbers");
    }
    for (const auto& column : kStockTableColumns) {
        const ServerColumn* found = Find(columns, column.Name);
        if (found == nullptr) {
            plan.Missing.push_back(&column);
        } else if (!Fits(*found, column.Kind)) {
            faults.push_back(std::string(column.Name) + " is " + found->Type +
                             ", the store writes " + WrittenType(column.Kind));
        }
    }
    if (!faults.empty()) {
        // A refused table must not be altered, so the plan offers no columns to add beside a
        // refusal.
        plan.Missing.clear();
        plan.Refusal = std::string("the table ") + TOrmStock::kTableName +
                       " there is not one the store can use, so it is left as it is: ";
        for (std::size_t i = 0; i < faults.size(); ++i) {
            plan.Refusal += (i == 0 ? "" : "; ") + faults[i];
        }
    }
    return plan;
}

// Serves both CREATE TABLE and ALTER TABLE ADD COLUMN. It sets no NOT NULL, which the server would
// reject when adding a column without a default to a table that has rows.
std::string ServerColumnDefinition(const StockTableColumn& column) {
    return std::string(column.Name) + " " + WrittenType(column.Kind);
}

std::string CreateStockTableStatement() {
    std::string sql = std::string("CREATE TABLE ") + TOrmStock::kTableName +
                      " (ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    for (const auto& column : kStockTableColumns) {
        sql += ", " + ServerColumnDefinition(column);
    }
    return sql + ")";
}
