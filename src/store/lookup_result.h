#pragma once

#include <cstdint>

// What a lookup list's load found. It is true when at least one value was added; a false one
// tells a column that holds no value yet from a read that failed.
class LookupResult {
public:
    enum Outcome : std::uint8_t {
        lrValues,
        lrNone,
        lrFailed,
    };

    constexpr LookupResult(Outcome outcome) : FOutcome(outcome) {}

    explicit constexpr operator bool() const { return FOutcome == lrValues; }
    // The read failed; the data manager's last error holds why.
    constexpr bool Failed() const { return FOutcome == lrFailed; }
    constexpr Outcome Result() const { return FOutcome; }

private:
    Outcome FOutcome;
};
