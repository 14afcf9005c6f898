// stock-bench: times the operations a user waits for on a store of N synthetic records, each
// beside a floor measured in the same run on the same data: the least the machine needs for
// that work. Filter, export, labels and grid, ours and floors, count the best of three runs,
// import the better of two. Prints one row per operation and writes them to a JSON file when asked.

#include "bench_clock.h"
#include "floors.h"
#include "grid_bench.h"
#include "label_floor.h"
#include "server_bench.h"
#include "synthetic_stock.h"

#include "common/atomic_file.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "labels/add_label_page.h"
#include "labels/pdf_export.h"
#include "labels/text_measure.h"
#include "mainwindow/header_click.h"
#include "mainwindow/stock_list_loader.h"
#include "mainwindow/stock_list_model.h"

#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Measurement {
    std::string Operation;
    double Ours;
    double Floor;
    std::string Unit;
    double Ratio() const { return Floor > 0 ? Ours / Floor : 0; }
};

constexpr int kImportRuns = 2;
constexpr int kLabelCount = 1000;
constexpr int kGridFloorRecords = 1000;

struct Options {
    int Records = 1000000;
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
        } else {
            std::cerr << "usage: stock-bench [--records N] [--json FILE]\n"
                         "       stock-bench --server CONNINFO [--records N]\n";
            std::exit(2);
        }
    }
    return options;
}

void Print(const Measurement& m) {
    std::printf("%-8s %12.4f %12.4f %8.2f  (%s)\n", m.Operation.c_str(), m.Ours, m.Floor, m.Ratio(),
                m.Unit.c_str());
    std::fflush(stdout);
}

void WriteJson(const std::string& path, int records, const std::vector<Measurement>& rows) {
    std::ofstream out(path);
    out << "{\n  \"records\": " << records << ",\n  \"operations\": [\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& m = rows[i];
        out << "    {\"operation\": \"" << m.Operation << "\", \"ours\": " << m.Ours
            << ", \"floor\": " << m.Floor << ", \"ratio\": " << m.Ratio() << ", \"unit\": \""
            << m.Unit << "\"}" << (i + 1 < rows.size() ? "," : "") << "\n";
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    const auto folder =
        std::filesystem::temp_directory_path() / ("stock-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string dbPath = (folder / "stock.db").string();
    std::cerr << "making " << options.Records << " records in " << dbPath << "\n";
    FillSyntheticStore(dbPath, options.Records);

    std::vector<Measurement> rows;
    const auto record = [&rows](Measurement m) {
        Print(m);
        rows.push_back(std::move(m));
    };
    std::printf("%-8s %12s %12s %8s\n", "op", "ours", "floor", "ratio");

    // load, and the memory it adds
    malloc_trim(0);
    const std::int64_t residentBefore = ResidentBytes();
    TSortList sortList;
    StockListModel model(sortList);
    std::unique_ptr<TOrmStockList> stockList;
    const double loadOurs = SecondsFor([&] {
        TDataMan store(dbPath);
        LoadStockList(store, false, stockList, model);
    });
    const std::int64_t residentAdded = ResidentBytes() - residentBefore;
    const LoadedTexts floorTexts = LoadTextsFloor(dbPath);
    record({"load", loadOurs, floorTexts.Seconds, "s"});

    QTableView view;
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
    record({"filter", filterOurs, FilterFloor(*stockList, filterText), "s"});

    // sort: a plain click on Serial No., then a Ctrl+click on Technology
    const double sortOurs = SecondsFor([&] {
        HeaderClick(model, 1, Qt::LeftButton, Qt::NoModifier);
        HeaderClick(model, 3, Qt::LeftButton, Qt::ControlModifier);
        QApplication::processEvents();
    });
    record({"sort", sortOurs, SortFloor(*stockList), "s"});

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
            ExportFloor(ReadWholeFile(csvPath), (folder / "export-floor.csv").string()), "s"});

    // import: that file into an empty store, beside the same values inserted directly. Each
    // runs twice, every time into a new store, and the better run counts: how long a store's
    // flush to disk takes varies widely from run to run.
    double importOurs = std::numeric_limits<double>::infinity();
    double importFloor = std::numeric_limits<double>::infinity();
    for (int run = 0; run < kImportRuns; ++run) {
        const auto importPath = folder / ("import-" + std::to_string(run) + ".db");
        const auto importFloorPath = folder / ("import-floor-" + std::to_string(run) + ".db");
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
    }
    record({"import", importOurs, importFloor, "s"});

    // labels: the first rows of the list as 12 mm labels written to PDF
    const std::vector<const TOrmStock*> labelRecords(
        listRecords.begin(),
        listRecords.begin() + std::min<std::ptrdiff_t>(kLabelCount, std::ssize(listRecords)));
    LabelReport report;
    const double labelsOurs = BestSecondsOf(kQuickRuns, [&](int run) {
        report.Clear();
        const FontMetricsMeasurer measurer;
        for (const TOrmStock* label : labelRecords) {
            AddStockLabel(LabelTape::Tape12mm, report, *label, LabelOptions(), measurer);
        }
        ExportLabelReportPdf(report,
                             (folder / ("labels-" + std::to_string(run) + ".pdf")).string());
    });
    record(
        {"labels", labelsOurs, LabelsFloor(report, (folder / "labels-floor.pdf").string()), "s"});

    record({"memory", static_cast<double>(residentAdded) / 1e6,
            static_cast<double>(floorTexts.Bytes) / 1e6, "MB"});

    // grid: the main window's first screen with every row, beside the same with a few; one
    // untimed showing first, so neither pays for the first painting of the program
    const auto gridFloorFolder = folder / "grid-floor";
    std::filesystem::create_directories(gridFloorFolder);
    FillSyntheticStore((gridFloorFolder / "stock.db").string(), kGridFloorRecords);
    ShowGridSeconds(gridFloorFolder);
    const double gridFloor =
        BestOf(kQuickRuns, [&](int) { return ShowGridSeconds(gridFloorFolder); });
    record(
        {"grid", BestOf(kQuickRuns, [&](int) { return ShowGridSeconds(folder); }), gridFloor, "s"});

    const Measurement* worst = nullptr;
    for (const auto& m : rows) {
        if (!worst || m.Ratio() > worst->Ratio()) {
            worst = &m;
        }
    }
    if (!options.JsonFile.empty()) {
        WriteJson(options.JsonFile, options.Records, rows);
    }
    std::printf("worst ratio: %.2f (%s)\n", worst->Ratio(), worst->Operation.c_str());
    std::filesystem::remove_all(folder);
    return 0;
}
