// stock-cli asked for its usage prints it to standard output and succeeds; a wrong call gets
// the same text on standard error with the usage exit code.

#include "cli_process.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

// One command line with the exit code it must end with and the one stream that may hold text; the
// other must stay empty.
struct UsageCall {
    std::vector<std::string> Words;
    int ExitCode;
    bool UsageOnOutput; // else on standard error
};

TEST(CliUsageTest, HelpPrintsTheUsageToStandardOutputAndAWrongCallToStandardError) {
    TempDir dir;
    const std::string db = dir.File("stock.db");
    // Help is answered with or without a --db before it. The wrong calls cover an empty command
    // line, an unknown option, a bad sort list and a --wait value that is no number, negative or
    // absent.
    const UsageCall calls[] = {
        {{"--help"}, kExitOk, true},
        {{"-h"}, kExitOk, true},
        {{"--db", db, "--help"}, kExitOk, true},
        {{}, kExitUsage, false},
        {{"--bogus"}, kExitUsage, false},
        {{"--db", db, "list", "--sort", "1,1"}, kExitUsage, false},
        {{"--db", db, "--wait", "soon", "list"}, kExitUsage, false},
        {{"--db", db, "--wait", "-1", "list"}, kExitUsage, false},
        {{"--db", db, "--wait"}, kExitUsage, false},
    };
    for (const UsageCall& call : calls) {
        std::string words;
        for (const std::string& word : call.Words) {
            words += word + " ";
        }
        SCOPED_TRACE(words);
        CliProcess process(call.Words, dir.File("err.txt"), dir.File("out.txt"));
        // The two output files are read only after the process has ended, or text still to be
        // written would be missed.
        EXPECT_EQ(process.Wait(), call.ExitCode);
        const std::string out = ReadTextFile(dir.File("out.txt"));
        const std::string err = ReadTextFile(dir.File("err.txt"));
        const std::string& usage = call.UsageOnOutput ? out : err;
        EXPECT_NE(usage.find("usage: stock-cli [--db PATH] COMMAND"), std::string::npos) << usage;
        EXPECT_NE(usage.find("--help | -h"), std::string::npos);
        EXPECT_EQ(call.UsageOnOutput ? err : out, "");
    }
    // Checked once after the loop: five of the nine calls name this path, and a file left by one
    // fails here.
    EXPECT_FALSE(std::filesystem::exists(db)) << "asking for the usage opens no store";
}

} // namespace
