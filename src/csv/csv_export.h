#pragma once

#include "store/stock_store.h"
#include "store/ustock_model.h"

#include <functional>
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

// The same for rows that come a batch at a time, so they are never held all at once:
// `source` hands each batch to the visitor it is given, in the order of the file, and says
// whether it handed them all. When it did not, nothing is written and the result says
// Cancelled.
CsvExportResult ExportStockCsvBatches(const std::function<bool(const RecordBatchVisitor&)>& source,
                                      char decimalSeparator, const std::string& path);
