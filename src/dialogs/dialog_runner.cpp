#include "dialogs/dialog_runner.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

constexpr int kProgressDelayMs = 500;

// The progress dialog exists only while the work reports progress: it is made at the first
// report and goes with the sink, so it never shows before the work starts or after it ends
// (a progress dialog left alive shows itself after its delay, over whatever is open then).
class ProgressDialogSink : public ProgressSink {
public:
    ProgressDialogSink(QWidget* parent, const QString& label) : FParent(parent), FLabel(label) {}

    bool Advance(std::int64_t done, std::int64_t total) override {
        if (!FDialog) {
            FDialog =
                std::make_unique<QProgressDialog>(FLabel, QStringLiteral("Cancel"), 0, 0, FParent);
            FDialog->setWindowModality(Qt::WindowModal);
            FDialog->setMinimumDuration(kProgressDelayMs);
            FDialog->setAutoReset(false);
            FDialog->setAutoClose(false);
            // Starts the dialog's clock: it shows once the work looks like taking longer.
            FDialog->setValue(0);
        }
        if (FDialog->maximum() != total && total <= INT32_MAX) {
            FDialog->setMaximum(static_cast<int>(total));
        }
        if (done <= INT32_MAX) {
            FDialog->setValue(static_cast<int>(done));
        }
        // The counts in the user's form, as every number the window shows.
        const QLocale locale = FDialog->locale();
        FDialog->setLabelText(QStringLiteral("%1: %2 of %3")
                                  .arg(FLabel, locale.toString(static_cast<qlonglong>(done)),
                                       locale.toString(static_cast<qlonglong>(total))));
        return !FDialog->wasCanceled();
    }

private:
    QWidget* FParent;
    QString FLabel;
    std::unique_ptr<QProgressDialog> FDialog;
};

QString Ending(FileKind kind) {
    return kind == FileKind::Csv ? QStringLiteral("csv") : QStringLiteral("pdf");
}

// The chosen file's name, empty when the dialog was cancelled.
QString RunFileDialog(QWidget* parent, FileKind kind, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog")
                                                         : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(mode);
    // The export refuses an existing file and the import reports a missing one itself, so the
    // dialog neither asks nor refuses.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(FileFilters(kind));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

QStringList FileFilters(FileKind kind) {
    return {kind == FileKind::Csv ? QStringLiteral("CSV files (*.csv)")
                                  : QStringLiteral("PDF files (*.pdf)"),
            QStringLiteral("All files (*)")};
}

QString SavedFileName(const QString& typed, FileKind kind) {
    if (typed.isEmpty() || !QFileInfo(typed).suffix().isEmpty()) {
        return typed;
    }
    return typed + QLatin1Char('.') + Ending(kind);
}

QString OpenedFileName(const QString& typed, FileKind kind) {
    return QFileInfo::exists(typed) ? typed : SavedFileName(typed, kind);
}

int QtDialogRunner::RunModal(QDialog& dialog) {
    return dialog.exec();
}

void QtDialogRunner::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

QString QtDialogRunner::ChooseSaveFileName(QWidget* parent, FileKind kind) {
    return SavedFileName(RunFileDialog(parent, kind, QFileDialog::AcceptSave), kind);
}

QString QtDialogRunner::ChooseOpenFileName(QWidget* parent, FileKind kind) {
    return OpenedFileName(RunFileDialog(parent, kind, QFileDialog::AcceptOpen), kind);
}

std::unique_ptr<ProgressSink> QtDialogRunner::StartProgress(QWidget* parent, const QString& label) {
    return std::make_unique<ProgressDialogSink>(parent, label);
}
