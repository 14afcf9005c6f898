#pragma once

#include "store/uData.h"

#include <chrono>
#include <memory>
#include <string>

// Where the program keeps its stock list: a SQLite file, or a database on a PostgreSQL server
// that several copies of the program share.
struct StoreLocation {
    // The file, used when no server is named.
    std::string FileName = TDataMan::kDefaultFileName;
    // A libpq connection string or URI; empty for the file.
    std::string Server;
    // Where Server was set, as messages about it name the place ("--server").
    std::string ServerOrigin;

    bool IsServer() const { return !Server.empty(); }
};

// The store the settings file in the working directory names in its section [Store], key
// Server (a connection string), or the file stock.db when it names none. Only reads the file;
// throws LayerError when it exists but cannot be read.
StoreLocation ConfiguredStoreLocation();

// Opens the data manager over the store at `location`, waiting for the store up to
// `busyTimeout` (on a server, every wait; see ServerTimeouts); throws StoreOpenError, and
// StoreUnreachableError when the server cannot be reached.
std::unique_ptr<TDataMan>
OpenStore(const StoreLocation& location,
          std::chrono::milliseconds busyTimeout = StockStore::kDefaultBusyTimeout);
