#pragma once

#include "store/ustock_model.h"

#include <string>
#include <vector>

class ProgressSink;

// What an export did. When nothing was written for a reason the user has to hear of,
// `Message` holds the text to show.
struct CsvExportResult {
    bool Written = false;
    bool Cancelled = false;
    std::string Message;
};

// Writes the records, in the given order, to a new CSV file at `path`: the header row, then
// one row per record (null entries are skipped), the quantity with `decimalSeparator`. An
// existing file is left alone and reported in the result. The file appears complete or not at
// all: a cancel through `progress` writes nothing, and a failed write throws LayerError
// without leaving a partial file.
CsvExportResult ExportStockCsv(const std::vector<const TOrmStock*>& records, char decimalSeparator,
                               const std::string& path, ProgressSink* progress = nullptr);
