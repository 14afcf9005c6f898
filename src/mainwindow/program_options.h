#pragma once

#include <iosfwd>
#include <optional>

// What stock makes of its command line before it needs a display: --help (-h) prints the usage
// and --version the version to standard output, and the program ends with 0; Qt's own options
// (-platform, -style, -display, ...) are left to QApplication; any other word is named on
// standard error with the usage, and the program ends with 2. Returns the exit code when the
// program ends here, nothing when it goes on to open its window.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);
