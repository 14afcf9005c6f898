/*
 * Names the application, applies its desktop identity and, once a runner is set, passes each event
 * through RunGuarded; an event whose handler throws leaves handled at false.
 */
#include "mainwindow/stock_application.h"

#include "mainwindow/desktop_identity.h"
#include "mainwindow/error_handler.h"

StockApplication::StockApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Stock"));
    ApplyDesktopIdentity(*this);
}

bool StockApplication::notify(QObject* receiver, QEvent* event) {
    if (FRunner == nullptr) {
        return QApplication::notify(receiver, event);
    }
    bool handled = false;
    RunGuarded(*FRunner, activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
