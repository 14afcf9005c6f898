/*
 * Walks the words after the program name once, left to right, and stops at the first one that
 * settles the outcome. Help or version text goes to one stream, a complaint with the usage to the
 * other, and both give an exit code. Qt's words are only checked against the tables here and stay
 * in argv, where QApplication finds them later.
 */
#include "mainwindow/program_options.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "usage: stock [--help | -h | --version] [QT OPTIONS]\n"
    "  Opens the stock list of the working directory (its stock.db, or the server its\n"
    "  config.ini names) in a window.\n"
    "  Qt's own options, such as -platform NAME, -style NAME or -display DISPLAY, are\n"
    "  passed on to Qt.\n";

// The options QApplication takes out of the command line itself: those followed by a value,
// and those that stand alone. Qt reads "--name" as "-name", and -style and -stylesheet also as
// "-style=NAME".
constexpr std::array<std::string_view, 12> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::array<std::string_view, 6> kQtFlags = {"-reverse", "-widgetcount", "-nograb",
                                                      "-dograb",  "-sync",        "-qmljsdebugger"};
// The value is part of the word itself, so these are compared as beginnings. With the "="
// included, "-stylesheet=a.qss" matches its own entry and not "-style=".
constexpr std::array<std::string_view, 3> kQtJoinedValues = {
    "-style=", "-stylesheet=", "-qmljsdebugger="};

bool Contains(const auto& names, std::string_view word) {
    return std::find(names.begin(), names.end(), word) != names.end();
}

int Usage(std::ostream& err, std::string_view problem) {
    err << "stock: " << problem << "\n" << kUsage;
    return kExitUsage;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    for (int next = 1; next < argc; ++next) {
        const std::string_view word = argv[next];
        if (word == "--help" || word == "-h") {
            out << kUsage;
            return kExitOk;
        }
        if (word == "--version") {
            out << "stock " << STOCK_VERSION << "\n";
            return kExitOk;
        }
        // Drops one of two leading hyphens so the tables need one spelling: "--style=fusion" is
        // looked up as "-style=fusion". Messages still quote the word as typed.
        const std::string_view option = word.starts_with("--") ? word.substr(1) : word;
        if (Contains(kQtOptionsWithValue, option)) {
            // Steps over the value without looking at it, so in "-style --help" the second word is
            // a style name and prints no usage. Reaching argc means the option was the last word.
            if (++next == argc) {
                return Usage(err, "the option \"" + std::string(word) + "\" needs a value");
            }
        } else if (!Contains(kQtFlags, option) &&
                   std::none_of(
                       kQtJoinedValues.begin(), kQtJoinedValues.end(),
                       [option](std::string_view start) { return option.starts_with(start); })) {
            return Usage(err, (word.starts_with('-') ? "unknown option \"" : "unexpected word \"") +
                                  std::string(word) + "\"");
        }
    }
    return std::nullopt;
}
