#include "dialogs/dialog_runner.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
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
        FDialog->setLabelText(QStringLiteral("%1: %2 of %3").arg(FLabel).arg(done).arg(total));
        return !FDialog->wasCanceled();
    }

private:
    QWidget* FParent;
    QString FLabel;
    std::unique_ptr<QProgressDialog> FDialog;
};

} // namespace

int QtDialogRunner::RunModal(QDialog& dialog) {
    return dialog.exec();
}

void QtDialogRunner::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

QString QtDialogRunner::ChooseSaveFileName(QWidget* parent) {
    // The export refuses an existing file itself, so the dialog does not ask.
    return QFileDialog::getSaveFileName(parent, QString(), QString(), QString(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogRunner::ChooseOpenFileName(QWidget* parent) {
    // The import reports a missing file itself, so any name is accepted here.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

std::unique_ptr<ProgressSink> QtDialogRunner::StartProgress(QWidget* parent, const QString& label) {
    return std::make_unique<ProgressDialogSink>(parent, label);
}
