#include "editing/ustock_crud.h"

#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "editing/quantity_edit.h"
#include "editing/record_to_act_on.h"
#include "store/uData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <limits>

namespace {

constexpr int kClientWidth = 374;
constexpr int kClientHeight = 491;
constexpr int kLabelGap = 10;
constexpr int kLabelMargin = 3;
// One line of text, as high as the one-line edits.
constexpr int kLabelHeight = 23;

const QRect kOkRect(64, 432, 103, 28);
const QRect kCancelRect(208, 432, 103, 28);
// Beside the quantity, shown while its text cannot be read.
const QRect kQuantityHintRect(189, 224, 180, 23);
// Below the flag: who changed the record last and when, where the store keeps it.
const QRect kChangeStampRect(16, 404, 340, 19);
// The room the layout leaves for the labels, left of the leftmost labelled control.
constexpr int kLabelRoom = [] {
    int left = kClientWidth;
    for (const auto& column : kStockColumnDescriptions) {
        if (column.Dialog.Control != EditControl::None &&
            column.Dialog.Control != EditControl::Check) {
            left = std::min(left, column.Dialog.Place.Left);
        }
    }
    return left;
}() - kLabelGap;

const char* const kRecordNotAdded = "Error 100 - Record not added - Aborting";
const char* const kEditNotFound = "Error 101 - Record not found - Aborting";
const char* const kEditNotRead = "Error 101 - Record not read - Aborting";
const char* const kEditNotUpdated = "Error 102 - Record not updated - Aborting";
const char* const kDeleteNotFound = "Error 103 - Record not found - Aborting";
const char* const kDeleteNotRead = "Error 103 - Record not read - Aborting";
const char* const kDeleteNotDone = "Error 104 - Record not updated - Aborting";
// What a failed read of each lookup list shows, in the order of the lookup controls.
const char* const kLookupFailed[] = {"Error loading category 1 lookup",
                                     "Error loading category 2 lookup"};

// Each column in the dialog has a control that edits its kind of value.
static_assert([] {
    for (const auto& column : kStockColumnDescriptions) {
        const EditControl control = column.Dialog.Control;
        const bool fits =
            control == EditControl::None ||
            (column.Value == StockValue::Text &&
             (control == EditControl::Line || control == EditControl::Lookup ||
              control == EditControl::Memo)) ||
            (column.Value == StockValue::Flag && control == EditControl::Check) ||
            (column.Value == StockValue::Quantity && control == EditControl::Quantity);
        if (!fits) {
            return false;
        }
    }
    return true;
}());

constexpr bool IsLookup(const StockColumnDescription& column) {
    return column.Dialog.Control == EditControl::Lookup;
}
static_assert(CountStockColumns<IsLookup>() == std::size(kLookupFailed));

constexpr std::int64_t kNewRecordQuantity = 10000;
// Right of the layout, the buttons that offer what was typed, after a conflict.
constexpr int kTypedWidth = 200;
const char* const kTypedPrefix = "Yours: ";
// The active flag as its typed button shows it.
const char* const kActiveText = "active";
const char* const kInactiveText = "not active";

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// The memo's lines joined by CR LF, as the record holds them. The raw text keeps what was typed
// (a no-break space stays one); both kinds of line break the memo knows, Enter's paragraph and
// Shift+Enter's line separator, become CR LF.
QString MemoText(const QPlainTextEdit& memo) {
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

// A label standing right-aligned beside its control, ending a little left of it.
QLabel* AddLabel(QWidget* parent, const QString& text, QWidget* control) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, control->y(), control->x() - kLabelGap, kLabelHeight);
    return label;
}

// How far the controls stand right of their places in the layout, so that every label fits
// left of its control in the dialog's own font: nothing where the font is narrow enough.
int LabelShift(const QFontMetrics& metrics, const QStringList& captions) {
    int widest = 0;
    for (const QString& caption : captions) {
        widest = std::max(widest, metrics.horizontalAdvance(caption) + kLabelMargin);
    }
    return std::max(0, widest - kLabelRoom);
}

template <typename Control>
Control* Place(QWidget* parent, const char* name, const QRect& rect, int shift) {
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect.translated(shift, 0));
    return control;
}

// A one-line edit of a record's text, which has no length limit.
QLineEdit* PlaceTextEdit(QWidget* parent, const char* name, const QRect& rect, int shift) {
    auto* edit = Place<QLineEdit>(parent, name, rect, shift);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QComboBox* PlaceLookupBox(QWidget* parent, const char* name, const QRect& rect, int shift) {
    auto* box = Place<QComboBox>(parent, name, rect, shift);
    box->setEditable(true);
    box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    // Typing completes inline from the list, ignoring case as the lookup does, and the text
    // becomes the entry's own ("hyd" completes to "Hydraulics", the tail selected so that
    // Backspace or typing on refuses it). Enter does not add a typed value to the list.
    auto* completer = new QCompleter(box->model(), box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    box->setCompleter(completer);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The line edit has completed the typed text with the entry's tail; the typed part takes
    // the entry's spelling, the cursor and selection stay.
    QLineEdit* line = box->lineEdit();
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::highlighted), line,
                     [line](const QString& entry) {
                         const int typed = line->cursorPosition();
                         line->setText(entry);
                         line->setSelection(static_cast<int>(entry.size()),
                                            typed - static_cast<int>(entry.size()));
                     });
    return box;
}

void FillLookupBox(QComboBox* box, const std::vector<std::string>& values) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(values.size()));
    for (const auto& value : values) {
        items << FromUtf8(value);
    }
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    box->clear();
    box->addItems(items);
}

// Shows the record's value in a lookup box, with the list's entry of that value (the same
// text, else the same ignoring case) current, so the list opens there. The text stays the
// record's own.
void ShowLookupValue(QComboBox* box, const QString& value) {
    int entry = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) {
        entry = box->findText(value, Qt::MatchFixedString);
    }
    box->setCurrentIndex(entry);
    box->setEditText(value);
}

// What a data control shows, as its typed button offers it.
QString DataText(const QWidget* control) {
    if (const auto* line = qobject_cast<const QLineEdit*>(control)) {
        return line->text();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(control)) {
        return box->currentText();
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    const auto* check = qobject_cast<const QCheckBox*>(control);
    return QString::fromUtf8(check && check->isChecked() ? kActiveText : kInactiveText);
}

void SetDataText(QWidget* control, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        box->setEditText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setPlainText(text);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(text == QString::fromUtf8(kActiveText));
    }
}

// The prefix of a control's name, before its column's name ("lbledt_" of "lbledt_SerialNo").
const char* ControlPrefix(EditControl control) {
    switch (control) {
    case EditControl::Line:
        return "lbledt_";
    case EditControl::Lookup:
        return "cbobx_";
    case EditControl::Memo:
        return "mmo_";
    case EditControl::Quantity:
        return "jfedt_";
    case EditControl::Check:
        return "chbx_";
    case EditControl::None:
        break;
    }
    return "";
}

QRect PlaceOf(const StockColumnDescription& column) {
    const DialogPlace& place = column.Dialog.Place;
    return {place.Left, place.Top, place.Width, place.Height};
}

// The control of one column, at its place in the layout moved right by `shift`.
QWidget* PlaceControl(QWidget* parent, const StockColumnDescription& column, int shift) {
    const std::string name = ControlPrefix(column.Dialog.Control) + std::string(column.Name);
    const QRect rect = PlaceOf(column);
    switch (column.Dialog.Control) {
    case EditControl::Line:
        return PlaceTextEdit(parent, name.c_str(), rect, shift);
    case EditControl::Lookup:
        return PlaceLookupBox(parent, name.c_str(), rect, shift);
    case EditControl::Memo: {
        auto* memo = Place<QPlainTextEdit>(parent, name.c_str(), rect, shift);
        memo->setTabChangesFocus(true);
        return memo;
    }
    case EditControl::Quantity:
        return Place<QuantityEdit>(parent, name.c_str(), rect, shift);
    case EditControl::Check: {
        // The caption stands left of the box; the box itself ends where the declared area
        // ends, and a caption wider than the area grows to the left rather than being cut.
        auto* check = new QCheckBox(QString::fromUtf8(column.Dialog.Caption), parent);
        check->setObjectName(QString::fromStdString(name));
        check->setLayoutDirection(Qt::RightToLeft);
        QRect checkRect = rect.translated(shift, 0);
        checkRect.setLeft(
            std::min(checkRect.left(), checkRect.right() + 1 - check->sizeHint().width()));
        check->setGeometry(checkRect);
        return check;
    }
    case EditControl::None:
        break;
    }
    return nullptr;
}

// What a text control holds as the record would store it.
QString EditedText(const QWidget* control) {
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        return MemoText(*memo);
    }
    const bool text = qobject_cast<const QLineEdit*>(control) != nullptr ||
                      qobject_cast<const QComboBox*>(control) != nullptr;
    return text ? DataText(control) : QString();
}

} // namespace

TStock_CRUD::TStock_CRUD(DialogRunner& runner, QWidget* parent, TDataMan& dataMan,
                         std::unique_ptr<TOrmStock> stock)
    : QDialog(parent), FRunner(runner), FDataMan(dataMan), CurrentStock(std::move(stock)) {
    setObjectName(QStringLiteral("Stock_CRUD"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
    SetTabOrder();
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TStock_CRUD::BuildControls() {
    QStringList captions;
    for (const auto& column : kStockColumnDescriptions) {
        if (column.Dialog.Control != EditControl::None &&
            column.Dialog.Control != EditControl::Check) {
            captions << QString::fromUtf8(column.Dialog.Caption);
        }
    }
    // The labels keep the dialog's font; where it is too wide for the room the layout leaves,
    // the controls move right and the dialog grows by as much.
    const int shift = LabelShift(fontMetrics(), captions);
    setFixedSize(kClientWidth + shift, kClientHeight);

    for (const auto& column : kStockColumnDescriptions) {
        if (column.Dialog.Control == EditControl::None) {
            continue;
        }
        QWidget* control = PlaceControl(this, column, shift);
        if (column.Dialog.Control != EditControl::Check) {
            AddLabel(this, QString::fromUtf8(column.Dialog.Caption), control);
        }
        if (column.Value == StockValue::Text && column.Text == TOrmStock::txSerialNo) {
            lbledt_SerialNo = qobject_cast<QLineEdit*>(control);
        }
        if (column.Dialog.Control == EditControl::Quantity) {
            jfedt_Quantity = static_cast<QuantityEdit*>(control);
        }
        FFields.push_back({&column, control});
    }

    lbl_QuantityHint = Place<QLabel>(this, "lbl_QuantityHint", kQuantityHintRect, shift);
    lbl_QuantityHint->hide();
    lbl_ChangeStamp = Place<QLabel>(this, "lbl_ChangeStamp", kChangeStampRect, shift);
    lbl_ChangeStamp->hide();
    connect(jfedt_Quantity, &QLineEdit::textChanged, this, &TStock_CRUD::ShowQuantityState);

    sbtn_Ok = Place<QPushButton>(this, "sbtn_Ok", kOkRect, shift);
    sbtn_Cancel = Place<QPushButton>(this, "sbtn_Cancel", kCancelRect, shift);
    sbtn_Cancel->setText(QStringLiteral("Cancel"));
    // Enter presses the mode's button (Add, Update or Delete) wherever the focus is, as long
    // as the control does not take Enter itself (the notes take it as a line break); Escape
    // cancels.
    for (QPushButton* button : {sbtn_Ok, sbtn_Cancel}) {
        button->setAutoDefault(false);
    }
    sbtn_Ok->setDefault(true);
    connect(sbtn_Ok, &QPushButton::clicked, this, &TStock_CRUD::sbtn_OkClick);
    connect(sbtn_Cancel, &QPushButton::clicked, this, &TStock_CRUD::sbtn_CancelClick);
}

// Right of the layout, in a column the dialog grows by; made at the first conflict.
void TStock_CRUD::AddTypedButtons() {
    const int left = width();
    setFixedSize(left + kTypedWidth + kLabelGap, height());
    for (FieldControl& field : FFields) {
        auto* typed = new QPushButton(this);
        typed->setObjectName(QStringLiteral("sbtn_Typed") + FromUtf8(field.Column->Name));
        typed->setGeometry(left, field.Control->y(), kTypedWidth, kLabelHeight);
        // Looks like a link, beside its field, so it reads as the typed text to take back.
        typed->setFlat(true);
        typed->setStyleSheet(
            QStringLiteral("text-align: left; text-decoration: underline; color: palette(link);"));
        typed->setAutoDefault(false);
        field.Typed = typed;
    }
}

void TStock_CRUD::SetTabOrder() {
    std::vector<const FieldControl*> fields;
    for (const FieldControl& field : FFields) {
        fields.push_back(&field);
    }
    std::sort(fields.begin(), fields.end(), [](const FieldControl* a, const FieldControl* b) {
        return a->Column->Dialog.TabPosition < b->Column->Dialog.TabPosition;
    });
    std::vector<QWidget*> order;
    for (const FieldControl* field : fields) {
        order.push_back(field->Control);
    }
    order.push_back(sbtn_Ok);
    order.push_back(sbtn_Cancel);
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TStock_CRUD::SetCaptions(const QString& caption, const QString& okCaption) {
    setWindowTitle(caption);
    sbtn_Ok->setText(okCaption);
}

void TStock_CRUD::reject() {
    done(mrCancel);
}

// A quantity that cannot be read as typed shows the hint and cannot be stored until mended,
// and an emptied one says that it stores 0; the delete mode stores no quantity, so its button
// stays.
void TStock_CRUD::ShowQuantityState() {
    const QString hint = jfedt_Quantity->Hint();
    lbl_QuantityHint->setText(hint);
    lbl_QuantityHint->setVisible(!hint.isEmpty());
    sbtn_Ok->setEnabled(jfedt_Quantity->IsReadable() || !FStoresQuantity);
}

void TStock_CRUD::ShowChangeStamp() {
    const std::string stamp = FDataMan.ChangeStamp(CurrentStock->ID);
    if (!stamp.empty()) {
        QString text = FromUtf8(stamp);
        text[0] = text[0].toUpper();
        lbl_ChangeStamp->setText(text);
        lbl_ChangeStamp->show();
    }
}

void TStock_CRUD::sbtn_OkClick() {
    done(mrOk);
}

void TStock_CRUD::sbtn_CancelClick() {
    done(mrCancel);
}

// An empty column gives an empty list without a message; only a failed read is reported.
void TStock_CRUD::LoadLookups() {
    std::size_t lookup = 0;
    for (const FieldControl& field : FFields) {
        if (!IsLookup(*field.Column)) {
            continue;
        }
        std::vector<std::string> values;
        if (FDataMan.LoadLookup(TOrmStock::kTableName, std::string(field.Column->Name), &values)
                .Failed()) {
            FRunner.ShowMessage(parentWidget(), WithReason(FDataMan, kLookupFailed[lookup]));
        }
        FillLookupBox(static_cast<QComboBox*>(field.Control), values);
        ++lookup;
    }
}

void TStock_CRUD::RecordToControls() {
    const TOrmStock& stock = *CurrentStock;
    const bool fresh = stock.ID <= 0;
    for (const FieldControl& field : FFields) {
        const StockColumnDescription& column = *field.Column;
        const QString text = column.Value == StockValue::Text && !fresh
                                 ? FromUtf8(stock.Text(column.Text))
                                 : QString();
        switch (column.Dialog.Control) {
        case EditControl::Line:
        case EditControl::Memo:
            SetDataText(field.Control, text);
            break;
        case EditControl::Lookup:
            if (fresh) {
                SetDataText(field.Control, text);
            } else {
                ShowLookupValue(static_cast<QComboBox*>(field.Control), text);
            }
            break;
        case EditControl::Check:
            // A new item is active.
            static_cast<QCheckBox*>(field.Control)->setChecked(fresh || stock.*column.Flag);
            break;
        case EditControl::Quantity:
            static_cast<QuantityEdit*>(field.Control)
                ->SetQuantity(fresh ? kNewRecordQuantity : stock.Quantity);
            break;
        case EditControl::None:
            break;
        }
    }
    if (fresh) {
        return;
    }
    // A text that is not valid UTF-8 shows with U+FFFD in place of its bytes, and notes show
    // their line ends as lines: only what the user changes is taken from the controls.
    FShown = EditedTexts();
    FOpenedTexts = DataTexts();
}

QStringList TStock_CRUD::DataTexts() const {
    QStringList texts;
    for (const FieldControl& field : FFields) {
        texts << DataText(field.Control);
    }
    return texts;
}

QStringList TStock_CRUD::EditedTexts() const {
    QStringList texts;
    for (const FieldControl& field : FFields) {
        texts << EditedText(field.Control);
    }
    return texts;
}

void TStock_CRUD::ShowStoredBesideTyped(const TOrmStock& stored) {
    const QStringList typed = DataTexts();
    const QStringList opened = FOpenedTexts;
    *CurrentStock = stored;
    RecordToControls();
    // The status line names whoever changed it now.
    ShowChangeStamp();
    const QStringList now = DataTexts();
    if (FFields.front().Typed == nullptr) {
        AddTypedButtons();
    }
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        QPushButton* button = FFields[i].Typed;
        const auto field = static_cast<qsizetype>(i);
        const QString text = typed[field];
        const bool offered = text != opened[field] && text != now[field];
        button->setVisible(offered);
        button->disconnect();
        if (!offered) {
            continue;
        }
        const QString shown = QString::fromUtf8(kTypedPrefix) + text;
        button->setText(button->fontMetrics().elidedText(
            QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight,
            kTypedWidth - 2 * kLabelGap));
        button->setToolTip(QStringLiteral("Takes what you typed back into the field: ") + text);
        connect(button, &QPushButton::clicked, this, [this, i, text] {
            SetDataText(FFields[i].Control, text);
            FFields[i].Typed->hide();
        });
    }
}

// A new record takes every control; a stored one only the texts the user changed, so the
// others are written back byte for byte as they were read. The texts are set in the order of
// the column description, technology and module (which set the local description) included.
void TStock_CRUD::ControlsToRecord() {
    TOrmStock& stock = *CurrentStock;
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const StockColumnDescription& column = *FFields[i].Column;
        QWidget* control = FFields[i].Control;
        switch (column.Value) {
        case StockValue::Text:
            if (const QString text = EditedText(control);
                !FShown || text != (*FShown)[static_cast<qsizetype>(i)]) {
                (stock.*column.SetText)(ToUtf8(text));
            }
            break;
        case StockValue::Flag:
            stock.*column.Flag = static_cast<QCheckBox*>(control)->isChecked();
            break;
        case StockValue::Quantity:
            stock.Quantity = static_cast<QuantityEdit*>(control)->Quantity();
            break;
        case StockValue::ID:
            break;
        }
    }
}

// The delete mode shows the record without letting it be changed; the quantity edit stays as
// it is, since the delete stores no quantity.
void TStock_CRUD::DisableDataControls() {
    for (const FieldControl& field : FFields) {
        if (field.Control != jfedt_Quantity) {
            field.Control->setEnabled(false);
        }
    }
    FStoresQuantity = false;
    ShowQuantityState();
}

int TStock_CRUD::Add(DialogRunner& runner, QWidget* parent, TDataMan& dataMan,
                     const std::string& serialNo) {
    TStock_CRUD dialog(runner, parent, dataMan, std::make_unique<TOrmStock>());
    dialog.SetCaptions(QStringLiteral("New Stock"), QStringLiteral("Add"));
    dialog.LoadLookups();
    dialog.RecordToControls();
    dialog.lbledt_SerialNo->setText(QString::fromStdString(serialNo));
    dialog.lbledt_SerialNo->setFocus();
    int result = runner.RunModal(dialog);
    // A refused record is not lost: the dialog opens again with what was typed.
    while (result == mrOk) {
        dialog.ControlsToRecord();
        if (dataMan.AddRecord(*dialog.CurrentStock) != 0) {
            break;
        }
        runner.ShowMessage(parent, WithReason(dataMan, kRecordNotAdded));
        result = runner.RunModal(dialog);
    }
    return result;
}

int TStock_CRUD::Edit(DialogRunner& runner, QWidget* parent, TDataMan& dataMan, std::int64_t id,
                      const std::function<void()>& listChanged) {
    const NotHad notHad{kEditNotFound, kEditNotRead};
    int found = mrNone;
    auto stock = RecordToActOn(runner, parent, dataMan, id, notHad, found);
    if (!stock) {
        return found;
    }
    // The record as it was read: the update writes only when the store still holds it, so an
    // edit never overwrites what another copy of the program stored in the meantime.
    TOrmStock asRead = *stock;
    TStock_CRUD dialog(runner, parent, dataMan, std::move(stock));
    dialog.SetCaptions(QStringLiteral("Edit Stock"), QStringLiteral("Update"));
    dialog.LoadLookups();
    dialog.RecordToControls();
    dialog.ShowChangeStamp();
    dialog.lbledt_SerialNo->setFocus();
    int result = runner.RunModal(dialog);
    while (result == mrOk) {
        dialog.ControlsToRecord();
        if (dataMan.UpdateRecordAsRead(asRead, *dialog.CurrentStock)) {
            break;
        }
        runner.ShowMessage(parent, WithReason(dataMan, kEditNotUpdated, id));
        // The dialog opens again unless the item is gone: on what is stored now after someone
        // else's change, else with what was typed, also when the store cannot be read.
        if (dataMan.LastFailureIsConflict()) {
            if (listChanged) {
                listChanged();
            }
            auto stored = RecordToActOn(runner, parent, dataMan, id, notHad, found);
            if (!stored) {
                return found;
            }
            asRead = *stored;
            dialog.ShowStoredBesideTyped(asRead);
        } else if (dataMan.RetrieveRecord(id).ID == 0 && dataMan.LastError().empty()) {
            return mrAbort;
        }
        result = runner.RunModal(dialog);
    }
    return result;
}

int TStock_CRUD::Delete(DialogRunner& runner, QWidget* parent, TDataMan& dataMan, std::int64_t id) {
    int found = mrNone;
    auto stock =
        RecordToActOn(runner, parent, dataMan, id, {kDeleteNotFound, kDeleteNotRead}, found);
    if (!stock) {
        return found;
    }
    // What the dialog shows is what is deleted: a record changed meanwhile stays.
    const TOrmStock asRead = *stock;
    TStock_CRUD dialog(runner, parent, dataMan, std::move(stock));
    dialog.SetCaptions(QStringLiteral("Delete Stock"), QStringLiteral("Delete"));
    dialog.DisableDataControls();
    dialog.RecordToControls();
    int result = runner.RunModal(dialog);
    if (result == mrOk && !dataMan.DeleteRecordAsRead(asRead)) {
        runner.ShowMessage(parent, WithReason(dataMan, kDeleteNotDone, id));
        result = mrAbort;
    }
    return result;
}

TStock_CRUD::~TStock_CRUD() {
    FormDestroy();
}

void TStock_CRUD::FormDestroy() {
    CurrentStock.reset();
}
