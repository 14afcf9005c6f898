#include "store/server/server_store.h"

#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kListen = "LISTEN stock_changes";

// Adds the IDs a notice names to `changes`; "*", or a text that is not a list of IDs, asks for
// a reload.
void AddNoticeIds(std::string_view payload, StoreChanges& changes) {
    while (!payload.empty() && !changes.Reload) {
        const std::size_t comma = std::min(payload.find(','), payload.size());
        const std::string_view part = payload.substr(0, comma);
        std::int64_t id = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (error != std::errc() || end != part.data() + part.size() || id < 1) {
            changes.Reload = true;
        } else {
            changes.Ids.push_back(id);
        }
        payload.remove_prefix(std::min(comma + 1, payload.size()));
    }
}

} // namespace

bool ServerStockStore::WatchOthersChanges() {
    ClearError();
    FWatching = Execute(kListen);
    return FWatching;
}

void ServerStockStore::ResumeWatching() {
    if (FWatching) {
        FMissedChanges = true;
        Execute(kListen);
    }
}

StoreChanges ServerStockStore::TakeOthersChanges() {
    StoreChanges changes;
    if (!FWatching || FInTransaction || PQstatus(FConnection) != CONNECTION_OK) {
        return changes;
    }
    changes.Reload = std::exchange(FMissedChanges, false);
    // Reads what has arrived without waiting; a notice has the listening connection's own
    // process when it tells of this store's own change.
    PQconsumeInput(FConnection);
    const int ownProcess = PQbackendPID(FConnection);
    while (PGnotify* notice = PQnotifies(FConnection)) {
        if (notice->be_pid != ownProcess) {
            AddNoticeIds(notice->extra, changes);
        }
        PQfreemem(notice);
    }
    if (changes.Reload) {
        changes.Ids.clear();
    } else {
        std::sort(changes.Ids.begin(), changes.Ids.end());
        changes.Ids.erase(std::unique(changes.Ids.begin(), changes.Ids.end()), changes.Ids.end());
    }
    return changes;
}
