#include "list/stock_list_loader.h"

#include "common/memory_return.h"
#include "common/parallel_slices.h"
#include "list/stock_list_model.h"

#include <algorithm>

ListLoad LoadStockList(TDataMan& store, bool showInactive,
                       std::unique_ptr<TOrmStockList>& stockList, StockListModel& model,
                       bool keepUntilRead) {
    // Unless the old list is kept until the new one has come, the old rows and list go first,
    // so two lists are never held at once.
    if (!keepUntilRead) {
        model.SetRecords(nullptr);
        DropList(stockList);
        ReturnFreedMemory();
    }
    auto read = store.RetrieveRecords(showInactive ? StockRows::All : StockRows::Active);
    if (!read && keepUntilRead && store.LastFailureIsUnreachable()) {
        return {LoadOutcome::Unreachable, store.LastError()};
    }
    if (keepUntilRead) {
        model.SetRecords(nullptr);
    }
    DropList(stockList);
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

void DropList(std::unique_ptr<TOrmStockList>& list) {
    // Below this many records the other threads take longer to start than the freeing.
    constexpr std::size_t kLeastRecordsPerThread = 16384;
    if (list) {
        // One piece per thread, in the list's order: a long list is read in as many ID ranges
        // on a thread each, whose texts the allocator keeps apart, so each thread then frees
        // texts that no other thread is freeing at the same time.
        TOrmStockList& records = *list;
        const std::size_t pieces =
            std::clamp<std::size_t>(records.size() / kLeastRecordsPerThread, 1, SliceThreadCount());
        ForEachSliceInParallel(pieces, 1, [&](std::size_t firstPiece, std::size_t endPiece) {
            for (std::size_t at = records.size() * firstPiece / pieces;
                 at < records.size() * endPiece / pieces; ++at) {
                records[at] = TOrmStock();
            }
        });
    }
    list.reset();
}
