#pragma once

#include <string>
#include <string_view>

// Builds CSV text row by row: cells separated by ';', every row ended by CR LF. A cell is
// quoted when it is not empty and begins or ends with a space or a tab, or holds ';', '"', CR
// or LF; inside quotes every '"' is doubled. Line breaks (CR LF, CR, LF) become CR LF.
class CsvWriter {
public:
    void AddCell(std::string_view value);
    void EndRow();

    // Reserves room for the text to come, so a large file is built without repeated copies.
    void Reserve(std::size_t bytes) { FText.reserve(bytes); }
    const std::string& Text() const { return FText; }
    // Forgets the text built so far, after a caller has written it out; call it between rows.
    void ClearText() { FText.clear(); }

private:
    std::string FText;
    bool FRowHasCells = false;
};
