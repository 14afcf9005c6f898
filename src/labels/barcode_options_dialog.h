#pragma once

#include "labels/add_label_page.h"
#include "store/ustock_model.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

class DialogRunner;
class QCheckBox;
class QComboBox;
class QPushButton;
class TDataMan;
class TJLabeledFloatEdit;
class TJLabeledIntegerEdit;

// The label options dialog of one tape: fonts, text size, bold, the wide-bar ratio and the
// check character. OK reads the records of its IDs from the data manager it is given, fills the
// report with one label page each and shows it; the dialog's result is OK after the preview
// closed, Abort when there was nothing to print, Cancel otherwise. The design's 12 mm and 9 mm
// dialogs derive from it.
class BarcodeOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the dialog of `tape`, captioned as its row says, for the records of `ids`, filling
    // `report` when OK is pressed; returns the dialog's result (mrOk, mrCancel or mrAbort).
    static int Execute(LabelTape tape, TDataMan& dataMan, const std::vector<std::int64_t>& ids,
                       LabelReport& report, DialogRunner& runner, QWidget* parent);

    ~BarcodeOptionsDialog() override;

    // The label options as the controls hold them now, numbers typed but not yet left
    // included.
    LabelOptions Options() const;
    // Reads the records of the IDs into PrintList; their count, or -1 when the store gave no
    // list.
    int LoadPrintList();
    // Empties the report, adds one label per record of PrintList in the store's order and
    // shows the preview until it closes. False when there was nothing to print.
    bool PrintLabels();

    // Closing the window by its frame or with Escape cancels.
    void reject() override;

protected:
    BarcodeOptionsDialog(LabelTape tape, TDataMan& dataMan, std::vector<std::int64_t> ids,
                         LabelReport& report, DialogRunner& runner, QWidget* parent);
    // Shows the dialog modally through the runner; its result.
    int RunModal();

private:
    void BuildControls();
    void FormCreate();
    void FormDestroy();
    void sbtn_OkClick();
    void sbtn_CancelClick();

    const LabelTape FTape;
    TDataMan& FDataMan;
    LabelReport& FReport;
    DialogRunner& FRunner;
    const std::vector<std::int64_t> IDList;
    std::unique_ptr<TOrmStockList> PrintList;

    QComboBox* ComboBox1 = nullptr;
    TJLabeledIntegerEdit* JLabeledIntegerEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    TJLabeledFloatEdit* JLabeledFloatEdit1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* sbtn_Ok = nullptr;
    QPushButton* sbtn_Cancel = nullptr;
};

// The options dialog of one tape, a class of its own: the design's TOptions_BarCode12mm and
// TOptions_BarCode9mm.
template <LabelTape Tape> class TapeOptionsDialog final : public BarcodeOptionsDialog {
public:
    // Opens the dialog for the records of `ids`, filling `report` when OK is pressed; returns
    // the dialog's result (mrOk, mrCancel or mrAbort).
    static int Execute(TDataMan& dataMan, const std::vector<std::int64_t>& ids, LabelReport& report,
                       DialogRunner& runner, QWidget* parent) {
        TapeOptionsDialog dialog(dataMan, ids, report, runner, parent);
        return dialog.RunModal();
    }

private:
    TapeOptionsDialog(TDataMan& dataMan, const std::vector<std::int64_t>& ids, LabelReport& report,
                      DialogRunner& runner, QWidget* parent)
        : BarcodeOptionsDialog(Tape, dataMan, ids, report, runner, parent) {}
};
