#pragma once

#include "common/progress_sink.h"

#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QWidget;

// What a file dialog asks for: its filter offers these files first, then every file.
enum class FileKind { Csv, Pdf };

// The filters a file dialog offers for the kind: "CSV files (*.csv)" or "PDF files (*.pdf)",
// then "All files (*)".
QStringList FileFilters(FileKind kind);
// A name to write as the user typed it, with the kind's ending added when it has none: "stock"
// becomes "stock.csv", "stock.old" stays.
QString SavedFileName(const QString& typed, FileKind kind);
// A name to read: as typed when such a file exists, else as SavedFileName makes it.
QString OpenedFileName(const QString& typed, FileKind kind);

// Every modal run, message box and file choice of the program goes through this interface,
// so that tests can answer dialogs and read the messages shown.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;

    // Shows the dialog modally and returns its result code.
    virtual int RunModal(QDialog& dialog) = 0;
    // A plain message box with the text and one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The chosen file name, empty when the user cancelled; a name typed without an ending
    // gets the kind's (SavedFileName, OpenedFileName).
    virtual QString ChooseSaveFileName(QWidget* parent, FileKind kind) = 0;
    virtual QString ChooseOpenFileName(QWidget* parent, FileKind kind) = 0;
    // A progress report that shows itself only when the operation runs longer than about
    // half a second, with a Cancel button.
    virtual std::unique_ptr<ProgressSink> StartProgress(QWidget* parent, const QString& label) = 0;
};

// The real dialogs of the desktop.
class QtDialogRunner : public DialogRunner {
public:
    int RunModal(QDialog& dialog) override;
    void ShowMessage(QWidget* parent, const QString& text) override;
    QString ChooseSaveFileName(QWidget* parent, FileKind kind) override;
    QString ChooseOpenFileName(QWidget* parent, FileKind kind) override;
    std::unique_ptr<ProgressSink> StartProgress(QWidget* parent, const QString& label) override;
};
