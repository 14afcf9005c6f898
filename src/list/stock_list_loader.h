#pragma once

#include "store/uData.h"

#include <memory>
#include <string>

class StockListModel;

// What a load of the stock list found.
enum class LoadOutcome {
    NoList, // the read failed; the store's reason is in ListLoad::Error
    // the store's server could not be reached: the list read before stays, and the reason is
    // in ListLoad::Error
    Unreachable,
    Empty,   // the read gave no records ("No records")
    Records, // the rows stand in the model, in sort order
};

struct ListLoad {
    LoadOutcome Outcome = LoadOutcome::NoList;
    std::string Error;
};

// The store part of LoadList: reads every record (showInactive) or only the active ones,
// hands the new list to the model (rows in the order of the current criteria, all visible,
// none selected) and then replaces `stockList` with it, so the model never points into a
// freed list. After a failed read both are empty.
// With `keepUntilRead` (a store on a server) the old list stays until the new one has come, so
// that a read the server's absence stopped keeps it, and the model with it; the two lists are
// then held at once for a moment.
ListLoad LoadStockList(TDataMan& store, bool showInactive,
                       std::unique_ptr<TOrmStockList>& stockList, StockListModel& model,
                       bool keepUntilRead = false);

// Frees the list, the records' texts on all processors: freed one after another, a million
// records' texts took longer than reading them. Whatever points into the list must have let
// go of it.
void DropList(std::unique_ptr<TOrmStockList>& list);
