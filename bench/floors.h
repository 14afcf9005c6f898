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

// The same columns read in ID ranges, as many as the store's own read may use (one per
// 65,536 IDs, at most one per processor and 16), each by one prepared SELECT on a thread and
// connection of its own with a page cache of 64 pages, stepping every row (only the active ones
// when `activeOnly`) and copying each text once into kept blocks of 256 KiB, with one pointer per
// record. The best of five runs; what a run kept is freed before the next one's clock starts.
LoadedTexts LoadTextsFloor(const std::string& dbPath, bool activeOnly);

// A three-character text that occurs in about `share` of the records' search texts.
std::string PickFilterText(const TOrmStockList& records, double share);

// A search of the search texts of the records joined in the order given (so the matches come
// in the list's order), cut into one slice per processor searched on a thread each, counting
// the matches: sixteen places at a time tested for the text's first and last byte (SSE2), the
// rest of a place compared only where both stand. The best of five runs.
double FilterFloor(const std::vector<const TOrmStock*>& records, const std::string& text);

// The least a changed row another copy wrote needs: one prepared SELECT of the record with
// the ID given, on a connection opened before, its texts copied; when `rows` is not 0, also
// one entry put in the middle of a row order of that many entries, as a row that takes a place
// of its own needs. The best of five runs.
double ReadRowFloor(const std::string& dbPath, std::int64_t id, std::size_t rows);

// One transaction of prepared INSERTs into the empty store at `dbPath` of the values an import
// of the records' CSV stores: serial and material number, technology, module, the local
// description made of them, DOP description, active, print flag, no quantity.
double ImportFloor(const std::vector<const TOrmStock*>& records, const std::string& dbPath);

// `bytes` written to a new file named `path` plus a run number in pieces, the disk started
// on each piece as it is written (sync_file_range) and the file flushed before it is closed;
// pieces of 256 KiB, 1 MiB and 4 MiB, three runs each, and the best run counts.
double ExportFloor(const std::string& bytes, const std::string& path);
