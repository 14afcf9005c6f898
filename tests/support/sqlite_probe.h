#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

// A second, plain connection to a store file, for looking at what the data manager wrote and
// for changing the file behind its back.
class SqliteProbe {
public:
    explicit SqliteProbe(const std::string& path);
    ~SqliteProbe();
    SqliteProbe(const SqliteProbe&) = delete;
    SqliteProbe& operator=(const SqliteProbe&) = delete;

    // Runs the statements; fails the test when they fail.
    void Exec(const std::string& sql);
    // The first column of every row of the query, as text ("NULL" for a null).
    std::vector<std::string> Column(const std::string& sql);
    std::string Value(const std::string& sql);

private:
    sqlite3* FConnection = nullptr;
};

// Damage done to a store file behind the data manager's back, a page at a time.
// Overwrites page `pageNumber` (counting from 1) with garbage.
void OverwriteStorePage(const std::string& path, std::int64_t pageNumber);
// The number of the file's last page.
std::int64_t LastStorePage(const std::string& path);
