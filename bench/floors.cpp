/*
 * Times the bare SQLite, search and file work under a load, a row read, a filter, an import and an
 * export, as a measure for the program's own times. What a floor needs beforehand is made before
 * its clock starts, and a floor whose work failed throws, so that no time of broken work is
 * returned. A load runs from LoadTextsFloor through ReadAll, which gives each thread a ReadPart of
 * its own to fill, so the threads need no lock. FilterFloor likewise gives each thread its own
 * slice and its own count. ImportFloor adds rows to the store it is given and is therefore clocked
 * once, while the other floors repeat their work and keep the best run.
 */
#include "floors.h"

#include "bench_clock.h"

#include "list/cell_text.h"
#include "list/stock_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <numeric>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Connections a load may read on at once, as for the store's own read: one per this many IDs,
// at most one per processor and 16.
constexpr std::int64_t kIdsPerReadConnection = 65536;
constexpr std::size_t kMostReadConnections = 16;
// Below the size the allocator maps on its own, so the blocks come from each thread's arena and
// the threads do not wait on one another to map and unmap them.
constexpr std::size_t kTextBlock = std::size_t{1} << 18;

// What one thread read: every text copied once into blocks of 256 KiB, and where each
// record's texts begin.
struct ReadPart {
    // Growing this vector moves only the owning pointers, not the blocks, so the addresses in
    // Records stay good for as long as the part lives.
    std::vector<std::unique_ptr<char[]>> Blocks;
    // Starts as if a block were full, so the first text with bytes in it opens the first block.
    std::size_t BlockUsed = kTextBlock;
    // Points at the first of a record's seven texts. A later one may lie in the next block, since
    // Room keeps a text in one piece but not a record.
    std::vector<const char*> Records;
    std::int64_t Bytes = 0;
    // The sum of the ID, the two flags and the quantity, so that the number columns are fetched
    // from each row as well.
    std::int64_t Numbers = 0;
    // True only once the last step returned SQLITE_DONE; a failed prepare or a read broken off by
    // an error leaves it false, and LoadTextsFloor then throws.
    bool Complete = false;

    // Hands out the next `length` bytes of the last block, or opens a new one when they do not
    // fit: with 262,100 bytes used, a text of 100 would end at 262,200, past 262,144, so the 44
    // bytes left are given up. A text longer than a block gets one of its own size, and BlockUsed
    // then stands beyond kTextBlock, so the next text opens another.
    char* Room(std::size_t length) {
        if (BlockUsed + length > kTextBlock) {
            Blocks.push_back(std::make_unique_for_overwrite<char[]>(std::max(length, kTextBlock)));
            BlockUsed = 0;
        }
        char* room = Blocks.back().get() + BlockUsed;
        BlockUsed += length;
        return room;
    }
};

// Opens without SQLite's own lock on the connection (NOMUTEX), so a connection must stay with one
// thread at a time. The caller closes it.
sqlite3* OpenReadOnly(const std::string& dbPath) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close; SQLite hands
        // out a connection to be closed even when opening fails.
        const std::string error = sqlite3_errmsg(connection);
        sqlite3_close(connection);
        throw std::runtime_error(error);
    }
    return connection;
}

// Reads the rows with IDs from `low` to `high` on a connection of its own.
void ReadRange(const std::string& dbPath, const std::string& sql, bool activeOnly, std::int64_t low,
               std::int64_t high, ReadPart& part) {
    sqlite3* connection = OpenReadOnly(dbPath);
    // A read that passes each page once needs no more cache than a few pages.
    sqlite3_exec(connection, "PRAGMA cache_size=64", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &select, nullptr) == SQLITE_OK) {
        // The parameters are numbered in the order they stand in the SQL: with `activeOnly` the
        // flag is 1, `low` 2 and `high` 3, otherwise `low` is 1 and `high` 2.
        int parameter = 1;
        if (activeOnly) {
            sqlite3_bind_int64(select, parameter++, 1);
        }
        sqlite3_bind_int64(select, parameter++, low);
        sqlite3_bind_int64(select, parameter, high);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            const char* first = nullptr;
            for (int column = 1; column <= 7; ++column) {
                const auto length = static_cast<std::size_t>(sqlite3_column_bytes(select, column));
                char* room = part.Room(length);
                if (length > 0) {
                    std::memcpy(room, sqlite3_column_text(select, column), length);
                }
                first = first != nullptr ? first : room;
                part.Bytes += static_cast<std::int64_t>(length);
            }
            part.Numbers += sqlite3_column_int64(select, 0) + sqlite3_column_int64(select, 8) +
                            sqlite3_column_int64(select, 9) + sqlite3_column_int64(select, 10);
            part.Records.push_back(first);
            // The size of the record's one pointer in Records, so that Bytes covers all that the
            // part keeps on purpose.
            part.Bytes += 8;
        }
        // The loop ends on an error as well as after the last row; only SQLITE_DONE tells that the
        // range was read to its end.
        part.Complete = step == SQLITE_DONE;
    }
    sqlite3_finalize(select);
    sqlite3_close(connection);
}

// Reads every row in ID ranges, one part on a thread and connection of its own.
void ReadAll(const std::string& dbPath, const std::string& sql, bool activeOnly,
             std::vector<ReadPart>& read) {
    // These bounds stand if the query below fails: no IDs, hence one part that asks for 0 to -1
    // and finds no row. An empty table gives NULL for both, read as 0, and one part that asks for
    // ID 0 alone.
    std::int64_t firstId = 0;
    std::int64_t lastId = -1;
    {
        sqlite3* connection = OpenReadOnly(dbPath);
        sqlite3_stmt* bounds = nullptr;
        // Two subqueries, because SQLite can answer a lone min or max from one end of an index or
        // of the row IDs, while both in one SELECT would go through all the rows.
        if (sqlite3_prepare_v2(connection,
                               "SELECT (SELECT min(ID) FROM Stock), (SELECT max(ID) FROM Stock)",
                               -1, &bounds, nullptr) == SQLITE_OK &&
            sqlite3_step(bounds) == SQLITE_ROW) {
            firstId = sqlite3_column_int64(bounds, 0);
            lastId = sqlite3_column_int64(bounds, 1);
        }
        sqlite3_finalize(bounds);
        sqlite3_close(connection);
    }
    const std::int64_t ids = lastId - firstId + 1;
    // Rounded down, but at least one: 200,000 IDs make 3 parts, given three processors or more.
    // IDs are counted by their range, so gaps left by deleted rows count too.
    const std::size_t parts = std::clamp<std::size_t>(
        static_cast<std::size_t>(ids / kIdsPerReadConnection), 1,
        std::min<std::size_t>(std::thread::hardware_concurrency(), kMostReadConnections));
    // Sized before a thread starts, because each thread holds a reference to its element, which a
    // later resize could move.
    read.resize(parts);
    const auto count = static_cast<std::int64_t>(parts);
    const auto readPart = [&](std::size_t part) {
        const auto index = static_cast<std::int64_t>(part);
        // Each range ends one before the next begins, so no row is read twice or left out. IDs 1
        // to 200,000 in 3 parts give 1 to 66,666, 66,667 to 133,333 and 133,334 to 200,000.
        ReadRange(dbPath, sql, activeOnly, firstId + ids * index / count,
                  firstId + ids * (index + 1) / count - 1, read[part]);
    };
    // Declared after all that the threads refer to: the jthreads join when this vector goes at the
    // end of ReadAll, so every part is filled, and the wait for the slowest is timed, before the
    // caller looks at `read`.
    std::vector<std::jthread> others;
    for (std::size_t part = 1; part < parts; ++part) {
        others.emplace_back(readPart, part);
    }
    readPart(0);
}

} // namespace

LoadedTexts LoadTextsFloor(const std::string& dbPath, bool activeOnly) {
    const std::string sql = std::string("SELECT ID, SerialNo, MaterialNo, Technology, Module, "
                                        "LocalDescr, DOPDescr, Notes, IsActive, PrintFlag, "
                                        "Quantity FROM Stock WHERE ") +
                            (activeOnly ? "IsActive=? AND " : "") + "ID BETWEEN ? AND ?";
    std::vector<ReadPart> read;
    std::int64_t bytes = 0;
    const double seconds = BestOf(kQuickRuns, [&](int) {
        // What the run before kept goes before the clock starts.
        read.clear();
        const double taken = SecondsFor([&] { ReadAll(dbPath, sql, activeOnly, read); });
        // Counted anew for each run, outside the clock, so the result holds the bytes of one run
        // and not of five.
        bytes = 0;
        for (const ReadPart& part : read) {
            if (!part.Complete) {
                throw std::runtime_error("the load floor could not read " + dbPath);
            }
            bytes += part.Bytes;
        }
        return taken;
    });
    return {seconds, bytes};
}

// The statement is prepared once, outside the clock; a run pays for bind, step, copying the texts
// and reset, and for the entry put into the row order.
double ReadRowFloor(const std::string& dbPath, std::int64_t id, std::size_t rows) {
    sqlite3* connection = OpenReadOnly(dbPath);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(connection,
                           "SELECT ID, SerialNo, MaterialNo, Technology, Module, LocalDescr, "
                           "DOPDescr, Notes, IsActive, PrintFlag, Quantity FROM Stock WHERE ID=?",
                           -1, &select, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(connection);
        sqlite3_close(connection);
        throw std::runtime_error(error);
    }
    // Grows by one entry per run, which hardly changes the work. The first insert may have to move
    // the whole vector to a larger place; the later ones find room, and the best run counts.
    std::vector<std::uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    bool found = true;
    const double seconds = BestSecondsOf(kQuickRuns, [&](int run) {
        sqlite3_bind_int64(select, 1, id);
        // The step stands before `found`, so it is run even after an earlier miss, while one miss
        // in any run still makes the floor throw at the end.
        found = sqlite3_step(select) == SQLITE_ROW && found;
        std::string texts;
        for (int column = 1; column <= 7; ++column) {
            texts.append(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                         static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
        }
        // A statement that has been stepped must be reset before the next run can bind its ID
        // again.
        sqlite3_reset(select);
        if (rows > 0) {
            // An insert in the middle moves the half behind it: with 100,000 rows, some 50,000
            // entries of 4 bytes.
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(rows / 2),
                         static_cast<std::uint32_t>(rows + static_cast<std::size_t>(run)));
        }
    });
    sqlite3_finalize(select);
    sqlite3_close(connection);
    if (!found) {
        throw std::runtime_error("the floor found no record " + std::to_string(id));
    }
    return seconds;
}

// Tries the numbers 100, 107, 114 and so on to 996 and keeps the one whose share of hits in a
// sample comes nearest to `share`; of two equally near, the smaller. With no records each distance
// is not a number, no comparison holds, and "100" is returned.
std::string PickFilterText(const TOrmStockList& records, double share) {
    const std::size_t sample = std::min<std::size_t>(records.size(), 20000);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < sample; ++i) {
        // Spreads the sample over the whole list: of 100,000 records every fifth is taken, so
        // texts that change along the list are all represented.
        texts.push_back(records[i * records.size() / sample].SearchText());
    }
    std::string best = "100";
    double bestDistance = 1e9;
    for (int number = 100; number <= 999; number += 7) {
        const std::string candidate = std::to_string(number);
        const auto hits = std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
            return text.find(candidate) != std::string::npos;
        });
        // The share of texts that hold the number, however often it stands in one: 180 hits in
        // 20,000 texts are 0.009, which is 0.001 off a wanted 0.01.
        const double distance = std::abs(static_cast<double>(hits) / sample - share);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

namespace {

// How often `text` occurs in [position, end): sixteen places at a time are tested for the
// text's first and last byte (SSE2) and only those where both stand are compared; the end that
// sixteen places would overrun goes to memmem.
std::size_t CountMatches(const char* position, const char* const end, const std::string& text) {
    // Overlapping matches count separately in both loops. The first leaves `position` at the first
    // place not yet tested, so the second neither repeats nor misses one. A text of one byte is
    // left to memmem altogether.
    std::size_t found = 0;
    const std::size_t length = text.size();
    if (length >= 2) {
        const __m128i first = _mm_set1_epi8(text.front());
        const __m128i last = _mm_set1_epi8(text.back());
        // The second load ends at position + length + 15, so this many bytes must be left; for a
        // text of three characters, 18.
        for (; end - position >= static_cast<std::ptrdiff_t>(length + 15); position += 16) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(position));
            const __m128i ends =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(position + length - 1));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
            while (mask != 0) {
                const int place = __builtin_ctz(mask);
                // Bit n of the mask stands for a match beginning n bytes after `position`. First
                // and last byte are known to agree, so only those between are compared: for "107"
                // just the "0", for a text of two bytes none. Clearing the lowest bit then leads
                // to the next place.
                found += std::memcmp(position + place + 1, text.data() + 1, length - 2) == 0;
                mask &= mask - 1;
            }
        }
    }
    while (const void* at =
               memmem(position, static_cast<std::size_t>(end - position), text.data(), length)) {
        ++found;
        position = static_cast<const char*>(at) + 1;
    }
    return found;
}

} // namespace

double FilterFloor(const std::vector<const TOrmStock*>& records, const std::string& text) {
    std::string all;
    for (const TOrmStock* record : records) {
        all += record->SearchText();
        all += '\n';
    }
    // Slices end after a record's line end; the text holds none, so no match crosses a slice.
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::size_t> bounds{0};
    for (std::size_t slice = 1; slice < threads; ++slice) {
        // Looks for the line end from the even cut onwards, but never from before the last bound,
        // so the bounds do not go down. With 1,000 bytes and 4 threads the first search starts at
        // 250; a line end at 262 makes the slice end at 263. When no line end is left, the
        // remaining slices are empty.
        const std::size_t end =
            all.find('\n', std::max(bounds.back(), all.size() * slice / threads));
        bounds.push_back(end == std::string::npos ? all.size() : end + 1);
    }
    bounds.push_back(all.size());
    std::vector<std::size_t> matches(threads, 0);
    const auto search = [&](std::size_t slice) {
        const char* position = all.data() + bounds[slice];
        const char* const end = all.data() + bounds[slice + 1];
        // Each thread writes only its own element, and sets it rather than adding to it, so the
        // counts after five runs are those of one.
        matches[slice] = CountMatches(position, end, text);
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

double ImportFloor(const std::vector<const TOrmStock*>& records, const std::string& dbPath) {
    struct RowTexts {
        std::string Texts[TOrmStock::kTextCount];
    };
    std::vector<RowTexts> rows;
    rows.reserve(records.size());
    for (const TOrmStock* record : records) {
        // A scratch record puts the texts through SetItemTexts as an import does; all seven are
        // then copied out before the clock starts, so that only the database's work is timed.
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
                // SQLITE_STATIC makes SQLite use the text in place without a copy; `rows` must
                // therefore stay unchanged until the statement is done. The field's number plus
                // one is the parameter's, so the order of TextField has to be that of the columns
                // in the INSERT, with the flags following at 8.
                sqlite3_bind_text64(insert, static_cast<int>(column) + 1, text.data(), text.size(),
                                    SQLITE_STATIC, SQLITE_UTF8);
            }
            sqlite3_bind_int64(insert, 8, 1);
            sqlite3_bind_int64(insert, 9, 1);
            sqlite3_bind_double(insert, 10, 0.0);
            // After the first failure no further row is stepped, and the flag stays set.
            failed = failed || sqlite3_step(insert) != SQLITE_DONE;
            sqlite3_reset(insert);
        }
        // The COMMIT stands first so that it is run even after a failed insert. It also shows a
        // BEGIN that failed, since there is then no transaction to commit. Its flush to disk
        // belongs to the time.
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
    // Each piece starts on the disk as soon as it is written, so that the flush at the end
    // waits only for the last; the size of piece that the machine writes fastest counts, the
    // best of three runs for each.
    static constexpr std::size_t kPieces[] = {std::size_t{1} << 18, std::size_t{1} << 20,
                                              std::size_t{1} << 22};
    constexpr int kRunsEach = 3;
    bool written = true;
    const double seconds = BestOf(kRunsEach * std::ssize(kPieces), [&](int run) {
        // The sizes take turns, runs 0, 3 and 6 with 256 KiB, 1, 4 and 7 with 1 MiB, 2, 5 and 8
        // with 4 MiB, so that a slow spell of the machine does not fall on one size alone.
        const std::size_t piece = kPieces[run % std::ssize(kPieces)];
        const std::string file = path + "." + std::to_string(run);
        bool complete = false;
        const double taken = SecondsFor([&] {
            // O_EXCL makes the open fail when the file exists, so a run times the writing of a new
            // file and never of an old one's blocks.
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            complete = fd >= 0;
            for (std::size_t start = 0; complete && start < bytes.size(); start += piece) {
                const std::size_t size = std::min(piece, bytes.size() - start);
                // A write that takes fewer bytes than asked counts as failed and ends the loop; it
                // is not continued.
                complete = write(fd, bytes.data() + start, size) == static_cast<ssize_t>(size);
                sync_file_range(fd, static_cast<off_t>(start), static_cast<off_t>(size),
                                SYNC_FILE_RANGE_WRITE);
            }
            complete = complete && fsync(fd) == 0;
            // The close comes before the flags in the condition, so an open file is closed even
            // after a failed write. `written` stays false once a run has failed.
            written = fd >= 0 && close(fd) == 0 && complete && written;
        });
        // Outside the clock, and after each run, so that the nine files do not fill the disk
        // together.
        unlink(file.c_str());
        return taken;
    });
    if (!written) {
        throw std::runtime_error("the floor could not write " + path);
    }
    return seconds;
}
