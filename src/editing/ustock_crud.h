#pragma once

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
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QuantityEdit;

// The modal dialog through which single stock records are added, edited and deleted, and the
// switch of a record's active flag. The class-level entries create the dialog, run it through
// the runner, act on the result through DataMan and return a ModalResult.
class TStock_CRUD : public QDialog {
    Q_OBJECT
public:
    // OK or Cancel. A record the store refuses is told of, and the dialog opens again with
    // what was typed. The dialog starts with the serial number given, for an item scanned but
    // not found.
    static int Add(DialogRunner& runner, QWidget* parent, const std::string& serialNo = {});
    // Ignore for ID 0, Abort when the record is missing or cannot be read, else the dialog's
    // result. An update the store refuses is told of and the dialog opens again with what was
    // typed; one refused since someone else changed the item first calls `listChanged`, then
    // opens the dialog on the stored values with what was typed beside each field. Abort when
    // the item is gone meanwhile.
    static int Edit(DialogRunner& runner, QWidget* parent, std::int64_t id,
                    const std::function<void()>& listChanged = {});
    // Ignore for ID 0, Abort when the record is missing, cannot be read, was changed since the
    // dialog showed it or the store refused, else the dialog's result.
    static int Delete(DialogRunner& runner, QWidget* parent, std::int64_t id);
    // Ignore for ID 0, Abort when the record is missing, cannot be read, holds something else
    // than `shown` (what the list showed of it, when given) or the store refused, else OK.
    static int ToggleActive(DialogRunner& runner, QWidget* parent, std::int64_t id,
                            const TOrmStock* shown = nullptr);

    // Runs FormDestroy.
    ~TStock_CRUD() override;

    // Closing the window by its frame, or Escape, cancels.
    void reject() override;

private:
    // What the text controls read right after a stored record was copied into them.
    struct ShownTexts {
        QString SerialNo, MaterialNo, Technology, Module, DOPDescr;
        std::string Notes;
    };

    TStock_CRUD(DialogRunner& runner, QWidget* parent, std::unique_ptr<TOrmStock> stock);

    void BuildControls();
    void SetTabOrder();
    void SetCaptions(const QString& caption, const QString& okCaption);
    void LoadLookups();
    void RecordToControls();
    void ControlsToRecord();
    void DisableDataControls();
    void ShowQuantityState();
    // What each data control shows, in the order of FDataControls.
    QStringList DataTexts() const;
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
    std::unique_ptr<TOrmStock> CurrentStock;
    // Set for a stored record: a control that still reads the same was not changed, and its
    // field keeps the bytes it was read with.
    std::optional<ShownTexts> FShown;

    QLineEdit* lbledt_SerialNo = nullptr;
    QLineEdit* lbledt_MaterialNo = nullptr;
    QComboBox* cbobx_Technology = nullptr;
    QComboBox* cbobx_Module = nullptr;
    QLineEdit* lbledt_DOPDescr = nullptr;
    QuantityEdit* jfedt_Quantity = nullptr;
    QPlainTextEdit* mmo_Notes = nullptr;
    QCheckBox* chbx_IsActive = nullptr;
    QPushButton* sbtn_Ok = nullptr;
    QPushButton* sbtn_Cancel = nullptr;
    QLabel* lbl_QuantityHint = nullptr;
    // The data controls, each with the button that offers what was typed into it.
    std::vector<QWidget*> FDataControls;
    std::vector<QPushButton*> FTypedButtons;
    // What the data controls showed right after the stored record was copied into them.
    QStringList FOpenedTexts;
    QLabel* lbl_ChangeStamp = nullptr;
    // False in the delete mode, which stores no quantity.
    bool FStoresQuantity = true;
};
