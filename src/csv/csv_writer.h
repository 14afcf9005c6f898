#pragma once

#include <string>
#include <string_view>
#include <utility>

// Builds CSV text row by row: cells separated by ';', every row ended by CR LF. A cell is
// quoted when it is not empty and begins or ends with a space or a tab, or holds ';', '"', CR
// or LF; inside quotes every '"' is doubled. Line breaks (CR LF, CR, LF) become CR LF.
class CsvWriter {
public:
    void AddCell(std::string_view value);
    void EndRow();

    const std::string& Text() const { return FText; }
    // Hands over the text built so far and starts anew; call it between rows.
    std::string TakeText() { return std::exchange(FText, {}); }

private:
    std::string FText;
    bool FRowHasCells = false;
};
