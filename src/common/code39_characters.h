#pragma once

#include <string>
#include <string_view>

// The characters a Code 39 symbol holds between its start and stop characters, in the order
// of their bar patterns. "*" is the start and stop character itself.
inline constexpr std::string_view kCode39Characters =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";

// The character a label's barcode encodes for `character`: a lower-case ASCII letter as its
// capital, any other character Code 39 holds as itself. Zero for a character the barcode
// leaves out: one Code 39 has no pattern for, and "*", which would read as the end of the
// symbol.
char Code39Encoded(char32_t character);

// What a scanner reads from the barcode printed for `utf8Text`: each character put through
// Code39Encoded, the ones left out dropped.
std::string Code39ScannedText(std::string_view utf8Text);
