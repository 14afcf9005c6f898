// The read of a long table in ID ranges, each on a thread and connection of its own.

#include "store/sqlite_stock_store.h"

#include "common/ascii_case.h"
#include "store/sqlite_statement.h"
#include "store/system_nocase.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>
#include <thread>

namespace {

// A table whose IDs span fewer than twice this many is read on one connection; a longer one
// gets one connection per this many IDs, at most one per processor and kMostReadConnections.
constexpr std::int64_t kIdsPerReadConnection = 65536;
constexpr int kMostReadConnections = 16;
// IDs spread wider than this are too sparse to cut into ranges of equal width.
constexpr std::int64_t kMostRangedIds = std::int64_t{1} << 28;

} // namespace

std::unique_ptr<TOrmStockList>
SqliteStockStore::RetrieveInIdRanges(const std::string& where,
                                     const std::vector<BoundValue>& values) {
    const char* file = sqlite3_db_filename(FConnection.get(), "main");
    const std::int64_t processors = std::thread::hardware_concurrency();
    // BEGIN fails inside an open transaction, whose changes only this connection would see.
    if (file == nullptr || *file == '\0' || processors < 2 || !Execute("BEGIN")) {
        ClearError();
        return nullptr;
    }
    // While this connection's read holds its shared lock, no writer can change the file, so
    // every connection reads the same rows.
    struct EndRead {
        SqliteStockStore& Store;
        ~EndRead() { Store.Execute("COMMIT"); }
    } endRead{*this};
    std::int64_t firstId = 0;
    std::int64_t lastId = 0;
    {
        // Each of min and max alone is one step to an end of the table.
        const std::string table = TOrmStock::kTableName;
        SqliteStatement bounds(FConnection.get(),
                               "SELECT (SELECT min(ID) FROM " + table + "), (SELECT max(ID) FROM " +
                                   table + "), (SELECT journal_mode FROM pragma_journal_mode)");
        if (!bounds.Prepared() || !bounds.Step() || EqualIgnoringAsciiCase(bounds.Text(2), "wal")) {
            ClearError();
            return nullptr;
        }
        firstId = bounds.Integer(0);
        lastId = bounds.Integer(1);
    }
    // Counted unsigned, so IDs far apart cannot overflow.
    const std::uint64_t span =
        static_cast<std::uint64_t>(lastId) - static_cast<std::uint64_t>(firstId);
    if (lastId < firstId || span + 1 < 2 * kIdsPerReadConnection || span >= kMostRangedIds) {
        return nullptr;
    }
    const auto idCount = static_cast<std::int64_t>(span + 1);
    const auto parts = static_cast<std::size_t>(std::min(
        {idCount / kIdsPerReadConnection, processors, std::int64_t{kMostReadConnections}}));
    const std::string fileName = file;
    const std::string sql = "SELECT " + ReadColumnList() + " FROM " + TOrmStock::kTableName +
                            " WHERE " + (where.empty() ? "" : "(" + where + ") AND ") +
                            "ID BETWEEN ? AND ?";
    // Each part is read on a thread and connection of its own, then the parts are joined in
    // order.
    std::vector<TOrmStockList> lists(parts);
    std::vector<char> complete(parts, 0);
    const auto readPart = [&](std::size_t part) {
        const std::int64_t low =
            firstId + idCount * static_cast<std::int64_t>(part) / static_cast<std::int64_t>(parts);
        const std::int64_t end = firstId + idCount * static_cast<std::int64_t>(part + 1) /
                                               static_cast<std::int64_t>(parts);
        sqlite3* connection = nullptr;
        // No busy wait: a connection that cannot read at once leaves the read to this one.
        if (sqlite3_open_v2(fileName.c_str(), &connection,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
            RegisterSystemNoCase(connection) == SQLITE_OK) {
            try {
                SqliteStatement select(connection, sql);
                bool bound = select.Prepared() &&
                             select.ParameterCount() == static_cast<int>(values.size()) + 2;
                for (std::size_t i = 0; bound && i < values.size(); ++i) {
                    bound = select.Bind(static_cast<int>(i + 1), values[i]);
                }
                const int range = static_cast<int>(values.size());
                if (bound && select.Bind(range + 1, low) && select.Bind(range + 2, end - 1)) {
                    lists[part].reserve(static_cast<std::size_t>(end - low));
                    complete[part] = select.ReadRecords(lists[part]);
                }
            } catch (const std::bad_alloc&) {
                complete[part] = 0;
            }
        }
        sqlite3_close(connection);
    };
    {
        std::vector<std::jthread> others;
        for (std::size_t part = 1; part < parts; ++part) {
            others.emplace_back(readPart, part);
        }
        readPart(0);
    }
    if (std::find(complete.begin(), complete.end(), 0) != complete.end()) {
        return nullptr;
    }
    std::size_t total = 0;
    for (const auto& list : lists) {
        total += list.size();
    }
    auto records = std::make_unique<TOrmStockList>();
    records->reserve(total);
    for (auto& list : lists) {
        std::move(list.begin(), list.end(), std::back_inserter(*records));
        TOrmStockList().swap(list);
    }
    return records;
}
