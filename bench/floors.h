#pragma once

#include "store/ustock_model.h"

#include <cstdint>
#include <string>
#include <vector>

// The least work each measured operation needs, timed on the same data.

struct LoadedTexts {
    double Seconds;
    // The bytes of all texts of the active records plus 8 bytes per record.
    std::int64_t Bytes;
};

// One prepared SELECT of the same columns stepping every active row and copying each text
// into a std::string that is kept.
LoadedTexts LoadTextsFloor(const std::string& dbPath);

// A three-character text that occurs in about `share` of the records' search texts.
std::string PickFilterText(const TOrmStockList& records, double share);

// memmem over the concatenated search texts of all records, counting the matches; the best
// of three runs.
double FilterFloor(const TOrmStockList& records, const std::string& text);

// std::stable_sort of row indexes by serial number, then technology, from precomputed keys.
double SortFloor(const TOrmStockList& records);

// One transaction of prepared INSERTs into the empty store at `dbPath` of the values an import
// of the records' CSV stores: serial and material number, technology, module, the local
// description made of them, DOP description, active, print flag, no quantity.
double ImportFloor(const std::vector<const TOrmStock*>& records, const std::string& dbPath);

// One write of `bytes` to a new file named `path` plus a run number; the best of three runs.
double ExportFloor(const std::string& bytes, const std::string& path);
