// stock-bench: times the operations a user waits for on a store of N synthetic records, each
// beside a floor measured in the same run on the same data: the least the machine needs for
// that work. Quick operations, ours and floors, count the best of five runs, imports the
// better of two. Prints one row per operation with its target ratio, marks a floor that ours
// beats by more than a fifth as loose, and writes the rows to a JSON file when asked. Given
// several counts, runs once for each in a process of its own and prints how each operation
// grew from the first count to the last.

#include "bench_clock.h"
#include "floors.h"
#include "label_floor.h"
#include "memory_probe.h"
#include "server_bench.h"
#include "sort_floor.h"
#include "synthetic_stock.h"
#include "window_bench.h"

#include "common/atomic_file.h"
#include "common/memory_return.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "labels/add_label_page.h"
#include "labels/stock_labels_pdf.h"
#include "labels/text_measure.h"
#include "list/stock_columns.h"
#include "list/stock_list_loader.h"
#include "list/stock_list_model.h"
#include "mainwindow/header_click.h"
#include "mainwindow/live_updates.h"
#include "mainwindow/stock_grid.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What a user waits for that has a limit of its own, in seconds, besides its ratio.
enum class Wait { None, SortClick, Keystroke };

struct Measurement {
    std::string Operation;
    double Ours;
    double Floor;
    std::string Unit;
    // The ratio this operation should stay within at a million records.
    double Target;
    Wait Kind = Wait::None;
    double Ratio() const { return Floor > 0 ? Ours / Floor : 0; }
    // A floor does the same work as ours with the least the machine needs, so ours cannot be
    // much faster; when it is, the floor does less or worse than it could. Rows whose target
    // is below 1 are measured against a budget, not a floor.
    bool FloorLoose() const { return Target >= 1 && Ratio() < kLooseRatio; }

    static constexpr double kLooseRatio = 0.8;
};

// The longest a wait of this kind may take at `records` records, none where it has no limit.
std::optional<double> WaitLimit(Wait kind, int records) {
    if (kind == Wait::Keystroke) {
        return 0.02;
    }
    if (kind == Wait::SortClick) {
        return records <= 1000000 ? 0.25 : 0.8;
    }
    return std::nullopt;
}

constexpr int kImportRuns = 2;
constexpr int kLabelCount = 1000;
constexpr int kGridFloorRecords = 1000;

struct Options {
    std::vector<int> Records{1000000};
    SyntheticData Data = SyntheticData::Realistic;
    std::string JsonFile;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--records" && i + 1 < argc) {
            options.Records.clear();
            std::istringstream counts(argv[++i]);
            for (std::string count; std::getline(counts, count, ',');) {
                options.Records.push_back(std::stoi(count));
            }
        } else if (word == "--json" && i + 1 < argc) {
            options.JsonFile = argv[++i];
        } else if (word == "--data" && i + 1 < argc && SyntheticDataNamed(argv[i + 1])) {
            options.Data = *SyntheticDataNamed(argv[++i]);
        } else {
            std::cerr
                << "usage: stock-bench [--records N] [--data realistic|random] [--json FILE]\n"
                   "       stock-bench --server CONNINFO [--records N]\n";
            std::exit(2);
        }
    }
    if (options.Records.empty()) {
        std::exit(2);
    }
    return options;
}

// One repaint of the grid's rows as they stand, which a sort click or a keystroke needs at
// least after the change to show it.
double RepaintSeconds(StockGrid& view) {
    return BestOf(kQuickRuns, [&](int) {
        return SecondsFor([&] {
            view.viewport()->update();
            QApplication::processEvents();
        });
    });
}

void Print(const Measurement& m) {
    std::printf("%-34s %12.6f %12.6f %8.2f %8.2f  (%s)%s\n", m.Operation.c_str(), m.Ours, m.Floor,
                m.Ratio(), m.Target, m.Unit.c_str(), m.FloorLoose() ? "  floor loose" : "");
    std::fflush(stdout);
}

void WriteJson(const std::string& path, int records, const std::vector<Measurement>& rows) {
    std::ofstream out(path);
    out << "{\n  \"records\": " << records << ",\n  \"operations\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& m = rows[i];
        out << "    {\"operation\": \"" << m.Operation << "\", \"ours\": " << m.Ours
            << ", \"floor\": " << m.Floor << ", \"ratio\": " << m.Ratio()
            << ", \"target\": " << m.Target << ", \"unit\": \"" << m.Unit
            << "\", \"floorLoose\": " << (m.FloorLoose() ? "true" : "false") << "}"
            << (i + 1 < rows.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
}

// The rows of the list in the model's order, as they are shown.
std::vector<const TOrmStock*> ShownRecords(const StockListModel& model) {
    std::vector<const TOrmStock*> records;
    records.reserve(static_cast<std::size_t>(model.VisibleCount()));
    for (int row = 0; row < model.VisibleCount(); ++row) {
        records.push_back(model.GetNodeRecord(row));
    }
    return records;
}

// Prints what went past its mark: the floors that are loose and the waits over their limits
// (both only meant for a million records or more), and the row nearest its target.
void PrintSummary(int records, const std::vector<Measurement>& rows) {
    const Measurement* worst = nullptr;
    std::string loose;
    std::string slow;
    for (const auto& m : rows) {
        if (!worst || m.Ratio() / m.Target > worst->Ratio() / worst->Target) {
            worst = &m;
        }
        if (m.FloorLoose()) {
            loose += (loose.empty() ? "" : ", ") + m.Operation;
        }
        const auto limit = WaitLimit(m.Kind, records);
        if (limit && m.Ours > *limit) {
            slow += (slow.empty() ? "" : ", ") + m.Operation;
        }
    }
    std::printf("floors loose (ratio below %.1f): %s\n", Measurement::kLooseRatio,
                loose.empty() ? "none" : loose.c_str());
    std::printf("waits over their limits (a sort click %.2f s, a keystroke %.3f s): %s\n",
                *WaitLimit(Wait::SortClick, records), *WaitLimit(Wait::Keystroke, records),
                slow.empty() ? "none" : slow.c_str());
    std::printf("nearest its target: %s, %.2f against %.2f\n", worst->Operation.c_str(),
                worst->Ratio(), worst->Target);
}

int RunOnce(const Options& options, int records) {
    ConfigureMemoryReturn();
    const auto folder =
        std::filesystem::temp_directory_path() / ("stock-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string dbPath = (folder / "stock.db").string();
    std::cerr << "making " << records << " records in " << dbPath << "\n";
    FillSyntheticStore(dbPath, records, options.Data);

    // The window first, while the process holds nothing else: started, showing inactive
    // records, sorted by Notes, as its user meets it. A window over a few records is shown
    // once before, untimed, so that nothing pays for the first painting of the program; its
    // showing is the paint that the grid rows count beside the load.
    const auto gridFloorFolder = folder / "grid-floor";
    std::filesystem::create_directories(gridFloorFolder);
    FillSyntheticStore((gridFloorFolder / "stock.db").string(), kGridFloorRecords, options.Data);
    ShowGridSeconds(gridFloorFolder);
    const double gridFloor =
        BestOf(kQuickRuns, [&](int) { return ShowGridSeconds(gridFloorFolder); });
    WindowSession best{std::numeric_limits<double>::infinity(), 0,
                       std::numeric_limits<double>::infinity(), 0, 0};
    for (int run = 0; run < kQuickRuns; ++run) {
        const WindowSession session = RunWindowSession(folder);
        best.StartSeconds = std::min(best.StartSeconds, session.StartSeconds);
        best.StartBytes = std::max(best.StartBytes, session.StartBytes);
        best.ShowInactiveSeconds = std::min(best.ShowInactiveSeconds, session.ShowInactiveSeconds);
        best.PeakBytes = std::max(best.PeakBytes, session.PeakBytes);
        best.KeptAfterNotesSort = std::max(best.KeptAfterNotesSort, session.KeptAfterNotesSort);
    }

    std::vector<Measurement> rows;
    const auto record = [&rows](Measurement m) {
        Print(m);
        rows.push_back(std::move(m));
    };

    // load
    TSortList sortList;
    StockListModel model(sortList);
    std::unique_ptr<TOrmStockList> stockList;
    const double loadOurs = BestSecondsOf(kQuickRuns, [&](int) {
        TDataMan store(dbPath);
        LoadStockList(store, false, stockList, model);
    });
    const LoadedTexts activeTexts = LoadTextsFloor(dbPath, true);
    const LoadedTexts allTexts = LoadTextsFloor(dbPath, false);
    std::printf("%d records, %s, %.0f text bytes a record\n", records,
                options.Data == SyntheticData::Realistic ? "realistic" : "random",
                static_cast<double>(allTexts.Bytes) / records - 8);
    std::printf("%-34s %12s %12s %8s %8s\n", "op", "ours", "floor", "ratio", "target");
    record({"load", loadOurs, activeTexts.Seconds, "s", 1.2});
    record({"grid start", best.StartSeconds, activeTexts.Seconds + gridFloor, "s", 1.2});
    record({"show inactive (F4)", best.ShowInactiveSeconds, allTexts.Seconds, "s", 1.2});
    record({"memory", static_cast<double>(best.StartBytes) / 1e6,
            static_cast<double>(activeTexts.Bytes) / 1e6, "MB", 1.8});
    record({"memory peak", static_cast<double>(best.PeakBytes) / 1e6,
            static_cast<double>(allTexts.Bytes) / 1e6, "MB", 1.8});
    record({"memory kept after sort", static_cast<double>(best.KeptAfterNotesSort) / 1e6,
            static_cast<double>(allTexts.Bytes) / 1e6, "MB", 0.05});

    StockGrid view;
    view.setModel(&model);
    view.resize(1175, 643);
    view.show();
    QApplication::processEvents();

    // filter: a three-character text found in about 1 % of the rows, typed into the list in
    // store order and after a sort, beside a search of the rows in the order shown
    const std::string filterText = PickFilterText(*stockList, 0.01);
    const auto filterSeconds = [&] {
        return BestOf(kQuickRuns, [&](int) {
            const double seconds = SecondsFor([&] {
                model.ApplyFilter(filterText);
                QApplication::processEvents();
            });
            model.ApplyFilter(std::string_view());
            return seconds;
        });
    };
    // The floor: the search of the rows in the order shown and one repaint of the rows found.
    const auto filterFloor = [&] {
        const double search = FilterFloor(ShownRecords(model), filterText);
        model.ApplyFilter(filterText);
        QApplication::processEvents();
        const double repaint = RepaintSeconds(view);
        model.ApplyFilter(std::string_view());
        QApplication::processEvents();
        return search + repaint;
    };
    record({"filter", filterSeconds(), filterFloor(), "s", 1.5, Wait::Keystroke});
    for (const int column : {colNotes, colSerialNo}) {
        HeaderClick(model, column, Qt::LeftButton, Qt::NoModifier);
        QApplication::processEvents();
        record({std::string("filter after sort ") + StockColumnCaption(column), filterSeconds(),
                filterFloor(), "s", 1.5, Wait::Keystroke});
        sortList.Items.clear();
        model.SetRecords(stockList.get());
    }

    // apply one changed row: a row in the middle of the list changed by another copy, read
    // again by its ID and put in its place, while the view keeps its rows; beside the read of
    // that row by its ID.
    {
        TDataMan store(dbPath);
        LiveUpdates live(store, model, view, stockList, [] { return true; });
        const std::int64_t changedId = (*stockList)[stockList->size() / 2].ID;
        const double applyOurs = BestOf(kQuickRuns, [&](int run) {
            TOrmStock changed = store.RetrieveRecord(changedId);
            changed.SetNotes("changed elsewhere " + std::to_string(run));
            store.UpdateRecord(changed, {"Notes"});
            return SecondsFor([&] {
                live.ApplyRows({changed.ID});
                QApplication::processEvents();
            });
        });
        record({"apply one changed row", applyOurs, ReadRowFloor(dbPath, changedId, 0), "s", 1.5});
        // An added row takes a place of its own, so the rows are laid out again.
        std::int64_t addedId = 0;
        const double addOurs = BestOf(kQuickRuns, [&](int run) {
            TOrmStock added = (*stockList)[run];
            store.AddRecord(added);
            addedId = added.ID;
            return SecondsFor([&] {
                live.ApplyRows({added.ID});
                QApplication::processEvents();
            });
        });
        record({"apply one added row", addOurs,
                ReadRowFloor(dbPath, addedId, static_cast<std::size_t>(model.VisibleCount())), "s",
                1.5});
        // The rows point at no record read back here once it is gone.
        model.SetRecords(stockList.get());
    }

    // sort: every column alone from the store's order by a plain click, the clock running
    // from the click to the painted grid; then a plain click on Serial No. and a Ctrl+click on
    // Technology, the clock running for both. Active is sorted last, over every record.
    // The floor: the sort of the same keys and one repaint of the sorted rows.
    const auto sortSeconds = [&](const TOrmStockList& list, const std::vector<int>& columns) {
        Measurement sort{std::string("sort ") + StockColumnCaption(columns.front()),
                         0,
                         0,
                         "s",
                         1.5,
                         Wait::SortClick};
        for (std::size_t index = 1; index < columns.size(); ++index) {
            sort.Operation += std::string("+") + StockColumnCaption(columns[index]);
        }
        sort.Ours = BestOf(kQuickRuns, [&](int) {
            sortList.Items.clear();
            model.SetRecords(&list);
            QApplication::processEvents();
            return SecondsFor([&] {
                for (std::size_t index = 0; index < columns.size(); ++index) {
                    HeaderClick(model, columns[index], Qt::LeftButton,
                                index == 0 ? Qt::NoModifier : Qt::ControlModifier);
                }
                QApplication::processEvents();
            });
        });
        sort.Floor = SortFloor(list, columns) + RepaintSeconds(view);
        return sort;
    };
    for (int column = 0; column < kStockColumnCount; ++column) {
        if (column != colActive) {
            record(sortSeconds(*stockList, {column}));
        }
    }
    record(sortSeconds(*stockList, {colSerialNo, colTechnology}));

    const std::vector<const TOrmStock*> listRecords = ShownRecords(model);

    // export: every row of the list in its order, then the same bytes written by the floor
    const auto exportPath = [&folder](int run) {
        return (folder / ("export-" + std::to_string(run) + ".csv")).string();
    };
    const double exportOurs = BestSecondsOf(
        kQuickRuns, [&](int run) { ExportStockCsv(listRecords, '.', exportPath(run), nullptr); });
    const std::string csvPath = exportPath(0);
    for (int run = 1; run < kQuickRuns; ++run) {
        std::filesystem::remove(exportPath(run));
    }
    record({"export", exportOurs,
            ExportFloor(ReadWholeFile(csvPath), (folder / "export-floor.csv").string()), "s", 1.2});
    // import: that file into an empty store, beside the same values inserted directly, and
    // the window's Import command into its empty store, which reloads the list after. Each
    // runs twice, every time into a new store, and the better run counts: how long a store's
    // flush to disk takes varies widely from run to run.
    double importOurs = std::numeric_limits<double>::infinity();
    double importFloor = std::numeric_limits<double>::infinity();
    double importAndReload = std::numeric_limits<double>::infinity();
    for (int run = 0; run < kImportRuns; ++run) {
        const auto importPath = folder / ("import-" + std::to_string(run) + ".db");
        const auto importFloorPath = folder / ("import-floor-" + std::to_string(run) + ".db");
        const auto windowFolder = folder / ("import-window-" + std::to_string(run));
        TDataMan{importFloorPath.string()};
        {
            TDataMan importStore(importPath.string());
            // The files written before are on disk first, so neither import waits for them.
            sync();
            const double seconds = SecondsFor([&] {
                const CsvImportResult result =
                    ImportStockCsv(importStore, csvPath, nullptr, [](const std::string& message) {
                        std::cerr << message << "\n";
                    });
                if (result.Added != static_cast<std::int64_t>(listRecords.size())) {
                    throw std::runtime_error("the import did not add every row");
                }
            });
            importOurs = std::min(importOurs, seconds);
        }
        sync();
        importFloor = std::min(importFloor, ImportFloor(listRecords, importFloorPath.string()));
        std::filesystem::remove(importPath);
        std::filesystem::remove(importFloorPath);
        std::filesystem::create_directories(windowFolder);
        sync();
        importAndReload = std::min(importAndReload, ImportAndReloadSeconds(windowFolder, csvPath));
        std::filesystem::remove_all(windowFolder);
    }
    record({"import", importOurs, importFloor, "s", 1.5});
    record({"import + reload", importAndReload, importFloor + activeTexts.Seconds, "s", 1.5});

    // labels: the first rows of the list as 12 mm labels written to PDF
    const std::vector<const TOrmStock*> labelRecords(
        listRecords.begin(),
        listRecords.begin() + std::min<std::ptrdiff_t>(kLabelCount, std::ssize(listRecords)));
    const double labelsOurs = BestSecondsOf(kQuickRuns, [&](int run) {
        const FontMetricsMeasurer measurer;
        ExportStockLabelsPdf(LabelTape::Tape12mm, labelRecords, LabelOptions(), measurer,
                             (folder / ("labels-" + std::to_string(run) + ".pdf")).string());
    });
    LabelReport report;
    const FontMetricsMeasurer measurer;
    for (const TOrmStock* label : labelRecords) {
        AddStockLabel(LabelTape::Tape12mm, report, *label, LabelOptions(), measurer);
    }
    record({"labels", labelsOurs, LabelsFloor(report, (folder / "labels-floor.pdf").string()), "s",
            1.5});

    // grid: the main window's first screen with every row, beside the same with a few, shown
    // by turns so that what else the machine does meets both alike
    double gridOurs = std::numeric_limits<double>::infinity();
    double gridFloorByTurns = std::numeric_limits<double>::infinity();
    for (int run = 0; run < kQuickRuns; ++run) {
        gridOurs = std::min(gridOurs, ShowGridSeconds(folder));
        gridFloorByTurns = std::min(gridFloorByTurns, ShowGridSeconds(gridFloorFolder));
    }
    record({"grid", gridOurs, gridFloorByTurns, "s", 1.5});

    // sort Active with inactive records shown, the list read again with every record
    {
        TDataMan store(dbPath);
        sortList.Items.clear();
        LoadStockList(store, true, stockList, model);
    }
    record(sortSeconds(*stockList, {colActive}));

    if (!options.JsonFile.empty()) {
        WriteJson(options.JsonFile, records, rows);
    }
    PrintSummary(records, rows);
    std::filesystem::remove_all(folder);
    return 0;
}

// A timed operation's row as RunOnce wrote it to its JSON file.
struct TimedRow {
    std::string Operation;
    double Ours;
    double Ratio;
};

std::vector<TimedRow> ReadTimedRows(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("no results in " + path);
    }
    std::vector<TimedRow> rows;
    for (const auto& value : QJsonDocument::fromJson(file.readAll())["operations"].toArray()) {
        const QJsonObject row = value.toObject();
        if (row["unit"].toString() == "s") {
            rows.push_back({row["operation"].toString().toStdString(), row["ours"].toDouble(),
                            row["ratio"].toDouble()});
        }
    }
    return rows;
}

// One run for each count, each in a process of its own so that no run's memory meets the
// next; then how much each operation grew from the first count to the last, beside n log n.
int RunEach(const Options& options, const char* program) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("stock-bench-runs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::string> results;
    for (const int count : options.Records) {
        const std::string json = options.JsonFile.empty()
                                     ? (folder / (std::to_string(count) + ".json")).string()
                                     : options.JsonFile + "." + std::to_string(count);
        results.push_back(json);
        const std::string records = std::to_string(count);
        const char* const data = options.Data == SyntheticData::Realistic ? "realistic" : "random";
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            execl(program, program, "--records", records.c_str(), "--data", data, "--json",
                  json.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::cerr << "stock-bench: the run at " << count << " records failed\n";
            std::filesystem::remove_all(folder);
            return 1;
        }
    }
    const auto first = ReadTimedRows(results.front());
    const auto last = ReadTimedRows(results.back());
    const double n0 = options.Records.front();
    const double n1 = options.Records.back();
    const double nLogN = n1 * std::log(n1) / (n0 * std::log(n0));
    std::printf("\ngrowth from %d to %d records (n log n: %.2f)\n", options.Records.front(),
                options.Records.back(), nLogN);
    std::printf("%-34s %12s %8s %12s %8s %8s\n", "op", "ours first", "ratio", "ours last", "ratio",
                "growth");
    for (const TimedRow& before : first) {
        const auto after = std::find_if(last.begin(), last.end(), [&](const TimedRow& row) {
            return row.Operation == before.Operation;
        });
        if (after != last.end() && before.Ours > 0) {
            const double growth = after->Ours / before.Ours;
            std::printf("%-34s %12.4f %8.2f %12.4f %8.2f %8.2f%s\n", before.Operation.c_str(),
                        before.Ours, before.Ratio, after->Ours, after->Ratio, growth,
                        growth > nLogN ? "  faster than n log n" : "");
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // --server CONNINFO [--records N]: the table for a store on a server instead.
    if (argc >= 3 && std::string(argv[1]) == "--server") {
        const bool counted = argc == 5 && std::string(argv[3]) == "--records";
        return RunServerBench(argv[2], counted ? std::stoi(argv[4]) : Options().Records.front());
    }
    const Options options = ParseOptions(argc, argv);
    if (options.Records.size() > 1) {
        return RunEach(options, "/proc/self/exe");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RunOnce(options, options.Records.front());
}
