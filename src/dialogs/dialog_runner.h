#pragma once

#include "common/progress_sink.h"

#include <QString>
#include <memory>

class QDialog;
class QWidget;

// Every modal run, message box and file choice of the program goes through this interface,
// so that tests can answer dialogs and read the messages shown.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;

    // Shows the dialog modally and returns its result code.
    virtual int RunModal(QDialog& dialog) = 0;
    // A plain message box with the text and one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The chosen file name, empty when the user cancelled.
    virtual QString ChooseSaveFileName(QWidget* parent) = 0;
    virtual QString ChooseOpenFileName(QWidget* parent) = 0;
    // A progress report that shows itself only when the operation runs longer than about
    // half a second, with a Cancel button.
    virtual std::unique_ptr<ProgressSink> StartProgress(QWidget* parent, const QString& label) = 0;
};

// The real dialogs of the desktop.
class QtDialogRunner : public DialogRunner {
public:
    int RunModal(QDialog& dialog) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    QString ChooseSaveFileName(QWidget* parent) override;
    QString ChooseOpenFileName(QWidget* parent) override;
    std::unique_ptr<ProgressSink> StartProgress(QWidget* parent, const QString& label) override;
};
