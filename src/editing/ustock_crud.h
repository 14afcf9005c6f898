#pragma once

#include "store/stock_column_description.h"
#include "store/ustock_model.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DialogRunner;
class QLabel;
class QLineEdit;
class QPushButton;
class QuantityEdit;
class TDataMan;

// The modal dialog through which single stock records are added, edited and deleted. Its
// controls are those of the columns the column description puts in the dialog. The
// class-level entries create the dialog, run it through the runner, act on the result through
// the data manager they are handed and return a ModalResult.
class TStock_CRUD : public QDialog {
    Q_OBJECT
public:
    // OK or Cancel. A record the store refuses is told of, and the dialog opens again with
    // what was typed. The dialog starts with the serial number given, for an item scanned but
    // not found.
    static int Add(DialogRunner& runner, QWidget* parent, TDataMan& dataMan,
                   const std::string& serialNo = {});
    // Ignore for ID 0, Abort when the record is missing or cannot be read, else the dialog's
    // result. An update the store refuses is told of and the dialog opens again with what was
    // typed; one refused since someone else changed the item first calls `listChanged`, then
    // opens the dialog on the stored values with what was typed beside each field. Abort when
    // the item is gone meanwhile.
    static int Edit(DialogRunner& runner, QWidget* parent, TDataMan& dataMan, std::int64_t id,
                    const std::function<void()>& listChanged = {});
    // Ignore for ID 0, Abort when the record is missing, cannot be read, was changed since the
    // dialog showed it or the store refused, else the dialog's result.
    static int Delete(DialogRunner& runner, QWidget* parent, TDataMan& dataMan, std::int64_t id);

    // Runs FormDestroy.
    ~TStock_CRUD() override;

    // Closing the window by its frame, or Escape, cancels.
    void reject() override;

private:
    // A control of the dialog, the column it edits, and the button that offers what was typed
    // into it after a conflict.
    struct FieldControl {
        const StockColumnDescription* Column;
        QWidget* Control;
        QPushButton* Typed = nullptr;
    };

    TStock_CRUD(DialogRunner& runner, QWidget* parent, TDataMan& dataMan,
                std::unique_ptr<TOrmStock> stock);

    void BuildControls();
    void SetTabOrder();
    void SetCaptions(const QString& caption, const QString& okCaption);
    void LoadLookups();
    void RecordToControls();
    void ControlsToRecord();
    void DisableDataControls();
    void ShowQuantityState();
    // What each data control shows, in the order of FFields.
    QStringList DataTexts() const;
    // What each text control holds as the record would store it, in the order of FFields
    // (empty for the others).
    QStringList EditedTexts() const;
    // Shows the stored record anew after an update found it changed, with what was typed
    // beside each field the user had changed and the store now holds otherwise; a click there
    // takes the typed value back into the field.
    void ShowStoredBesideTyped(const TOrmStock& stored);
    void AddTypedButtons();
    // Who changed the stored record last and when, where the store keeps it.
    void ShowChangeStamp();
    void sbtn_OkClick();
    void sbtn_CancelClick();
    // Frees the record the dialog shows. Known to the meta-object by the design's name.
    Q_INVOKABLE void FormDestroy();

    DialogRunner& FRunner;
    TDataMan& FDataMan;
    std::unique_ptr<TOrmStock> CurrentStock;
    // The data controls, in the order of the column description.
    std::vector<FieldControl> FFields;
    // Set for a stored record: what the text controls held right after it was copied into
    // them. A control that still holds the same was not changed, and its field keeps the bytes
    // it was read with.
    std::optional<QStringList> FShown;

    QLineEdit* lbledt_SerialNo = nullptr;
    QuantityEdit* jfedt_Quantity = nullptr;
    QPushButton* sbtn_Ok = nullptr;
    QPushButton* sbtn_Cancel = nullptr;
    QLabel* lbl_QuantityHint = nullptr;
    // What the data controls showed right after the stored record was copied into them.
    QStringList FOpenedTexts;
    QLabel* lbl_ChangeStamp = nullptr;
    // False in the delete mode, which stores no quantity.
    bool FStoresQuantity = true;
};
