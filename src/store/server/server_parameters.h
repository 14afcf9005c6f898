#pragma once

#include "store/stock_store.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The values bound to one statement, in the order of its numbered marks. Texts go in the
// binary form, byte for byte with their length, so the server sees exactly the record's bytes
// (and refuses what it cannot hold); numbers and flags go as the texts the server reads for
// their columns. A text is bound where it is, so it must outlive the statement's run.
class ServerParameters {
public:
    void Text(std::string_view text);
    // A value as the text the server reads for its type.
    void Written(std::string text);
    void Integer(std::int64_t value);
    void Flag(bool value);
    void Quantity(std::int64_t tenThousandths);
    // The ten stored columns of a record, in field order.
    void Record(const TOrmStock& record);
    // One stored column of a record, as it is written.
    void Column(const TOrmStock& record, const StockTableColumn& column);
    // One stored column of a record, as a guarded update compares it: a flag as a boolean.
    void Compared(const TOrmStock& record, const StockTableColumn& column);

    int Count() const { return static_cast<int>(FValues.size()); }
    const char* const* Values() const { return FValues.data(); }
    const int* Lengths() const { return FLengths.data(); }
    const int* Formats() const { return FFormats.data(); }

private:
    void Add(const char* value, int length, int format);

    std::deque<std::string> FOwned;
    std::vector<const char*> FValues;
    std::vector<int> FLengths;
    std::vector<int> FFormats;
};
