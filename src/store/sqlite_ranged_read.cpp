// The read of a long table in ID ranges, each on a thread and connection of its own.

#include "store/sqlite_stock_store.h"

#include "common/ascii_case.h"
#include "common/memory_return.h"
#include "common/parallel_slices.h"
#include "store/sqlite_statement.h"
#include "store/system_nocase.h"

#include <algorithm>
#include <future>
#include <sqlite3.h>
#include <thread>

namespace {

// A table whose IDs span fewer than twice this many is read on one connection; a longer one
// gets one connection per this many IDs, at most one per processor and kMostReadConnections.
constexpr std::int64_t kIdsPerReadConnection = 65536;
constexpr int kMostReadConnections = 16;
// IDs spread wider than this are too sparse to cut into ranges of equal width.
constexpr std::int64_t kMostRangedIds = std::int64_t{1} << 28;
// A visit reads this many IDs on each connection per round, and the next round while the
// visitor takes the one before, so two rounds of rows are held at once: some 40 MB at 230 text
// bytes a row on 16 connections.
constexpr std::int64_t kIdsPerVisitedRange = 1024;
// A reading connection passes each page once, so it keeps few pages. The default cache of
// 2 MB on each of 16 connections would hold more than a visit's rows, and in a whole list's
// read its pages, allocated among the records' texts, left holes there once freed: a
// million records' start held 30 MB more and read a quarter slower.
constexpr int kReadCachePages = 64;

// How many connections read `idCount` IDs, `idsPerConnection` or more each.
std::size_t ReadConnections(std::int64_t idCount, std::int64_t idsPerConnection) {
    const std::int64_t processors = std::thread::hardware_concurrency();
    return static_cast<std::size_t>(
        std::min({idCount / idsPerConnection, processors, std::int64_t{kMostReadConnections}}));
}

// The select of the rows that satisfy `where` (any row when empty) in one ID range, given by
// the two marks after the condition's.
std::string RangedSelect(const std::string& where) {
    return "SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName + " WHERE " +
           (where.empty() ? "" : "(" + where + ") AND ") + "ID BETWEEN ? AND ? ORDER BY ID";
}

// A read on the store's own connection that holds the file as it is: while its shared lock is
// held, no writer can change the file, so every other connection reads the same rows. It tells
// the IDs the table spans, when the table is to be read in ranges at all.
class HeldRead {
public:
    explicit HeldRead(sqlite3* connection) : FConnection(connection) {
        const char* file = sqlite3_db_filename(connection, "main");
        // BEGIN fails inside an open transaction, whose changes only this connection would see.
        if (file == nullptr || *file == '\0' || std::thread::hardware_concurrency() < 2 ||
            sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return;
        }
        FBegun = true;
        FFile = file;
        // Each of min and max alone is one step to an end of the table.
        const std::string table = TOrmStock::kTableName;
        SqliteStatement bounds(connection, "SELECT (SELECT min(ID) FROM " + table +
                                               "), (SELECT max(ID) FROM " + table +
                                               "), (SELECT journal_mode FROM pragma_journal_mode)");
        if (!bounds.Prepared() || !bounds.Step() || EqualIgnoringAsciiCase(bounds.Text(2), "wal")) {
            return;
        }
        const std::int64_t firstId = bounds.Integer(0);
        const std::int64_t lastId = bounds.Integer(1);
        // Counted unsigned, so IDs far apart cannot overflow.
        const std::uint64_t span =
            static_cast<std::uint64_t>(lastId) - static_cast<std::uint64_t>(firstId);
        if (lastId < firstId || span + 1 < 2 * kIdsPerReadConnection || span >= kMostRangedIds) {
            return;
        }
        FFirstId = firstId;
        FIdCount = static_cast<std::int64_t>(span + 1);
    }
    ~HeldRead() {
        if (FBegun) {
            sqlite3_exec(FConnection, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    // True when the table is read in ranges: a long one, in a file not in WAL mode, outside a
    // transaction, on a machine with more than one processor.
    bool Ranged() const { return FIdCount > 0; }
    const std::string& File() const { return FFile; }
    std::int64_t FirstId() const { return FFirstId; }
    std::int64_t EndId() const { return FFirstId + FIdCount; }
    std::int64_t IdCount() const { return FIdCount; }

private:
    sqlite3* FConnection;
    bool FBegun = false;
    std::string FFile;
    std::int64_t FFirstId = 0;
    std::int64_t FIdCount = 0;
};

// Reads ID ranges with one ranged select, its condition's values bound before the range, on a
// connection of its own to the file, opened when first asked, or on the store's connection.
class RangeReader {
public:
    RangeReader(std::string file, const std::string& sql, const std::vector<BoundValue>& values)
        : FFile(std::move(file)), FSql(sql), FValues(values) {}
    RangeReader(sqlite3* connection, const std::string& sql, const std::vector<BoundValue>& values)
        : FConnection(connection), FSql(sql), FValues(values) {}

    // Appends the rows with IDs from `low` up to before `end` to `records`; false when the
    // connection cannot read them.
    bool Read(std::int64_t low, std::int64_t end, TOrmStockList& records) {
        if (!(FSelect && FSelect->Prepared()) && !Prepare()) {
            return false;
        }
        FSelect->Reset();
        bool bound = true;
        for (std::size_t i = 0; bound && i < FValues.size(); ++i) {
            bound = FSelect->Bind(static_cast<int>(i + 1), FValues[i]);
        }
        const int range = static_cast<int>(FValues.size());
        if (!bound || !FSelect->Bind(range + 1, low) || !FSelect->Bind(range + 2, end - 1)) {
            return false;
        }
        try {
            records.reserve(records.size() + static_cast<std::size_t>(end - low));
            return FSelect->ReadRecords(records);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    struct ConnectionClose {
        void operator()(sqlite3* connection) const { sqlite3_close(connection); }
    };

    bool Prepare() {
        FSelect.reset();
        if (FConnection == nullptr) {
            sqlite3* connection = nullptr;
            // No busy wait: a connection that cannot read at once leaves the read to the
            // store's own.
            const int opened = sqlite3_open_v2(FFile.c_str(), &connection,
                                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            FOwned.reset(connection);
            const std::string cache = "PRAGMA cache_size=" + std::to_string(kReadCachePages);
            if (opened != SQLITE_OK || RegisterSystemNoCase(connection) != SQLITE_OK ||
                sqlite3_exec(connection, cache.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                return false;
            }
        }
        FSelect = std::make_unique<SqliteStatement>(FConnection ? FConnection : FOwned.get(), FSql);
        return FSelect->Prepared() &&
               FSelect->ParameterCount() == static_cast<int>(FValues.size()) + 2;
    }

    std::string FFile;
    sqlite3* FConnection = nullptr;
    std::unique_ptr<sqlite3, ConnectionClose> FOwned;
    const std::string& FSql;
    const std::vector<BoundValue>& FValues;
    std::unique_ptr<SqliteStatement> FSelect;
};

// The IDs from `low` up to before `end`, cut into `parts` ranges of equal width: the one of
// `part`, as its first ID and the one after its last.
std::pair<std::int64_t, std::int64_t> PartOf(std::int64_t low, std::int64_t end, std::size_t part,
                                             std::size_t parts) {
    const std::int64_t count = end - low;
    const auto cut = [&](std::size_t at) {
        return low + count * static_cast<std::int64_t>(at) / static_cast<std::int64_t>(parts);
    };
    return {cut(part), cut(part + 1)};
}

// Reads the IDs from `low` up to before `end`, one range per reader, each on a thread of its
// own (this one among them), into the list of the same index. Which parts were read in full.
std::vector<char> ReadRanges(std::vector<RangeReader>& readers, std::int64_t low, std::int64_t end,
                             std::vector<TOrmStockList>& lists) {
    std::vector<char> complete(readers.size(), 0);
    const auto readPart = [&](std::size_t part) {
        const auto [from, to] = PartOf(low, end, part, readers.size());
        complete[part] = readers[part].Read(from, to, lists[part]);
    };
    std::vector<std::jthread> others;
    for (std::size_t part = 1; part < readers.size(); ++part) {
        others.emplace_back(readPart, part);
    }
    readPart(0);
    return complete;
}

std::vector<RangeReader> FileReaders(const std::string& file, std::size_t count,
                                     const std::string& sql,
                                     const std::vector<BoundValue>& values) {
    std::vector<RangeReader> readers;
    readers.reserve(count);
    for (std::size_t reader = 0; reader < count; ++reader) {
        readers.emplace_back(file, sql, values);
    }
    return readers;
}

} // namespace

std::unique_ptr<TOrmStockList>
SqliteStockStore::RetrieveInIdRanges(const std::string& where,
                                     const std::vector<BoundValue>& values) {
    const HeldRead held(FConnection.get());
    if (!held.Ranged()) {
        return nullptr;
    }
    const std::size_t parts = ReadConnections(held.IdCount(), kIdsPerReadConnection);
    const std::string sql = RangedSelect(where);
    auto readers = FileReaders(held.File(), parts, sql, values);
    // Each part is read on a thread and connection of its own, then the parts are joined in
    // order.
    std::vector<TOrmStockList> lists(parts);
    const auto complete = [&] {
        const LargeArenaSteps steps;
        return ReadRanges(readers, held.FirstId(), held.EndId(), lists);
    }();
    if (std::find(complete.begin(), complete.end(), 0) != complete.end()) {
        return nullptr;
    }
    std::size_t total = 0;
    for (const auto& list : lists) {
        total += list.size();
    }
    // The joined list's pages are handed over on all processors, its empty records made on
    // this thread, then each part moved into its place and freed on a thread of its own.
    auto records = std::make_unique<TOrmStockList>();
    records->reserve(total);
    PopulateForWriting(records->data(), total * sizeof(TOrmStock));
    records->resize(total);
    std::vector<std::size_t> firstOf(parts + 1, 0);
    for (std::size_t part = 0; part < parts; ++part) {
        firstOf[part + 1] = firstOf[part] + lists[part].size();
    }
    ForEachSliceInParallel(parts, 1, [&](std::size_t firstPart, std::size_t endPart) {
        for (std::size_t part = firstPart; part < endPart; ++part) {
            std::move(lists[part].begin(), lists[part].end(),
                      records->begin() + static_cast<std::ptrdiff_t>(firstOf[part]));
            TOrmStockList().swap(lists[part]);
        }
    });
    return records;
}

std::optional<bool> SqliteStockStore::VisitInIdRanges(const std::string& where,
                                                      const std::vector<BoundValue>& values,
                                                      const RecordBatchVisitor& visitor) {
    const HeldRead held(FConnection.get());
    if (!held.Ranged()) {
        return std::nullopt;
    }
    const std::size_t parts = ReadConnections(held.IdCount(), kIdsPerVisitedRange);
    const std::string sql = RangedSelect(where);
    auto readers = FileReaders(held.File(), parts, sql, values);
    RangeReader own(FConnection.get(), sql, values);
    struct Round {
        std::int64_t Low;
        std::int64_t End;
        std::vector<TOrmStockList> Lists;
        std::vector<char> Complete;
    };
    const auto readRound = [&](std::int64_t low) {
        Round round{low,
                    std::min(held.EndId(), low + kIdsPerVisitedRange * std::int64_t(parts)),
                    std::vector<TOrmStockList>(parts),
                    {}};
        round.Complete = ReadRanges(readers, round.Low, round.End, round.Lists);
        return round;
    };
    // Waits, when the visit ends early, for the round being read, before the readers go.
    std::future<Round> next = std::async(std::launch::async, readRound, held.FirstId());
    for (;;) {
        Round round = next.get();
        const bool more = round.End < held.EndId();
        if (more) {
            next = std::async(std::launch::async, readRound, round.End);
        }
        for (std::size_t part = 0; part < parts; ++part) {
            TOrmStockList& batch = round.Lists[part];
            if (!round.Complete[part]) {
                batch.clear();
                const auto [from, to] = PartOf(round.Low, round.End, part, parts);
                if (!own.Read(from, to, batch)) {
                    return Fail();
                }
            }
            if (!batch.empty() && !visitor(batch)) {
                return false;
            }
            TOrmStockList().swap(batch);
        }
        if (!more) {
            return true;
        }
    }
}
