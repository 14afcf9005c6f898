#pragma once

#include "store/stock_store.h"
#include "store/store_location.h"

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

// What every command of stock-cli gets: the store, how long it waits for another program's
// lock on it, and the words after the command.
struct CliContext {
    StoreLocation Store;
    std::vector<std::string> Args;
    std::ostream& Out;
    std::ostream& Err;
    std::chrono::milliseconds BusyTimeout = StockStore::kDefaultBusyTimeout;
};

// Exit codes of stock-cli.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Thrown by a command for words it cannot use; main prints the message and the usage text.
struct CliUsageError {
    std::string Message;
};

int RunListCommand(const CliContext& context);
int RunFindCommand(const CliContext& context);
int RunImportCommand(const CliContext& context);
int RunExportCommand(const CliContext& context);
int RunLabelsCommand(const CliContext& context);
