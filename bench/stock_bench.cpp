// stock-bench: times the operations a user waits for on a store of N synthetic records, each
// beside a floor measured in the same run on the same data: the least the machine needs for
// that work. Quick operations, ours and floors, count the best of five runs, imports the
// better of two. Prints one row per operation with its target ratio and writes them to a JSON
// file when asked.

#include "bench_clock.h"
#include "floors.h"
#include "label_floor.h"
#include "memory_probe.h"
#include "server_bench.h"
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
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Measurement {
    std::string Operation;
    double Ours;
    double Floor;
    std::string Unit;
    // The ratio this operation should stay within at a million records.
    double Target;
    double Ratio() const { return Floor > 0 ? Ours / Floor : 0; }
};

constexpr int kImportRuns = 2;
constexpr int kLabelCount = 1000;
constexpr int kGridFloorRecords = 1000;

struct Options {
    int Records = 1000000;
    SyntheticData Data = SyntheticData::Realistic;
    std::string JsonFile;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--records" && i + 1 < argc) {
            options.Records = std::stoi(argv[++i]);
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
    return options;
}

void Print(const Measurement& m) {
    std::printf("%-28s %12.4f %12.4f %8.2f %8.2f  (%s)\n", m.Operation.c_str(), m.Ours, m.Floor,
                m.Ratio(), m.Target, m.Unit.c_str());
    std::fflush(stdout);
}

void WriteJson(const std::string& path, int records, const std::vector<Measurement>& rows) {
    std::ofstream out(path);
    out << "{\n  \"records\": " << records << ",\n  \"operations\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& m = rows[i];
        out << "    {\"operation\": \"" << m.Operation << "\", \"ours\": " << m.Ours
            << ", \"floor\": " << m.Floor << ", \"ratio\": " << m.Ratio()
            << ", \"target\": " << m.Target << ", \"unit\": \"" << m.Unit << "\"}"
            << (i + 1 < rows.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
}

} // namespace

int main(int argc, char** argv) {
    // --server CONNINFO [--records N]: the table for a store on a server instead.
    if (argc >= 3 && std::string(argv[1]) == "--server") {
        const bool counted = argc == 5 && std::string(argv[3]) == "--records";
        return RunServerBench(argv[2], counted ? std::stoi(argv[4]) : Options().Records);
    }
    const Options options = ParseOptions(argc, argv);
    ConfigureMemoryReturn();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const auto folder =
        std::filesystem::temp_directory_path() / ("stock-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string dbPath = (folder / "stock.db").string();
    std::cerr << "making " << options.Records << " records in " << dbPath << "\n";
    FillSyntheticStore(dbPath, options.Records, options.Data);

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
    std::printf("%-28s %12s %12s %8s %8s\n", "op", "ours", "floor", "ratio", "target");

    // load
    TSortList sortList;
    StockListModel model(sortList);
    std::unique_ptr<TOrmStockList> stockList;
    const double loadOurs = SecondsFor([&] {
        TDataMan store(dbPath);
        LoadStockList(store, false, stockList, model);
    });
    const LoadedTexts activeTexts = LoadTextsFloor(dbPath, true);
    const LoadedTexts allTexts = LoadTextsFloor(dbPath, false);
    std::printf("data: %s, %.0f text bytes a record\n",
                options.Data == SyntheticData::Realistic ? "realistic" : "random",
                static_cast<double>(allTexts.Bytes) / options.Records - 8);
    record({"load", loadOurs, activeTexts.Seconds, "s", 1.2});
    record({"grid start", best.StartSeconds, activeTexts.Seconds + gridFloor, "s", 1.2});
    record({"show inactive (F4)", best.ShowInactiveSeconds, allTexts.Seconds, "s", 1.2});
    record({"memory", static_cast<double>(best.StartBytes) / 1e6,
            static_cast<double>(activeTexts.Bytes) / 1e6, "MB", 2});
    record({"memory peak", static_cast<double>(best.PeakBytes) / 1e6,
            static_cast<double>(allTexts.Bytes) / 1e6, "MB", 2});
    record({"memory kept after sort", static_cast<double>(best.KeptAfterNotesSort) / 1e6,
            static_cast<double>(allTexts.Bytes) / 1e6, "MB", 0.05});

    StockGrid view;
    view.setModel(&model);
    view.resize(1175, 643);
    view.show();
    QApplication::processEvents();

    // filter: a three-character text found in about 1 % of the rows
    const std::string filterText = PickFilterText(*stockList, 0.01);
    const double filterOurs = BestOf(kQuickRuns, [&](int) {
        const double seconds = SecondsFor([&] {
            model.ApplyFilter(filterText);
            QApplication::processEvents();
        });
        model.ApplyFilter(std::string_view());
        return seconds;
    });
    const double filterFloor = FilterFloor(*stockList, filterText);
    record({"filter", filterOurs, filterFloor, "s", 1.5});

    // apply one changed row: a row in the middle of the list changed by another copy, read
    // again by its ID and put in its place, while the view keeps its rows; measured beside the
    // filter's floor, since it is to cost no more than a keystroke in the filter.
    {
        TDataMan store(dbPath);
        LiveUpdates live(store, model, view, stockList, [] { return true; });
        const double applyOurs = BestOf(kQuickRuns, [&](int run) {
            TOrmStock changed = store.RetrieveRecord((*stockList)[stockList->size() / 2].ID);
            changed.SetNotes("changed elsewhere " + std::to_string(run));
            store.UpdateRecord(changed, {"Notes"});
            return SecondsFor([&] {
                live.ApplyRows({changed.ID});
                QApplication::processEvents();
            });
        });
        record({"apply one changed row", applyOurs, filterFloor, "s", 1.5});
        // An added row takes a place of its own, so the rows are laid out again.
        const double addOurs = BestOf(kQuickRuns, [&](int run) {
            TOrmStock added = (*stockList)[run];
            store.AddRecord(added);
            return SecondsFor([&] {
                live.ApplyRows({added.ID});
                QApplication::processEvents();
            });
        });
        record({"apply one added row", addOurs, filterFloor, "s", 1.5});
        // The rows point at no record read back here once it is gone.
        model.SetRecords(stockList.get());
    }

    // sort: every column alone from the store's order by a plain click, then a Ctrl+click on
    // Technology after a plain click on Serial No.
    // The clock runs for the last click only.
    const auto sortSeconds = [&](const std::vector<int>& columns) {
        return BestOf(kQuickRuns, [&](int) {
            sortList.Items.clear();
            model.SetRecords(stockList.get());
            const auto click = [&](std::size_t index) {
                HeaderClick(model, columns[index], Qt::LeftButton,
                            index == 0 ? Qt::NoModifier : Qt::ControlModifier);
            };
            for (std::size_t index = 0; index + 1 < columns.size(); ++index) {
                click(index);
            }
            return SecondsFor([&] {
                click(columns.size() - 1);
                QApplication::processEvents();
            });
        });
    };
    for (int column = 0; column < kStockColumnCount; ++column) {
        record({std::string("sort ") + StockColumnCaption(column), sortSeconds({column}),
                SortFloor(*stockList, {column}), "s", 2});
    }
    const std::vector<int> serialThenTechnology{colSerialNo, colTechnology};
    record({"sort Serial No.+Technology", sortSeconds(serialThenTechnology),
            SortFloor(*stockList, serialThenTechnology), "s", 2});

    std::vector<const TOrmStock*> listRecords;
    listRecords.reserve(static_cast<std::size_t>(model.VisibleCount()));
    for (int row = 0; row < model.VisibleCount(); ++row) {
        listRecords.push_back(model.GetNodeRecord(row));
    }

    // export: every row of the list in its order, then the same bytes in one write
    const auto exportPath = [&folder](int run) {
        return (folder / ("export-" + std::to_string(run) + ".csv")).string();
    };
    const double exportOurs = BestSecondsOf(
        kQuickRuns, [&](int run) { ExportStockCsv(listRecords, '.', exportPath(run), nullptr); });
    const std::string csvPath = exportPath(0);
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

    // grid: the main window's first screen with every row, beside the same with a few
    record({"grid", BestOf(kQuickRuns, [&](int) { return ShowGridSeconds(folder); }), gridFloor,
            "s", 1.5});

    const Measurement* worst = nullptr;
    for (const auto& m : rows) {
        if (!worst || m.Ratio() / m.Target > worst->Ratio() / worst->Target) {
            worst = &m;
        }
    }
    if (!options.JsonFile.empty()) {
        WriteJson(options.JsonFile, options.Records, rows);
    }
    std::printf("nearest its target: %s, %.2f against %.2f\n", worst->Operation.c_str(),
                worst->Ratio(), worst->Target);
    std::filesystem::remove_all(folder);
    return 0;
}
