#pragma once

#include "store/stock_table.h"

#include <string>
#include <vector>

// One column of a table Stock found on the server, as its catalog describes it.
struct ServerColumn {
    std::string Name;
    // The type as the server writes it: "numeric(19,4)", "character varying(8)".
    std::string Type;
    // The type without its modifier: "numeric", "character varying".
    std::string BaseType;
    // A numeric's digits in all and after the point; -1 when not limited.
    int Precision = -1;
    int Scale = -1;
    // The server gives the column its value when an insert leaves it out.
    bool HasDefault = false;
};

// What opening must do to a table Stock: refuse it (Refusal names why), or add the columns
// it lacks (none when it is complete).
struct StockTablePlan {
    std::string Refusal;
    std::vector<const StockTableColumn*> Missing;
};

// Checks the existing columns against the ones the store reads and writes: an ID the server
// numbers, texts as text, flags as integers, a quantity exact to four decimals for every value
// the program holds. A table whose columns have other types is refused as it stands, so that
// nothing is added to a table of another program's.
StockTablePlan PlanStockTable(const std::vector<ServerColumn>& columns);

// The definition a column of the store gets when the table is created or completed.
std::string ServerColumnDefinition(const StockTableColumn& column);
// The statement that creates the table with every column.
std::string CreateStockTableStatement();
