// stock answers --help and --version, and refuses what it does not know, before it needs a
// display: these runs have none, so a program that went on to start Qt would abort.

#include "cli_process.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr const char* kUsageStart = "usage: stock [--help | -h | --version] [QT OPTIONS]\n";

struct OptionsCall {
    std::vector<std::string> Words;
    int ExitCode;
    std::string Output; // what standard output starts with
    std::string Error;  // what standard error starts with
};

TEST(StockOptionsTest, HelpAndVersionAnswerAndAnUnknownWordEndsWithTheUsageCode) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        unsetenv(name);
    }
    const std::string version = std::string("stock ") + STOCK_VERSION + "\n";
    const OptionsCall calls[] = {
        {{"--version"}, kExitOk, version, ""},
        {{"--help"}, kExitOk, kUsageStart, ""},
        {{"-h"}, kExitOk, kUsageStart, ""},
        // Qt's own options are left to Qt, with their values.
        {{"-style", "fusion", "--reverse", "-stylesheet=a.qss", "--version"}, kExitOk, version, ""},
        {{"--bogus"},
         kExitUsage,
         "",
         std::string("stock: unknown option \"--bogus\"\n") + kUsageStart},
        {{"-reverse", "items.csv"},
         kExitUsage,
         "",
         std::string("stock: unexpected word \"items.csv\"\n") + kUsageStart},
        {{"-platform"},
         kExitUsage,
         "",
         std::string("stock: the option \"-platform\" needs a value\n") + kUsageStart},
    };
    const TempDir dir;
    for (const OptionsCall& call : calls) {
        std::string words;
        for (const std::string& word : call.Words) {
            words += word + " ";
        }
        SCOPED_TRACE(words);
        CliProcess process(STOCK_PATH, call.Words, dir.File("err.txt"), dir.File("out.txt"));
        EXPECT_EQ(process.Wait(), call.ExitCode);
        const std::string out = ReadTextFile(dir.File("out.txt"));
        const std::string err = ReadTextFile(dir.File("err.txt"));
        EXPECT_EQ(out.substr(0, call.Output.size()), call.Output);
        EXPECT_EQ(err.substr(0, call.Error.size()), call.Error);
        EXPECT_EQ(call.Output.empty(), out.empty()) << out;
        EXPECT_EQ(call.Error.empty(), err.empty()) << err;
    }
}

} // namespace
