#pragma once

#include <string>

// stock-bench --server CONNINFO [--records N]: the store's operations that talk to a
// PostgreSQL server, each beside a floor of the same kind measured in the same run on the same
// rows: COPY of the table to the program for a load, COPY of the import's rows to the server
// for an import. The database must hold no stock rows; the table is dropped at the end.
// Prints one row per operation; returns the exit code.
int RunServerBench(const std::string& connectionString, int records);
