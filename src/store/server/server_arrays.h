#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One-dimensional arrays in the binary form the server reads for a bound parameter, so many
// rows' values go to the server as a few parameters: a text[] holds each text byte for byte.
class BinaryArray {
public:
    static BinaryArray Texts();
    static BinaryArray Integers();
    static BinaryArray BigIntegers();

    void AddText(std::string_view text);
    void AddInteger(std::int32_t value);
    void AddBigInteger(std::int64_t value);

    // The parameter's bytes: the header with the element count, then the elements.
    std::string Bytes() const;

private:
    explicit BinaryArray(std::uint32_t elementType) : FElementType(elementType) {}

    std::uint32_t FElementType;
    std::int32_t FCount = 0;
    std::string FElements;
};
