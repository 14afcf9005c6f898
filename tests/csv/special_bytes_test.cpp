#include "csv/special_bytes.h"

#include <gtest/gtest.h>

#include <string>

// Every special byte at every place of texts longer than one word, among plain bytes next to
// the special values (which a faulty word-wide test would take for them), is found exactly
// there; without it the search runs to the end.
TEST(CsvSpecialBytes, FindsTheFirstSpecialAtEveryPlace) {
    const std::string plainBytes = std::string(":<!#\x0c\x0e\x80\xff\x00 a", 11);
    for (std::size_t length : {1u, 7u, 8u, 9u, 17u, 24u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += plainBytes[i % plainBytes.size()];
        }
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        ASSERT_EQ(FindCsvSpecial(begin, end), end);
        ASSERT_EQ(FindQuoteOrLineBreak(begin, end), end);
        for (std::size_t at = 0; at < length; ++at) {
            for (const char special : {';', '"', '\r', '\n'}) {
                std::string marked = text;
                marked[at] = special;
                // A second special further on must not be found instead.
                if (at + 3 < length) {
                    marked[at + 3] = '"';
                }
                const char* const markedBegin = marked.data();
                const char* const markedEnd = markedBegin + marked.size();
                EXPECT_EQ(FindCsvSpecial(markedBegin, markedEnd) - markedBegin,
                          static_cast<std::ptrdiff_t>(at))
                    << "length " << length << ", special " << int(special);
                const std::ptrdiff_t quoteOrBreak =
                    special == ';' ? (at + 3 < length ? at + 3 : length) : at;
                EXPECT_EQ(FindQuoteOrLineBreak(markedBegin, markedEnd) - markedBegin, quoteOrBreak)
                    << "length " << length << ", special " << int(special);
            }
        }
    }
}
