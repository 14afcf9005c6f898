#pragma once

#include "store/ustock_model.h"

#include <libpq-fe.h>
#include <string>
#include <string_view>

// One field of a result row as the server wrote it (empty for a null).
std::string_view Field(const PGresult* result, int row, int column);

// Appends one record per row of a result whose columns are the ID and the ten stored columns
// in field order.
void AppendRecords(const PGresult* result, TOrmStockList& records);

// A message of libpq or of the server without the line feeds and blanks that close it.
std::string TrimmedMessage(std::string message);
