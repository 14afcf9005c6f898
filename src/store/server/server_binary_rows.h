#pragma once

#include "store/ustock_model.h"

#include <string_view>

// Records from the rows of `COPY (SELECT ID, <the ten stored columns>) TO STDOUT (FORMAT
// binary)`, read as each piece of the stream arrives. The values come out as the store reads
// their text forms: a null is empty, false or 0; an integer of any width is taken as it is; a
// quantity is the numeric's ten-thousandths with the digits past the fourth decimal dropped,
// held at the count's ends, and 0 for a value that is not a number.
class BinaryRowReader {
public:
    explicit BinaryRowReader(TOrmStockList& records) : FRecords(records) {}

    // One piece of the stream as the server sent it: whole rows, the first with the stream's
    // header before it, the last followed by its end. False once the stream is not in that form.
    bool Read(std::string_view piece);
    // The stream was read to its end, every piece in form.
    bool Complete() const { return FInForm && FEnded; }

private:
    bool ReadHeader(std::string_view& piece);
    bool ReadRow(std::string_view& piece);

    TOrmStockList& FRecords;
    bool FHeaderRead = false;
    bool FEnded = false;
    bool FInForm = true;
};
