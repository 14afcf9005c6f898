#pragma once

#include "list/stock_list_loader.h"
#include "list/stock_list_model.h"
#include "list/uSortObj.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One entry of --sort: a column index, from 0 to the last column's, descending when written
// with a leading "-".
struct SortKey {
    int Column;
    bool Descending;
};

// The options that choose and order the rows the way the grid shows them:
// --inactive, --filter TEXT, --sort COLUMNS (e.g. "1,-3", the primary first).
struct ListOptions {
    bool ShowInactive = false;
    std::string Filter;
    std::vector<SortKey> Sort;

    StockRows Rows() const { return ShowInactive ? StockRows::All : StockRows::Active; }
    // Without a sort and a filter the rows show in the store's order, all of them, so they
    // can go out as the store reads them, a batch at a time.
    bool InStoreOrder() const { return Sort.empty() && Filter.empty(); }
};

// Takes --inactive, --filter TEXT and --sort COLUMNS out of `words`, wherever they stand, and
// leaves the command's own words in their order. Throws CliUsageError for a missing or bad
// value.
ListOptions TakeListOptions(std::vector<std::string>& words);

// The stock list as the grid would hold it for the options: loaded from the store, sorted as
// the header clicks would sort it (a plain click on the first key, Ctrl+clicks on the rest,
// one more click for a "-"), and filtered.
class ListedStock {
public:
    ListedStock(TDataMan& store, const ListOptions& options);
    ListedStock(const ListedStock&) = delete;
    ListedStock& operator=(const ListedStock&) = delete;

    LoadOutcome Outcome() const { return FLoad.Outcome; }
    // The store's reason when the read failed.
    const std::string& StoreError() const { return FLoad.Error; }
    // The records of the visible rows, in display order.
    std::vector<const TOrmStock*> VisibleRecords() const;
    const StockListModel& Model() const { return FModel; }

private:
    TSortList FSortList;
    std::unique_ptr<TOrmStockList> FStockList;
    StockListModel FModel;
    ListLoad FLoad;
};

// For a load that gave no rows, reports it as stock-cli does: "No records" on `err` for an
// empty list, which goes on to its header line and status (no value); the store's reason for
// a failed read, and its exit code 1. Nothing (no value) for a load with records.
std::optional<int> ReportEmptyLoad(const ListedStock& listed, const std::string& dbPath,
                                   std::ostream& err);

// Reports a failed read of the store with the store's reason; returns the exit code for it.
int ReportReadFailure(const std::string& dbPath, const std::string& reason, std::ostream& err);
