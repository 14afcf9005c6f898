#pragma once

#include <algorithm>
#include <string_view>

// Whether two texts are the same when the ASCII letters A to Z and a to z are taken as equal;
// every other byte must match exactly.
inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&lower](char x, char y) { return lower(x) == lower(y); });
}
