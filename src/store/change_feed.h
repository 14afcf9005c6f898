#pragma once

#include <cstdint>
#include <vector>

// What other connections changed in the stock table since a store was last asked.
struct StoreChanges {
    // The rows added, changed or removed, each once, when the store can name them.
    std::vector<std::int64_t> Ids;
    // Too many rows, or rows the store cannot name, changed: the whole list is to be read again.
    bool Reload = false;

    bool Any() const { return Reload || !Ids.empty(); }
};
