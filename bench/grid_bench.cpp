/*
 * Times the main window's first paint with `folder` as the working directory and dialogs answered
 * by BenchDialogRunner.
 */
#include "grid_bench.h"

#include "bench_clock.h"
#include "bench_dialog_runner.h"

#include "mainwindow/ustock_main.h"

#include <QApplication>
#include <QPixmap>
#include <stdexcept>

double ShowGridSeconds(const std::filesystem::path& folder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    BenchDialogRunner runner;
    double seconds = 0;
    {
        // Goes out of scope before the working directory is set back and before `runner`, which it
        // was given.
        TStock_MAIN window(runner);
        QPixmap screen;
        seconds = SecondsFor([&] {
            window.show();
            QApplication::processEvents();
            screen = window.grab();
        });
        if (screen.isNull()) {
            throw std::runtime_error("the main window could not be painted");
        }
    }
    std::filesystem::current_path(previous);
    return seconds;
}
