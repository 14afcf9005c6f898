// Feeds arbitrary bytes to the collation's UTF-8 decoding and comparison: the input is split
// in two at its first byte's value, and the comparison must be antisymmetric and reflexive.

#include "store/system_nocase.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t split = data[0] % size;
    const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view a = all.substr(0, split);
    const std::string_view b = all.substr(split);
    const int ab = CompareSystemNoCase(a, b);
    const int ba = CompareSystemNoCase(b, a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0) || CompareSystemNoCase(a, a) != 0) {
        std::abort();
    }
    std::size_t position = 0;
    while (position < all.size()) {
        const std::size_t before = position;
        DecodeUtf8(all, position);
        if (position <= before || position > all.size()) {
            std::abort();
        }
    }
    return 0;
}
