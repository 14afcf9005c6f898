/*
 * Counts nested waits so that the indicator hears only the outermost one begin and end.
 */
#include "store/store_wait.h"

namespace {

StoreWaitIndicator* gIndicator = nullptr;
int gDepth = 0;

} // namespace

void SetStoreWaitIndicator(StoreWaitIndicator* indicator) {
    gIndicator = indicator;
}

// Keeps the indicator it found, so the destructor tells that same one.
StoreWait::StoreWait() : FIndicator(gIndicator) {
    if (FIndicator != nullptr && gDepth++ == 0) {
        FIndicator->WaitBegins();
    }
}

StoreWait::~StoreWait() {
    if (FIndicator != nullptr && --gDepth == 0) {
        FIndicator->WaitEnds();
    }
}
