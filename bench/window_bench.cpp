/*
 * Times the main window over a store folder and measures the resident memory it adds, triggering
 * its actions and header signal from code. Each run enters the folder, then makes a dialog runner
 * and then the window, so on the way out the window goes first and the old working directory comes
 * back last. A timed step ends with a paint, so that the work up to a finished screen is counted.
 * In the session and import runs, a message collected by the runner becomes an exception instead
 * of a result.
 */
#include "window_bench.h"

#include "bench_clock.h"
#include "bench_dialog_runner.h"
#include "memory_probe.h"

#include "common/memory_return.h"
#include "list/stock_columns.h"
#include "mainwindow/ustock_main.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <memory>
#include <stdexcept>

namespace {

// The process works in `folder` while it lives, as the program works in its own folder.
class InFolder {
public:
    // The old directory is stored before the body changes it. The working directory belongs to the
    // whole process, so objects of this class must nest and not overlap across threads.
    explicit InFolder(const std::filesystem::path& folder)
        : FPrevious(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(FPrevious); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path FPrevious;
};

// Lets the window handle what is pending and paints it, as the screen would show it.
void Paint(TStock_MAIN& window) {
    QApplication::processEvents();
    // grab() renders the window into a pixmap at once, so the paint is finished when it returns
    // and falls inside the caller's timing.
    if (window.grab().isNull()) {
        throw std::runtime_error("the main window could not be painted");
    }
}

// Finds the action by its object name at any depth. A name that matches nothing throws, so a
// benchmark cannot time a step that did nothing.
QAction& Action(TStock_MAIN& window, const char* name) {
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    if (action == nullptr) {
        throw std::runtime_error(std::string("the main window has no ") + name);
    }
    return *action;
}

} // namespace

double ShowGridSeconds(const std::filesystem::path& folder) {
    const InFolder inFolder(folder);
    BenchDialogRunner runner;
    TStock_MAIN window(runner);
    return SecondsFor([&] {
        window.show();
        Paint(window);
    });
}

WindowSession RunWindowSession(const std::filesystem::path& folder) {
    const InFolder inFolder(folder);
    BenchDialogRunner runner;
    WindowSession session{};
    // Memory freed by earlier work goes back first; otherwise the window could reuse it and seem
    // to cost less. The peak is reset after the baseline is read, so PeakBytes covers everything
    // from here to the end of the sort.
    ReturnFreedMemory();
    const std::int64_t before = ResidentBytes();
    ResetPeakResident();
    std::unique_ptr<TStock_MAIN> window;
    session.StartSeconds = SecondsFor([&] {
        window = std::make_unique<TStock_MAIN>(runner);
        window->show();
        Paint(*window);
    });
    session.StartBytes = ResidentBytes() - before;
    session.ShowInactiveSeconds = SecondsFor([&] {
        Action(*window, "act_ShowInactive").trigger();
        Paint(*window);
    });
    auto* grid = window->findChild<QTableView*>(QStringLiteral("LVST"));
    if (grid == nullptr) {
        throw std::runtime_error("the main window has no grid");
    }
    ReturnFreedMemory();
    const std::int64_t beforeSort = ResidentBytes();
    // Emitting the signal runs the directly connected slots before the next line, without a mouse
    // event.
    emit grid->horizontalHeader()->sectionClicked(colNotes);
    Paint(*window);
    session.KeptAfterNotesSort = ResidentBytes() - beforeSort;
    session.PeakBytes = PeakResidentBytes() - before;
    if (!runner.Messages.isEmpty()) {
        throw std::runtime_error("the main window said: " + runner.Messages.front().toStdString());
    }
    return session;
}

double ImportAndReloadSeconds(const std::filesystem::path& folder,
                              const std::filesystem::path& csvPath) {
    const InFolder inFolder(folder);
    BenchDialogRunner runner;
    // Set before the action is triggered, because trigger() runs the directly connected slots
    // before it returns.
    runner.OpenFileName = QString::fromStdString(csvPath.string());
    TStock_MAIN window(runner);
    window.show();
    Paint(window);
    // Only the empty store's "No records" is told before the import.
    runner.Messages.clear();
    const double seconds = SecondsFor([&] {
        Action(window, "act_ImportCSV").trigger();
        Paint(window);
    });
    if (!runner.Messages.isEmpty()) {
        throw std::runtime_error("the import said: " + runner.Messages.front().toStdString());
    }
    return seconds;
}
