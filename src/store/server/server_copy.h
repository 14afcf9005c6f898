#pragma once

#include "store/ustock_model.h"

#include <libpq-fe.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Rows in the binary form of `COPY … FROM STDIN (FORMAT binary)`: each record's ten stored
// columns in field order, the texts byte for byte with their length, the flags as integers 1 or
// 0, the quantity as the exact numeric of its ten-thousandths.
std::string BinaryCopyRows(std::span<const TOrmStock> records);

// The results of one statement text, in order.
using ServerResults = std::vector<std::unique_ptr<PGresult, decltype(&PQclear)>>;

// Runs a text of several statements, one of them `COPY … FROM STDIN (FORMAT binary)`, and
// sends the records as that statement's rows, in the form BinaryCopyRows gives. Each statement's
// result in order, up to the first that failed (the server skips the rest); the last is null when
// the connection failed before the server answered.
ServerResults RunWithCopyIn(PGconn* connection, const std::string& sql,
                            std::span<const TOrmStock> records);
