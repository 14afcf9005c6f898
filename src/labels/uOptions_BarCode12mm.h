#pragma once

#include "labels/barcode_options_dialog.h"

// The label options dialog for 12 mm tape.
class TOptions_BarCode12mm : public BarcodeOptionsDialog {
    Q_OBJECT
public:
    // Opens the dialog for the records of `idList` ("12,15,27"), filling `report` when OK is
    // pressed; returns the dialog's result (mrOk, mrCancel or mrAbort).
    static int Execute(const QString& idList, LabelReport& report, DialogRunner& runner,
                       QWidget* parent);

private:
    TOptions_BarCode12mm(const QString& idList, LabelReport& report, DialogRunner& runner,
                         QWidget* parent);
};
