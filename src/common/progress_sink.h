#pragma once

#include <cstdint>

// Receives the progress of a long operation over a known number of steps. Advance returns
// false when the user asked to cancel; the operation then stops and undoes what it did.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual bool Advance(std::int64_t done, std::int64_t total) = 0;
};
