#include "floors.h"

#include "bench_clock.h"

#include "mainwindow/cell_text.h"
#include "mainwindow/stock_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

LoadedTexts LoadTextsFloor(const std::string& dbPath, bool activeOnly) {
    std::vector<std::string> texts;
    std::int64_t bytes = 0;
    const double seconds = SecondsFor([&] {
        sqlite3* connection = nullptr;
        sqlite3_stmt* select = nullptr;
        const std::string sql = std::string("SELECT ID, SerialNo, MaterialNo, Technology, Module, "
                                            "LocalDescr, DOPDescr, Notes, IsActive, PrintFlag, "
                                            "Quantity FROM Stock") +
                                (activeOnly ? " WHERE IsActive=?" : "");
        if (sqlite3_open_v2(dbPath.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(connection, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(connection));
        }
        if (activeOnly) {
            sqlite3_bind_int64(select, 1, 1);
        }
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
    // Slices end after a record's line end; the text holds none, so no match crosses a slice.
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::size_t> bounds{0};
    for (std::size_t slice = 1; slice < threads; ++slice) {
        const std::size_t end =
            all.find('\n', std::max(bounds.back(), all.size() * slice / threads));
        bounds.push_back(end == std::string::npos ? all.size() : end + 1);
    }
    bounds.push_back(all.size());
    std::vector<std::size_t> matches(threads, 0);
    const auto search = [&](std::size_t slice) {
        const char* position = all.data() + bounds[slice];
        const char* const end = all.data() + bounds[slice + 1];
        std::size_t found = 0;
        while (const void* at = memmem(position, static_cast<std::size_t>(end - position),
                                       text.data(), text.size())) {
            ++found;
            position = static_cast<const char*>(at) + 1;
        }
        matches[slice] = found;
    };
    const double seconds = BestSecondsOf(kQuickRuns, [&](int) {
        std::vector<std::thread> others;
        for (std::size_t slice = 1; slice < threads; ++slice) {
            others.emplace_back(search, slice);
        }
        search(0);
        for (auto& other : others) {
            other.join();
        }
    });
    if (std::accumulate(matches.begin(), matches.end(), std::size_t{0}) == 0) {
        throw std::runtime_error("the filter text matches nothing");
    }
    return seconds;
}

namespace {

// One column's sort keys, made before the clock starts.
struct SortKeys {
    bool IsText;
    std::vector<std::string> Texts;
    std::vector<std::uint64_t> Values;

    int Compare(std::uint32_t a, std::uint32_t b) const {
        if (IsText) {
            const int order = Texts[a].compare(Texts[b]);
            return (order > 0) - (order < 0);
        }
        return (Values[a] > Values[b]) - (Values[a] < Values[b]);
    }
    // The first eight key bytes, big-endian and padded with zeros, or the value.
    std::uint64_t Prefix(std::uint32_t row) const {
        if (!IsText) {
            return Values[row];
        }
        std::uint64_t prefix = 0;
        const std::string& text = Texts[row];
        for (std::size_t byte = 0; byte < 8; ++byte) {
            prefix =
                (prefix << 8) | (byte < text.size() ? static_cast<unsigned char>(text[byte]) : 0u);
        }
        return prefix;
    }
};

SortKeys SortKeysOf(const TOrmStockList& records, int column) {
    constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
    SortKeys keys{IsStoredTextColumn(column) || column == colNotes, {}, {}};
    for (const auto& record : records) {
        if (keys.IsText) {
            keys.Texts.emplace_back(column == colNotes ? FlattenNotes(record.Notes())
                                                       : std::string(StoredText(record, column)));
        } else if (column == colID) {
            keys.Values.push_back(static_cast<std::uint64_t>(record.ID) ^ SignBit);
        } else if (column == colQuantity) {
            keys.Values.push_back(static_cast<std::uint64_t>(record.Quantity) ^ SignBit);
        } else {
            keys.Values.push_back(record.IsActive ? 1 : 0);
        }
    }
    return keys;
}

} // namespace

double SortFloor(const TOrmStockList& records, const std::vector<int>& columns) {
    std::vector<SortKeys> keys;
    for (const int column : columns) {
        keys.push_back(SortKeysOf(records, column));
    }
    // Entries compare as numbers: the first key's eight bytes, then how many bytes it has (up
    // to nine, so that a longer key is told apart), then the row.
    struct Entry {
        std::uint64_t Prefix;
        std::uint32_t Length;
        std::uint32_t Row;
        bool operator<(const Entry& other) const {
            return Prefix != other.Prefix   ? Prefix < other.Prefix
                   : Length != other.Length ? Length < other.Length
                                            : Row < other.Row;
        }
    };
    const SortKeys& first = keys.front();
    // Entries equal in prefix and length are ordered by the whole keys only where the first
    // key goes on beyond its prefix or further criteria follow.
    const auto unresolved = [&](const Entry& entry) {
        return keys.size() > 1 || (first.IsText && entry.Length > 8);
    };
    const auto wholeKeys = [&keys](const Entry& a, const Entry& b) {
        for (const SortKeys& key : keys) {
            if (const int order = key.Compare(a.Row, b.Row); order != 0) {
                return order < 0;
            }
        }
        return a.Row < b.Row;
    };
    std::vector<Entry> entries(records.size());
    return BestSecondsOf(kQuickRuns, [&](int) {
        for (std::uint32_t row = 0; row < entries.size(); ++row) {
            const auto length =
                first.IsText
                    ? static_cast<std::uint32_t>(std::min<std::size_t>(first.Texts[row].size(), 9))
                    : 0;
            entries[row] = {first.Prefix(row), length, row};
        }
        std::sort(entries.begin(), entries.end());
        for (auto run = entries.begin(); run != entries.end();) {
            const auto end = std::find_if(run + 1, entries.end(), [&](const Entry& entry) {
                return entry.Prefix != run->Prefix || entry.Length != run->Length;
            });
            if (end - run > 1 && unresolved(*run)) {
                std::sort(run, end, wholeKeys);
            }
            run = end;
        }
    });
}

double ImportFloor(const std::vector<const TOrmStock*>& records, const std::string& dbPath) {
    struct RowTexts {
        std::string Texts[TOrmStock::TextCount];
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
        for (std::size_t text = 0; text < TOrmStock::TextCount; ++text) {
            row.Texts[text] = imported.Text(static_cast<TOrmStock::TText>(text));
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
            for (std::size_t column = 0; column < TOrmStock::TextCount; ++column) {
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
            fd >= 0 &&
            write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            fsync(fd) == 0;
        written = fd >= 0 && close(fd) == 0 && complete && written;
    });
    if (!written) {
        throw std::runtime_error("the floor could not write " + path);
    }
    return seconds;
}
