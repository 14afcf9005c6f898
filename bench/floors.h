#pragma once

#include "store/ustock_model.h"

#include <cstdint>
#include <string>
#include <vector>

// The least work each measured operation needs, timed on the same data.

struct LoadedTexts {
    double Seconds;
    // The bytes of all texts of the records read plus 8 bytes per record.
    std::int64_t Bytes;
};

// One prepared SELECT of the same columns on one connection, stepping every row (only the
// active ones when `activeOnly`) and copying each text into a std::string that is kept.
LoadedTexts LoadTextsFloor(const std::string& dbPath, bool activeOnly);

// A three-character text that occurs in about `share` of the records' search texts.
std::string PickFilterText(const TOrmStockList& records, double share);

// memmem over the concatenated search texts of all records, cut into one slice per processor
// searched on a thread each, counting the matches; the best of five runs.
double FilterFloor(const TOrmStockList& records, const std::string& text);

// A sort of the records by the columns given (ascending, the first deciding first) from keys
// made beforehand (the column's text, the notes flattened, a number for the other columns):
// (eight key bytes, bytes left, row) entries sorted as numbers, and the runs still tied
// sorted again by their next eight bytes or their next criterion; the entries are made and
// freed in each run, as a sort must. The best of five runs.
double SortFloor(const TOrmStockList& records, const std::vector<int>& columns);

// One transaction of prepared INSERTs into the empty store at `dbPath` of the values an import
// of the records' CSV stores: serial and material number, technology, module, the local
// description made of them, DOP description, active, print flag, no quantity.
double ImportFloor(const std::vector<const TOrmStock*>& records, const std::string& dbPath);

// One write of `bytes` to a new file named `path` plus a run number, flushed to disk before it
// is closed; the best of five runs.
double ExportFloor(const std::string& bytes, const std::string& path);
