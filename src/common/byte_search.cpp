#include "common/byte_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first byte with memchr and the rest compared where it is found.
bool ContainsBytesOneByOne(const char* text, std::size_t size, std::string_view part) {
    const char* position = text;
    const char* const end = text + size;
    while (static_cast<std::size_t>(end - position) >= part.size()) {
        const auto* found = static_cast<const char*>(std::memchr(
            position, part.front(), static_cast<std::size_t>(end - position) - part.size() + 1));
        if (found == nullptr) {
            return false;
        }
        if (std::memcmp(found + 1, part.data() + 1, part.size() - 1) == 0) {
            return true;
        }
        position = found + 1;
    }
    return false;
}

#if defined(__SSE2__)
// Whether the part starts at one of the places from `block` whose bits are set in
// `candidates`, where its first and last bytes are known to match. Kept out of the search's
// loop, which then holds its compared bytes in registers.
[[gnu::noinline]] bool AnyCandidateMatches(const char* block, unsigned candidates,
                                           std::string_view part) {
    for (; candidates != 0; candidates &= candidates - 1) {
        const char* at = block + __builtin_ctz(candidates);
        if (std::memcmp(at + 1, part.data() + 1, part.size() - 2) == 0) {
            return true;
        }
    }
    return false;
}
#endif

} // namespace

bool ContainsBytes(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    if (part.size() > text.size()) {
        return false;
    }
#if defined(__SSE2__)
    constexpr std::size_t kBlock = 16;
    const std::size_t lastOffset = part.size() - 1;
    if (lastOffset > 0) {
        const __m128i first = _mm_set1_epi8(part.front());
        const __m128i last = _mm_set1_epi8(part.back());
        const char* const data = text.data();
        std::size_t start = 0;
        // A block of sixteen starting places whose last bytes lie inside the text too.
        for (; start + lastOffset + kBlock <= text.size(); start += kBlock) {
            const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
            const __m128i lasts =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start + lastOffset));
            const auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(firsts, first), _mm_cmpeq_epi8(lasts, last))));
            if (candidates != 0 && AnyCandidateMatches(data + start, candidates, part)) {
                return true;
            }
        }
        return ContainsBytesOneByOne(data + start, text.size() - start, part);
    }
#endif
    return ContainsBytesOneByOne(text.data(), text.size(), part);
}
