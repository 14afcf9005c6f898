#pragma once

#include "dialogs/dialog_runner.h"

#include <QDialog>

// Answers every dialog of the main window as a user who cancels, so the window can be shown
// and painted without anyone at the desktop; a file to open is `OpenFileName`.
class BenchDialogRunner : public DialogRunner {
public:
    int RunModal(QDialog&) override { return QDialog::Rejected; }
    void ShowMessage(QWidget*, const QString& text) override { Messages.push_back(text); }
    QString ChooseSaveFileName(QWidget*, FileKind) override { return {}; }
    QString ChooseOpenFileName(QWidget*, FileKind) override { return OpenFileName; }
    std::unique_ptr<ProgressSink> StartProgress(QWidget*, const QString&) override {
        return nullptr;
    }

    QString OpenFileName;
    QStringList Messages;
};
