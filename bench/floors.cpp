#include "floors.h"

#include "bench_clock.h"

#include "list/cell_text.h"
#include "list/stock_columns.h"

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

    // Eight key bytes from `offset`, big-endian and padded with zeros, or the value.
    std::uint64_t Piece(std::uint32_t row, std::size_t offset) const {
        if (!IsText) {
            return Values[row];
        }
        std::uint64_t piece = 0;
        const std::string& text = Texts[row];
        for (std::size_t byte = offset; byte < offset + 8; ++byte) {
            piece =
                (piece << 8) | (byte < text.size() ? static_cast<unsigned char>(text[byte]) : 0u);
        }
        return piece;
    }
    // How many key bytes are left from `offset`, up to nine (more than a piece).
    std::uint32_t Left(std::uint32_t row, std::size_t offset) const {
        const std::size_t size = IsText ? Texts[row].size() : 0;
        return static_cast<std::uint32_t>(
            std::min<std::size_t>(size > offset ? size - offset : 0, 9));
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
    // Entries compare as numbers: eight key bytes, how many bytes were left for them (so that
    // a longer key is told apart), then the row.
    struct Entry {
        std::uint64_t Piece;
        std::uint32_t Left;
        std::uint32_t Row;
        bool operator<(const Entry& other) const {
            return Piece != other.Piece ? Piece < other.Piece
                   : Left != other.Left ? Left < other.Left
                                        : Row < other.Row;
        }
    };
    // A run of entries tied so far, to be sorted by one criterion's bytes from an offset.
    struct Run {
        std::size_t First;
        std::size_t Last;
        std::size_t Criterion;
        std::size_t Offset;
    };
    return BestSecondsOf(kQuickRuns, [&](int) {
        std::vector<Entry> entries(records.size());
        for (std::uint32_t row = 0; row < entries.size(); ++row) {
            entries[row].Row = row;
        }
        std::vector<Run> runs{{0, entries.size(), 0, 0}};
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            const SortKeys& key = keys[run.Criterion];
            for (std::size_t at = run.First; at < run.Last; ++at) {
                entries[at].Piece = key.Piece(entries[at].Row, run.Offset);
                entries[at].Left = key.Left(entries[at].Row, run.Offset);
            }
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(run.First),
                      entries.begin() + static_cast<std::ptrdiff_t>(run.Last));
            for (std::size_t first = run.First, last = first; first < run.Last; first = last) {
                last = first + 1;
                while (last < run.Last && entries[last].Piece == entries[first].Piece &&
                       entries[last].Left == entries[first].Left) {
                    ++last;
                }
                if (last - first < 2) {
                    continue;
                }
                if (entries[first].Left > 8) {
                    runs.push_back({first, last, run.Criterion, run.Offset + 8});
                } else if (run.Criterion + 1 < keys.size()) {
                    runs.push_back({first, last, run.Criterion + 1, 0});
                }
            }
        }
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
