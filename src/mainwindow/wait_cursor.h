#pragma once

#include "store/store_wait.h"

// Shows the wait cursor over the whole program while the store waits for its server, and the
// cursor before it again when the wait ends; installed for as long as it lives.
class WaitCursor final : public StoreWaitIndicator {
public:
    WaitCursor();
    ~WaitCursor() override;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void WaitBegins() override;
    void WaitEnds() override;
};
