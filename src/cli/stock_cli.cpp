// stock-cli: the stock store and its list, CSV and label code from a shell.

#include "cli/cli_commands.h"
#include "labels/label_tape.h"
#include "common/memory_return.h"
#include "store/store_location.h"

#include <charconv>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

namespace {

// The usage text, up to the tapes' words and from them on.
const char* const kUsage = "usage: stock-cli [--db PATH] COMMAND [ARGS]\n"
                           "       stock-cli --server CONNINFO COMMAND [ARGS]\n"
                           "       stock-cli --help | -h | --version\n"
                           "  --db PATH: the store file (stock.db unless given)\n"
                           "  --server CONNINFO: the store on a PostgreSQL server, as a libpq\n"
                           "         connection string or URI (no password: ~/.pgpass)\n"
                           "  with neither, [Store] Server= of config.ini names the server\n"
                           "  --wait MS: how long to wait for another program's lock on the\n"
                           "         store before giving up (5000 unless given); on a server\n"
                           "         it bounds every wait, with a second more for an answer\n"
                           "commands:\n"
                           "  list [--inactive] [--filter TEXT] [--sort COLUMNS]\n"
                           "         (a cell's tabs, LFs, CRs and backslashes are written as\n"
                           "         \\t, \\n, \\r and \\\\)\n"
                           "  find SERIAL...\n"
                           "         (the items each serial number names, as stored or as its\n"
                           "         label holds it, printed as list prints them)\n"
                           "  import FILE\n"
                           "  export FILE [--inactive] [--filter TEXT] [--sort COLUMNS]\n"
                           "  labels --tape ";
// Starts with a space because WriteUsage prints it straight after the tapes' words, on the same
// line as "labels --tape".
const char* const kUsageEnd = " (--pdf OUT | --printer QUEUE)\n"
                              "         [--ids 1,2,3 | --inactive\n"
                              "         --filter TEXT --sort COLUMNS] [--font NAME]\n"
                              "         [--font-size N] [--bold] [--barcode-font NAME]\n"
                              "         [--barcode-bold] [--ratio R] [--check-character]\n";

// The stream is the caller's choice: main passes standard output when the usage was asked for, and
// Usage passes standard error when a command line was refused.
void WriteUsage(std::ostream& out) {
    out << kUsage << TapeCliWords("|") << kUsageEnd;
}

using Command = std::function<int(const CliContext&)>;

// The map is built on the first call and the same one is returned afterwards. main relies on that
// when it compares an iterator from one call with end() from another.
const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"list", RunListCommand},     {"find", RunFindCommand},     {"import", RunImportCommand},
        {"export", RunExportCommand}, {"labels", RunLabelsCommand},
    };
    return commands;
}

// A --wait value: whole milliseconds from 0 to a day.
std::optional<std::chrono::milliseconds> WaitMilliseconds(const std::string& text) {
    // 86,400,000, which fits a 32-bit int.
    constexpr int kLongestWait = 24 * 60 * 60 * 1000;
    int value = 0;
    // from_chars skips no leading blanks and takes no plus sign. It stops at the first character
    // that is no digit, so "5s" yields 5 with `end` at the "s", and the check that the whole text
    // was used refuses it. Empty or overflowing text sets `error`, while "-5" parses and falls to
    // the range check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kLongestWait) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

// Returns the exit code instead of exiting, so main can end with `return Usage(...)`. An empty
// problem prints the usage alone.
int Usage(const std::string& problem) {
    if (!problem.empty()) {
        std::cerr << "stock-cli: " << problem << "\n";
    }
    WriteUsage(std::cerr);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    // The rows a command reads on several threads and frees again go back to the system as
    // they go, so a command that streams the list stays small.
    ConfigureMemoryReturn();
    std::vector<std::string> words(argv + 1, argv + argc);
    // Looked for only as the very first word; after an option such as --db it is taken for a
    // command name and refused as unknown.
    if (!words.empty() && words.front() == "--version") {
        std::cout << "stock-cli " << STOCK_VERSION << "\n";
        return kExitOk;
    }
    std::optional<StoreLocation> store;
    std::chrono::milliseconds busyTimeout = StockStore::kDefaultBusyTimeout;
    std::size_t next = 0;
    // Store options count only before the command: the loop ends at the first other word, and
    // everything after the command is left to the command itself.
    while (next < words.size() &&
           (words[next] == "--db" || words[next] == "--server" || words[next] == "--wait")) {
        const std::string& option = words[next];
        // The next word is taken as the value whatever it looks like, so "--db --wait" names a
        // file called "--wait".
        if (next + 1 >= words.size()) {
            return Usage(option + (option == "--db" ? " needs a path" : " needs a value"));
        }
        const std::string& value = words[next + 1];
        if (option == "--wait") {
            const auto wait = WaitMilliseconds(value);
            if (!wait) {
                return Usage("bad --wait value \"" + value + "\"");
            }
            // A repeated --wait overrides the earlier one, unlike the store options, which may be
            // given only once between them.
            busyTimeout = *wait;
        } else if (store) {
            return Usage("--db and --server name one store, once");
        } else if (value.empty()) {
            return Usage(option + " needs a value");
        } else {
            // Exactly one of the two fields is filled, the other keeps its default. An engaged
            // `store` is also what makes a second --db or --server fail above.
            store.emplace();
            (option == "--db" ? store->FileName : store->Server) = value;
            store->ServerOrigin = option;
        }
        next += 2;
    }
    // Reached with options alone, as in "--wait 100", or with no words at all.
    if (next >= words.size()) {
        return Usage("no command given");
    }
    // Asked for, the usage is the answer: standard output and success.
    if (words[next] == "--help" || words[next] == "-h") {
        WriteUsage(std::cout);
        return kExitOk;
    }
    const auto command = Commands().find(words[next]);
    if (command == Commands().end()) {
        return Usage("unknown command \"" + words[next] + "\"");
    }
    try {
        // Neither option given: the store config.ini names, as the window opens it.
        CliContext context{store ? *store : ConfiguredStoreLocation(),
                           {words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end()},
                           std::cout,
                           std::cerr,
                           busyTimeout};
        return command->second(context);
    } catch (const CliUsageError& error) {
        // Wrong arguments found by a command end like those found here, with the usage and
        // kExitUsage; other exceptions print only their reason and give kExitFailure.
        return Usage(error.Message);
    } catch (const std::exception& error) {
        std::cerr << "stock-cli: " << error.what() << "\n";
        return kExitFailure;
    }
}
