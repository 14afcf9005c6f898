#pragma once

#include "labels/add_label_page.h"
#include "store/ustock_model.h"

#include <QDialog>
#include <memory>

class DialogRunner;
class QCheckBox;
class QComboBox;
class QPushButton;
class TJLabeledFloatEdit;
class TJLabeledIntegerEdit;

// The label options dialog of one tape: fonts, text size, bold, the wide-bar ratio and the
// check character. OK
// reads the records of the ID list from DataMan, fills the report with one label page each and
// shows it; the dialog's result is OK after the preview closed, Abort when there was nothing to
// print, Cancel otherwise. The 12 mm and 9 mm dialogs derive from it.
class BarcodeOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ~BarcodeOptionsDialog() override;

    // The label options as the controls hold them now, numbers typed but not yet left
    // included.
    LabelOptions Options() const;
    // Reads the records named by the ID list into PrintList; their count, or -1 when the ID
    // list is not a list of IDs or the store gave no list.
    int LoadPrintList();
    // Empties the report, adds one label per record of PrintList in the store's order and
    // shows the preview until it closes. False when there was nothing to print.
    bool PrintLabels();

    // Closing the window by its frame or with Escape cancels.
    void reject() override;

protected:
    BarcodeOptionsDialog(LabelTape tape, const QString& idList, LabelReport& report,
                         DialogRunner& runner, QWidget* parent);

private:
    void BuildControls();
    void FormCreate();
    void FormDestroy();
    void sbtn_OkClick();
    void sbtn_CancelClick();

    const LabelTape FTape;
    LabelReport& FReport;
    DialogRunner& FRunner;
    const QString IDList;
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
