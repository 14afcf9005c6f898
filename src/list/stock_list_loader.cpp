#include "list/stock_list_loader.h"

#include "common/memory_return.h"
#include "list/stock_list_model.h"

ListLoad LoadStockList(TDataMan& store, bool showInactive,
                       std::unique_ptr<TOrmStockList>& stockList, StockListModel& model,
                       bool keepUntilRead) {
    // Unless the old list is kept until the new one has come, the old rows and list go first,
    // so two lists are never held at once.
    if (!keepUntilRead) {
        model.SetRecords(nullptr);
        stockList.reset();
        ReturnFreedMemory();
    }
    auto read = store.RetrieveRecords(showInactive ? StockRows::All : StockRows::Active);
    if (!read && keepUntilRead && store.LastFailureIsUnreachable()) {
        return {LoadOutcome::Unreachable, store.LastError()};
    }
    if (keepUntilRead) {
        model.SetRecords(nullptr);
    }
    stockList = std::move(read);
    if (!stockList) {
        return {LoadOutcome::NoList, store.LastError()};
    }
    if (stockList->empty()) {
        return {LoadOutcome::Empty, {}};
    }
    model.SetRecords(stockList.get());
    return {LoadOutcome::Records, {}};
}
