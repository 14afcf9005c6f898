#include "store/serial_query.h"

#include "common/code39_characters.h"
#include "store/serial_match.h"

namespace {

// A LIKE pattern, escaped by '!', that the serial numbers a label's scan names match: the
// scan is their Code 39 characters, capitals, in their order, with what the barcode leaves out
// anywhere between them. Empty when the scan holds what no label shows, so that only the text
// itself is named.
std::string LikePattern(std::string_view scanned) {
    std::string pattern = "%";
    for (const char character : scanned) {
        if (Code39Encoded(static_cast<unsigned char>(character)) != character) {
            return {};
        }
        if (character == '%') {
            pattern += '!';
        }
        pattern += character;
        pattern += '%';
    }
    return scanned.empty() ? std::string() : pattern;
}

// Keeps the records whose serial number `scanned` names, in their order.
void KeepSerialMatches(TOrmStockList& records, std::string_view scanned) {
    std::erase_if(records, [scanned](const TOrmStock& record) {
        return scanned.empty() || !SerialMatches(record.SerialNo(), scanned);
    });
}

} // namespace

std::unique_ptr<TOrmStockList> RetrieveSerialMatches(StockStore& store, std::string_view scanned,
                                                     bool active, std::string_view caselessLike) {
    std::string where = "IsActive=? AND (SerialNo=?";
    std::vector<BoundValue> values{std::int64_t{active ? 1 : 0}, std::string(scanned)};
    if (const std::string pattern = LikePattern(scanned); !pattern.empty()) {
        where += " OR SerialNo " + std::string(caselessLike) + " ? ESCAPE '!'";
        values.emplace_back(pattern);
    }
    auto records = store.RetrieveRecords(where + ")", values);
    if (records) {
        KeepSerialMatches(*records, scanned);
    }
    return records;
}
