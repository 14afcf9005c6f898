/*
 * Builds a wide LIKE pattern for the query, then narrows the rows it brings with SerialMatches.
 */
#include "store/serial_query.h"

#include "common/code39_characters.h"
#include "store/serial_match.h"

std::string SerialLikePattern(std::string_view scanned) {
    std::string pattern = "%";
    for (const char character : scanned) {
        if (Code39Encoded(static_cast<unsigned char>(character)) != character) {
            return {};
        }
        if (character == '%') {
            pattern += '!';
        }
        // "A%1" becomes "%A%!%%1%": the scanned percent sign is escaped, the others are wildcards.
        pattern += character;
        pattern += '%';
    }
    return scanned.empty() ? std::string() : pattern;
}

void KeepSerialMatches(TOrmStockList& records, std::string_view scanned) {
    std::erase_if(records, [scanned](const TOrmStock& record) {
        // Without the empty test, an empty scan would keep records without a serial number.
        return scanned.empty() || !SerialMatches(record.SerialNo(), scanned);
    });
}
