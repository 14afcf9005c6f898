/*
 * Runs the barcode options dialog for 12 mm tape: the constructor passes the tape on to
 * BarcodeOptionsDialog, and Execute titles a dialog that lives for one modal run and returns the
 * runner's result.
 */
#include "labels/uOptions_BarCode12mm.h"

#include "dialogs/dialog_runner.h"

TOptions_BarCode12mm::TOptions_BarCode12mm(const QString& idList, LabelReport& report,
                                           DialogRunner& runner, QWidget* parent)
    : BarcodeOptionsDialog(LabelTape::Tape12mm, idList, report, runner, parent) {}

int TOptions_BarCode12mm::Execute(const QString& idList, LabelReport& report, DialogRunner& runner,
                                  QWidget* parent) {
    TOptions_BarCode12mm dialog(idList, report, runner, parent);
    dialog.setWindowTitle(QStringLiteral("12mm Barcode Options"));
    return runner.RunModal(dialog);
}
