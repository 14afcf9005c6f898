#include "floors.h"

#include "bench_clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sqlite3.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>
#include <vector>

LoadedTexts LoadTextsFloor(const std::string& dbPath) {
    std::vector<std::string> texts;
    std::int64_t bytes = 0;
    const double seconds = SecondsFor([&] {
        sqlite3* connection = nullptr;
        sqlite3_stmt* select = nullptr;
        if (sqlite3_open_v2(dbPath.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(connection,
                               "SELECT ID, SerialNo, MaterialNo, Technology, Module, LocalDescr, "
                               "DOPDescr, Notes, IsActive, PrintFlag, Quantity FROM Stock "
                               "WHERE IsActive=?",
                               -1, &select, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(connection));
        }
        sqlite3_bind_int64(select, 1, 1);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int column = 1; column <= 7; ++column) {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(select, column));
                const auto length = static_cast<std::size_t>(sqlite3_column_bytes(select, column));
                texts.emplace_back(text ? text : "", length);
                bytes += static_cast<std::int64_t>(length);
            }
            bytes += 8;
        }
        sqlite3_finalize(select);
        sqlite3_close(connection);
    });
    return {seconds, bytes};
}

std::string PickFilterText(const TOrmStockList& records, double share) {
    const std::size_t sample = std::min<std::size_t>(records.size(), 20000);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < sample; ++i) {
        texts.push_back(records[i * records.size() / sample].SearchText());
    }
    std::string best = "100";
    double bestDistance = 1e9;
    for (int number = 100; number <= 999; number += 7) {
        const std::string candidate = std::to_string(number);
        const auto hits = std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(candidate) != std::string::npos;
        });
        const double distance = std::abs(static_cast<double>(hits) / sample - share);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

double FilterFloor(const TOrmStockList& records, const std::string& text) {
    std::string all;
    for (const auto& record : records) {
        all += record.SearchText();
        all += '\n';
    }
    std::size_t matches = 0;
    const double seconds = BestSecondsOf(kQuickRuns, [&](int) {
        const char* position = all.data();
        const char* const end = all.data() + all.size();
        while (const void* found = memmem(position, static_cast<std::size_t>(end - position),
                                          text.data(), text.size())) {
            ++matches;
            position = static_cast<const char*>(found) + 1;
        }
    });
    if (matches == 0) {
        throw std::runtime_error("the filter text matches nothing");
    }
    return seconds;
}

double SortFloor(const TOrmStockList& records) {
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    keys.reserve(records.size());
    for (const auto& record : records) {
        keys.emplace_back(record.SerialNo(), record.Technology());
    }
    std::vector<std::uint32_t> rows(records.size());
    std::iota(rows.begin(), rows.end(), 0);
    return SecondsFor([&] {
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    });
}

double ImportFloor(const std::vector<const TOrmStock*>& records, const std::string& dbPath) {
    struct RowTexts {
        std::string Texts[TOrmStock::kTextCount];
    };
    std::vector<RowTexts> rows;
    rows.reserve(records.size());
    for (const TOrmStock* record : records) {
        TOrmStock imported;
        imported.SetItemTexts({record->SerialNo(),
                               record->MaterialNo(),
                               record->Technology(),
                               record->Module(),
                               record->DOPDescr(),
                               {}});
        RowTexts& row = rows.emplace_back();
        for (std::size_t text = 0; text < TOrmStock::kTextCount; ++text) {
            row.Texts[text] = imported.Text(static_cast<TOrmStock::TextField>(text));
        }
    }
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
    sqlite3_exec(connection, "PRAGMA cache_size=10000", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(connection,
                           "INSERT INTO Stock (SerialNo, MaterialNo, Technology, Module, "
                           "LocalDescr, DOPDescr, Notes, IsActive, PrintFlag, Quantity) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(connection));
    }
    bool failed = false;
    const double seconds = SecondsFor([&] {
        sqlite3_exec(connection, "BEGIN IMMEDIATE TRANSACTION", nullptr, nullptr, nullptr);
        for (const RowTexts& row : rows) {
            for (std::size_t column = 0; column < TOrmStock::kTextCount; ++column) {
                const std::string& text = row.Texts[column];
                sqlite3_bind_text64(insert, static_cast<int>(column) + 1, text.data(), text.size(),
                                    SQLITE_STATIC, SQLITE_UTF8);
            }
            sqlite3_bind_int64(insert, 8, 1);
            sqlite3_bind_int64(insert, 9, 1);
            sqlite3_bind_double(insert, 10, 0.0);
            failed = failed || sqlite3_step(insert) != SQLITE_DONE;
            sqlite3_reset(insert);
        }
        failed = sqlite3_exec(connection, "COMMIT TRANSACTION", nullptr, nullptr, nullptr) !=
                     SQLITE_OK ||
                 failed;
    });
    sqlite3_finalize(insert);
    sqlite3_close(connection);
    if (failed) {
        throw std::runtime_error("the floor's inserts failed");
    }
    return seconds;
}

double ExportFloor(const std::string& bytes, const std::string& path) {
    bool written = true;
    const double seconds = BestSecondsOf(kQuickRuns, [&](int run) {
        const std::string file = path + "." + std::to_string(run);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool complete =
            fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        written = fd >= 0 && close(fd) == 0 && complete && written;
    });
    if (!written) {
        throw std::runtime_error("the floor could not write " + path);
    }
    return seconds;
}
