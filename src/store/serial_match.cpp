/*
 * Walks the stored serial number once, comparing the Code 39 form of each character with the next
 * scanned one.
 */
#include "store/serial_match.h"

#include "common/code39_characters.h"

// Compares as it goes, so a scan over many records builds no text per record.
bool SerialMatches(std::string_view serialNo, std::string_view scanned) {
    if (serialNo == scanned) {
        return true;
    }
    std::size_t next = 0;
    for (const char byte : serialNo) {
        const char encoded = Code39Encoded(static_cast<unsigned char>(byte));
        if (encoded == 0) {
            continue;
        }
        // Stored "ab_1" matches scanned "AB1": the underscore is skipped and does not advance
        // `next`.
        if (next == scanned.size() || scanned[next] != encoded) {
            return false;
        }
        ++next;
    }
    // Scanned characters left over are a mismatch, as with "AB1" against a stored "AB".
    return next == scanned.size();
}

std::vector<const TOrmStock*> MatchSerial(const TOrmStockList& records, std::string_view scanned) {
    std::vector<const TOrmStock*> found;
    if (scanned.empty()) {
        return found;
    }
    for (const TOrmStock& record : records) {
        if (SerialMatches(record.SerialNo(), scanned)) {
            // The pointers lead into `records`, so they hold only while that list is unchanged.
            found.push_back(&record);
        }
    }
    return found;
}
