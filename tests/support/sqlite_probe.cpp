/*
 * Reads and changes a store file through its own SQLite connection, or damages its pages directly
 * as bytes. Failures are reported with EXPECT, which lets the function go on, so the code after a
 * check has to cope with a failed call. Value builds on Column, and the two page functions share
 * one page size and count pages from 1.
 */
#include "support/sqlite_probe.h"

#include "store/system_nocase.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The page size the store creates its files with.
constexpr std::int64_t kStorePageSize = 4096;

} // namespace

SqliteProbe::SqliteProbe(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &FConnection,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    RegisterSystemNoCase(FConnection);
}

SqliteProbe::~SqliteProbe() {
    sqlite3_close(FConnection);
}

void SqliteProbe::Exec(const std::string& sql) {
    char* message = nullptr;
    const int result = sqlite3_exec(FConnection, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
}

std::vector<std::string> SqliteProbe::Column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(FConnection, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(FConnection);
    // A failed prepare leaves the statement null, which skips the loop and gives an empty list.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
}

std::string SqliteProbe::Value(const std::string& sql) {
    const auto values = Column(sql);
    // No rows and an empty text in the first row both give an empty string.
    return values.empty() ? std::string() : values.front();
}

void OverwriteStorePage(const std::string& path, std::int64_t pageNumber) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Page 1 starts at offset 0 and page 3 at 8192; opening with both in and out keeps the rest of
    // the file's bytes.
    file.seekp((pageNumber - 1) * kStorePageSize);
    const std::string garbage(kStorePageSize, '\xA5');
    file.write(garbage.data(), garbage.size());
    EXPECT_TRUE(file.good()) << "cannot overwrite page " << pageNumber << " of " << path;
}

std::int64_t LastStorePage(const std::string& path) {
    // A file of 40960 bytes gives 10.
    return static_cast<std::int64_t>(std::filesystem::file_size(path)) / kStorePageSize;
}
