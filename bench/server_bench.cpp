/*
 * Compares the server store's import and loads with plain COPY commands over libpq. RunServerBench
 * makes synthetic records in a temporary file store, trims their texts to whole characters and
 * writes them as CSV; the store imports that file while the floor sends the matching rows
 * ready-made. The records themselves are then stored and read back by both. The store and the
 * floor's Connection work on the same Stock table, so the steps that empty and fill it must keep
 * their order. The database has to hold no stock rows at the start, and the table is dropped at
 * the end.
 */
#include "server_bench.h"

#include "bench_clock.h"
#include "synthetic_stock.h"

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "csv/stock_csv_columns.h"
#include "store/server/server_copy.h"
#include "store/server/server_store.h"
#include "store/stock_table.h"
#include "store/uData.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <libpq-fe.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kImportRuns = 2;
// The cast to int in CopyIn relies on a chunk fitting into one.
constexpr int kCopyChunk = 1 << 20;

// A plain connection of the benchmark's own, for the floors and for emptying the table.
class Connection {
public:
    explicit Connection(const std::string& connectionString) {
        const char* const keywords[] = {"dbname", nullptr};
        const char* const values[] = {connectionString.c_str(), nullptr};
        // The 1 lets libpq take the dbname value apart as a whole connection string, be it
        // keywords or a URI.
        FConnection = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(FConnection) != CONNECTION_OK) {
            throw std::runtime_error(PQerrorMessage(FConnection));
        }
    }
    ~Connection() { PQfinish(FConnection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // For a query that gives exactly one row; returns its first column as text, NULL as an empty
    // string. The value and the error are copied before PQclear frees them.
    std::string Value(const char* sql) {
        PGresult* result = PQexec(FConnection, sql);
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
        const std::string value = ok ? PQgetvalue(result, 0, 0) : "";
        const std::string error = ok ? "" : PQresultErrorMessage(result);
        PQclear(result);
        if (!ok) {
            throw std::runtime_error(error);
        }
        return value;
    }
    // For commands that return no rows: a SELECT ends with another status and would throw here.
    void Execute(const char* sql) {
        PGresult* result = PQexec(FConnection, sql);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        if (!ok) {
            throw std::runtime_error(error);
        }
    }

    // COPY … TO STDOUT: every chunk the server sends is received and kept, as a load keeps
    // the rows it reads. The bytes received.
    std::size_t CopyOut(const std::string& sql) {
        Start(sql.c_str(), PGRES_COPY_OUT);
        // Freed at the end of the method, so the floor's time includes letting the rows go.
        std::vector<std::string> kept;
        std::size_t bytes = 0;
        char* buffer = nullptr;
        int length = 0;
        // Waits for each row; the length turns negative both at the end and on an error, and the
        // status read in Finish tells the two apart.
        while ((length = PQgetCopyData(FConnection, &buffer, 0)) > 0) {
            kept.emplace_back(buffer, static_cast<std::size_t>(length));
            bytes += static_cast<std::size_t>(length);
            PQfreemem(buffer);
        }
        Finish();
        return bytes;
    }
    // COPY … FROM STDIN of the rows as they are given, in chunks.
    void CopyIn(const std::string& sql, const std::string& rows) {
        Start(sql.c_str(), PGRES_COPY_IN);
        // The cuts need not fall between rows, as the server joins the data again: 2.5 MiB go out
        // as two chunks of 1 MiB and one of half that.
        for (std::size_t start = 0; start < rows.size(); start += kCopyChunk) {
            const std::size_t size = std::min<std::size_t>(kCopyChunk, rows.size() - start);
            if (PQputCopyData(FConnection, rows.data() + start, static_cast<int>(size)) != 1) {
                throw std::runtime_error(PQerrorMessage(FConnection));
            }
        }
        // The null pointer ends the copy as a success; a message in its place would make the
        // server give it up.
        if (PQputCopyEnd(FConnection, nullptr) != 1) {
            throw std::runtime_error(PQerrorMessage(FConnection));
        }
        Finish();
    }

private:
    // A COPY command comes back at once with a status that says in which direction data may now
    // flow. Anything but `expected` throws before data is moved.
    void Start(const char* sql, ExecStatusType expected) {
        PGresult* result = PQexec(FConnection, sql);
        const bool ok = PQresultStatus(result) == expected;
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        if (!ok) {
            throw std::runtime_error(error);
        }
    }
    void Finish() {
        PGresult* result = PQgetResult(FConnection);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(result);
        PQclear(result);
        // libpq takes no new command until PQgetResult has returned null, so the rest is fetched
        // before an error is thrown.
        while ((result = PQgetResult(FConnection)) != nullptr) {
            PQclear(result);
        }
        if (!ok) {
            throw std::runtime_error(error);
        }
    }

    PGconn* FConnection = nullptr;
};

// The text without a UTF-8 sequence cut short at its end. The synthetic texts are cut to
// length by bytes, which a server that checks its encoding refuses.
std::string_view WholeCharacters(std::string_view text) {
    // Goes back over continuation bytes until `lead` stands just behind the byte that begins the
    // last character. Cut to E2 82, a three-byte character has its lead byte two from the end but
    // needs three, so both bytes go; a complete C3 A4 has the two it needs and stays.
    std::size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 4 &&
           (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
    }
    // Empty, or nothing but continuation bytes: there is no beginning to cut at.
    if (lead == 0) {
        return text;
    }
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return text.size() - (lead - 1) < needed ? text.substr(0, lead - 1) : text;
}

// The synthetic records with every text whole characters.
void MakeTextsWhole(TOrmStockList& records) {
    for (TOrmStock& record : records) {
        TOrmStock::TextViews texts;
        for (std::size_t text = 0; text < TOrmStock::kTextCount; ++text) {
            texts[text] = WholeCharacters(record.Text(static_cast<TOrmStock::TextField>(text)));
        }
        // Filled while `record` still holds the old texts, and moved over it only afterwards.
        // Fields not copied here would fall back to those of a new record, so a field added to
        // TOrmStock that matters to the loads needs a line as well.
        TOrmStock whole;
        whole.AssignTexts(texts);
        whole.ID = record.ID;
        whole.IsActive = record.IsActive;
        whole.PrintFlag = record.PrintFlag;
        whole.Quantity = record.Quantity;
        record = std::move(whole);
    }
}

// The records an import of the records' CSV stores: the texts the file holds and the import reads,
// the local description made of technology and module, no notes, active, print flag, no quantity.
TOrmStockList ImportedRecords(const TOrmStockList& records) {
    TOrmStockList imported;
    for (const TOrmStock& source : records) {
        TOrmStock& record = imported.emplace_back();
        TOrmStock::ItemTexts item;
        // Goes by the import's own column list, so a column added there is taken over here; an
        // item text outside the list stays empty.
        for (const StockColumnDescription* column : StockCsvColumn::kImported) {
            item.*column->ItemText = source.Text(column->Text);
        }
        record.SetItemTexts(item);
        record.IsActive = true;
        record.PrintFlag = true;
    }
    return imported;
}

void Print(const char* operation, double ours, double floor) {
    // A floor of zero prints the ratio 0 instead of dividing by it.
    std::printf("%-28s %12.4f %12.4f %8.2f  (s)\n", operation, ours, floor,
                floor > 0 ? ours / floor : 0);
    // Shows each line as soon as its operation is done, even when the output goes to a pipe.
    std::fflush(stdout);
}

// Runs ours and the floor by turns, the best of each, so a change in what else the machine does
// meets both alike.
template <typename Ours, typename Floor>
void PrintAlternating(const char* operation, Ours&& ours, Floor&& floor) {
    // Infinity, so that the first run's time replaces it whatever it is.
    double oursBest = std::numeric_limits<double>::infinity();
    double floorBest = std::numeric_limits<double>::infinity();
    for (int run = 0; run < kQuickRuns; ++run) {
        oursBest = std::min(oursBest, SecondsFor(ours));
        floorBest = std::min(floorBest, SecondsFor(floor));
    }
    Print(operation, oursBest, floorBest);
}

} // namespace

// Returns 0 when all was measured, and 1 when the database holds stock rows or a step threw; the
// reason goes to the error stream, the results to standard output. The temporary folder, named
// after the process so that two runs do not meet, is removed on each of these ways out.
int RunServerBench(const std::string& connectionString, int records) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("stock-bench-server-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    try {
        TDataMan store(std::make_unique<ServerStockStore>(connectionString));
        Connection plain(connectionString);
        // The runs below empty the table, so a database with rows in it is refused before anything
        // is changed.
        if (plain.Value("SELECT count(*) FROM Stock") != "0") {
            std::cerr << "stock-bench: the database " << store.FileName()
                      << " holds stock rows; the benchmark needs one without\n";
            std::filesystem::remove_all(folder);
            return 1;
        }
        const std::string filePath = (folder / "stock.db").string();
        std::cerr << "making " << records << " records for " << store.FileName() << "\n";
        FillSyntheticStore(filePath, records);
        TOrmStockList synthetic = std::move(*TDataMan(filePath).RetrieveRecords());
        MakeTextsWhole(synthetic);
        // Points into `synthetic`, which must not grow or be moved while these are in use.
        std::vector<const TOrmStock*> pointers;
        for (const TOrmStock& record : synthetic) {
            pointers.push_back(&record);
        }
        const std::string csvPath = (folder / "import.csv").string();
        if (!ExportStockCsv(pointers, '.', csvPath).Written) {
            throw std::runtime_error("the CSV file for the import could not be written");
        }
        // The floor sends the same rows in the same binary form as the store.
        const std::string importedRows = BinaryCopyRows(ImportedRecords(synthetic));
        // RESTART IDENTITY also sets back the sequences the table's columns own, so every run
        // begins with the table in the same state.
        const char* const kEmpty = "TRUNCATE Stock RESTART IDENTITY";
        std::printf("%-28s %12s %12s %8s\n", "op (server)", "ours", "floor", "ratio");

        double importOurs = std::numeric_limits<double>::infinity();
        double importFloor = std::numeric_limits<double>::infinity();
        for (int run = 0; run < kImportRuns; ++run) {
            plain.Execute(kEmpty);
            importOurs = std::min(importOurs, SecondsFor([&] {
                                      const CsvImportResult result = ImportStockCsv(
                                          store, csvPath, nullptr, [](const std::string&) {});
                                      // A run that stored fewer rows did less work, so its time
                                      // must not count.
                                      if (result.Added != records) {
                                          throw std::runtime_error(
                                              "the import stored " + std::to_string(result.Added) +
                                              " rows, refused " + std::to_string(result.Refused) +
                                              ": " + store.LastError());
                                      }
                                  }));
            plain.Execute(kEmpty);
            // The column list must name the columns in the order in which BinaryCopyRows wrote
            // them, as the binary rows carry no names.
            importFloor = std::min(importFloor, SecondsFor([&] {
                                       plain.CopyIn("COPY Stock (" + StoredColumnList() +
                                                        ") FROM STDIN (FORMAT binary)",
                                                    importedRows);
                                   }));
        }
        Print("import", importOurs, importFloor);

        // The synthetic rows as they are, one in ten inactive, for the loads.
        plain.Execute(kEmpty);
        if (!store.AddRecords(synthetic)) {
            throw std::runtime_error(store.LastError());
        }
        // Both read with the table's statistics, each through one COPY that may plan as it will.
        plain.Execute("ANALYZE Stock");
        // The same rows in the same binary form as the store reads them.
        const std::string all = "COPY (SELECT " + ReadColumnList() +
                                " FROM Stock ORDER BY ID) TO STDOUT (FORMAT binary)";
        const std::string active =
            "COPY (SELECT " + ReadColumnList() +
            " FROM Stock WHERE IsActive=1 ORDER BY ID) TO STDOUT (FORMAT binary)";
        PrintAlternating(
            "load all", [&] { store.RetrieveRecords(); }, [&] { plain.CopyOut(all); });
        PrintAlternating(
            "load active", [&] { store.RetrieveRecords(StockRows::Active); },
            [&] { plain.CopyOut(active); });
        // Takes the loaded rows along, which would otherwise make the next run refuse this
        // database.
        plain.Execute("DROP TABLE Stock");
    } catch (const std::exception& error) {
        std::cerr << "stock-bench: " << error.what() << "\n";
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
