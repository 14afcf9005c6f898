/*
 * Runs the barcode options dialog for 9 mm tape: the constructor passes the tape on to
 * BarcodeOptionsDialog, and Execute titles a dialog that lives for one modal run and returns the
 * runner's result.
 */
#include "labels/uoptions_barcode9mm.h"

#include "dialogs/dialog_runner.h"

TOptions_BarCode9mm::TOptions_BarCode9mm(const QString& idList, LabelReport& report,
                                         DialogRunner& runner, QWidget* parent)
    : BarcodeOptionsDialog(LabelTape::Tape9mm, idList, report, runner, parent) {}

int TOptions_BarCode9mm::Execute(const QString& idList, LabelReport& report, DialogRunner& runner,
                                 QWidget* parent) {
    TOptions_BarCode9mm dialog(idList, report, runner, parent);
    dialog.setWindowTitle(QStringLiteral("9mm Barcode Options"));
    return runner.RunModal(dialog);
}
