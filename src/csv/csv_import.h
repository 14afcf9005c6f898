#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ProgressSink;
class TDataMan;

// What an import did.
struct CsvImportResult {
    // The file was not there; nothing was read or stored.
    bool FileMissing = false;
    // The user cancelled; the store is as it was before the import.
    bool Cancelled = false;
    std::int64_t Added = 0;
    std::int64_t Refused = 0;
    // Data rows with nothing in them, each stored as an empty item.
    std::int64_t EmptyLines = 0;
};

// Shows one message to the user.
using CsvMessageSink = std::function<void(const std::string& message)>;

// Adds one new active record, print flag set, for every data row of the CSV file at `path`,
// taking "Serial Number", "Mat Number", "Technology", "Module" and "DOP Description" from the
// columns of those names (any order, ASCII case ignored). The file is read in pieces as its rows
// are stored; anything but a regular file, and a file that cannot be read or loaded, throws
// LayerError and stores nothing. Progress counts the rows stored against the rows the bytes
// read so far promise, the rows stored at the end. All rows are
// stored in one transaction, which a cancel through `progress` or a fault in the file rolls
// back. A missing file is reported through `showMessage`, and so is every row the store
// refused, by its row number and the store's reason, once the others are stored.
CsvImportResult ImportStockCsv(TDataMan& store, const std::string& path, ProgressSink* progress,
                               const CsvMessageSink& showMessage);
