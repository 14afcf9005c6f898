#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;

// Decodes the UTF-8 character at `position` of `text` and moves `position` past it. A byte
// that does not start a well-formed sequence stands for itself as 0xDC00 plus its value, a
// code point no well-formed text yields, so malformed text still compares consistently.
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& position);

// Compares two UTF-8 texts by the SYSTEMNOCASE rules: code points below U+0100 are folded
// (ASCII case, Latin-1 accents), all others compared as they are; a prefix sorts first.
// Returns a negative value, 0 or a positive value.
int CompareSystemNoCase(std::string_view a, std::string_view b);

// Registers the collation SYSTEMNOCASE for UTF-8 text on one connection.
// Returns the SQLite result code.
int RegisterSystemNoCase(sqlite3* connection);
