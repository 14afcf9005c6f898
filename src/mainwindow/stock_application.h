#pragma once

#include <QApplication>

class DialogRunner;

// The application object. It delivers every event through the general error handler, so an
// error raised in any event handler is shown and Qt's event loop is never left by it.
class StockApplication : public QApplication {
    Q_OBJECT
public:
    StockApplication(int& argc, char** argv);

    // The runner that shows the errors; without one, errors go on to the caller.
    void SetDialogRunner(DialogRunner* runner) { FRunner = runner; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    DialogRunner* FRunner = nullptr;
};
