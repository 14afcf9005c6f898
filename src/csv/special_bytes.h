#pragma once

// Searches for the bytes that end a plain run of CSV text. Most of a stock file is plain
// text, so the searches pass over eight bytes at a time.

constexpr char kCsvDelimiter = ';';
constexpr char kCsvQuote = '"';

// The first ';', '"', CR or LF in [position, end), or `end`.
const char* FindCsvSpecial(const char* position, const char* end);

// The first '"', CR or LF in [position, end), or `end`.
const char* FindQuoteOrLineBreak(const char* position, const char* end);
