#pragma once

// Told when a store starts and stops waiting for its database (a server's answer), so that a
// window can show it waits. The store calls it on the thread that uses the store.
class StoreWaitIndicator {
public:
    virtual ~StoreWaitIndicator() = default;
    virtual void WaitBegins() = 0;
    virtual void WaitEnds() = 0;
};

// The indicator the stores tell from now on; null for none.
void SetStoreWaitIndicator(StoreWaitIndicator* indicator);

// Tells the indicator for as long as it lives; waits inside a wait are the outer one's.
class StoreWait {
public:
    StoreWait();
    ~StoreWait();
    StoreWait(const StoreWait&) = delete;
    StoreWait& operator=(const StoreWait&) = delete;

private:
    StoreWaitIndicator* FIndicator;
};
