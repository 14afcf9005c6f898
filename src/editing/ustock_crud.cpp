#include "editing/ustock_crud.h"

#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "editing/quantity_edit.h"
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

const QRect kSerialNoRect(101, 24, 131, 23);
const QRect kMaterialNoRect(101, 64, 230, 23);
const QRect kTechnologyRect(101, 104, 191, 23);
const QRect kModuleRect(101, 144, 192, 23);
const QRect kDOPDescrRect(101, 184, 230, 23);
const QRect kQuantityRect(101, 224, 80, 23);
const QRect kNotesRect(101, 272, 230, 90);
const QRect kIsActiveRect(63, 376, 51, 19);
const QRect kOkRect(64, 432, 103, 28);
const QRect kCancelRect(208, 432, 103, 28);
// Beside the quantity, shown while its text cannot be read.
const QRect kQuantityHintRect(189, 224, 180, 23);
// Below the flag: who changed the record last and when, where the store keeps it.
const QRect kChangeStampRect(16, 404, 340, 19);
// The room the layout leaves for the labels, left of the leftmost controls.
const int kLabelRoom = kSerialNoRect.left() - kLabelGap;

const char* const kRecordNotAdded = "Error 100 - Record not added - Aborting";
const char* const kEditNotFound = "Error 101 - Record not found - Aborting";
const char* const kEditNotRead = "Error 101 - Record not read - Aborting";
const char* const kEditNotUpdated = "Error 102 - Record not updated - Aborting";
const char* const kChangedMeanwhile = "The item was changed by someone else since it was opened.";
const char* const kDeleteNotFound = "Error 103 - Record not found - Aborting";
const char* const kDeleteNotRead = "Error 103 - Record not read - Aborting";
const char* const kDeleteNotDone = "Error 104 - Record not updated - Aborting";
const char* const kToggleNotFound = "Error 105 - Record not found - Aborting";
const char* const kToggleNotRead = "Error 105 - Record not read - Aborting";
const char* const kToggleNotUpdated = "Error 106 - Record not updated - Aborting";
const char* const kTechnologyLookupFailed = "Error loading category 1 lookup";
const char* const kModuleLookupFailed = "Error loading category 2 lookup";

constexpr std::int64_t kNewRecordQuantity = 10000;
// Right of the layout, the buttons that offer what was typed, after a conflict.
constexpr int kTypedWidth = 200;
const char* const kTypedPrefix = "Yours: ";
// The active flag as its typed button shows it.
const char* const kActiveText = "active";
const char* const kInactiveText = "not active";

// The messages of an entry whose record cannot be had.
struct NotHad {
    const char* NotFound;
    const char* NotRead;
};

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The line that tells of a change by someone else, naming them where the store keeps who.
QString ChangedMeanwhileText(std::int64_t id) {
    QString text = QString::fromUtf8(kChangedMeanwhile);
    const std::string stamp = DataMan->ChangeStamp(id);
    if (!stamp.empty()) {
        text.chop(1);
        text += QStringLiteral(" (") + FromUtf8(stamp) + QStringLiteral(").");
    }
    return text;
}

// Why the last store call on the item `id` failed, for the line below a numbered message: the
// change of someone else (named where the store keeps who), or the store's own reason.
QString FailureReason(std::int64_t id) {
    if (DataMan->LastFailureIsConflict()) {
        return ChangedMeanwhileText(id);
    }
    return QString::fromStdString(DataMan->LastError());
}

// A message followed by the reason of the store call on the item `id` that failed, when it
// gave one; 0 for a call on no item.
QString WithReason(const char* message, std::int64_t id = 0) {
    const QString reason = FailureReason(id);
    return reason.isEmpty() ? QString::fromUtf8(message)
                            : QString::fromUtf8(message) + QLatin1Char('\n') + reason;
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

// The memo's lines joined by CR LF, as the record holds them. The raw text keeps what was typed
// (a no-break space stays one); both kinds of line break the memo knows, Enter's paragraph and
// Shift+Enter's line separator, become CR LF.
std::string MemoText(const QPlainTextEdit& memo) {
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return ToUtf8(text);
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

// Reads the record an entry acts on. Null, with the entry's result in `result`, for ID 0
// (Ignore: nothing selected) and for a record that is not there or cannot be read (the
// message, then Abort): "not found" only when the store read that no row has the ID.
std::unique_ptr<TOrmStock> RecordToActOn(DialogRunner& runner, QWidget* parent, std::int64_t id,
                                         const NotHad& messages, int& result) {
    if (id == 0) {
        result = mrIgnore;
        return nullptr;
    }
    auto stock = std::make_unique<TOrmStock>(DataMan->RetrieveRecord(id));
    if (stock->ID == 0) {
        runner.ShowMessage(parent, DataMan->LastError().empty()
                                       ? QString::fromUtf8(messages.NotFound)
                                       : WithReason(messages.NotRead));
        result = mrAbort;
        return nullptr;
    }
    return stock;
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

} // namespace

TStock_CRUD::TStock_CRUD(DialogRunner& runner, QWidget* parent, std::unique_ptr<TOrmStock> stock)
    : QDialog(parent), FRunner(runner), CurrentStock(std::move(stock)) {
    setObjectName(QStringLiteral("Stock_CRUD"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
    SetTabOrder();
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TStock_CRUD::BuildControls() {
    const QStringList captions = {QStringLiteral("Serial No"),
                                  QStringLiteral("Material No"),
                                  QStringLiteral("Technology"),
                                  QStringLiteral("Module"),
                                  QStringLiteral("DOP Description"),
                                  QStringLiteral("Quantity"),
                                  QStringLiteral("Notes")};
    // The labels keep the dialog's font; where it is too wide for the room the layout leaves,
    // the controls move right and the dialog grows by as much.
    const int shift = LabelShift(fontMetrics(), captions);
    setFixedSize(kClientWidth + shift, kClientHeight);

    lbledt_SerialNo = PlaceTextEdit(this, "lbledt_SerialNo", kSerialNoRect, shift);
    lbledt_MaterialNo = PlaceTextEdit(this, "lbledt_MaterialNo", kMaterialNoRect, shift);
    cbobx_Technology = PlaceLookupBox(this, "cbobx_Technology", kTechnologyRect, shift);
    cbobx_Module = PlaceLookupBox(this, "cbobx_Module", kModuleRect, shift);
    lbledt_DOPDescr = PlaceTextEdit(this, "lbledt_DOPDescr", kDOPDescrRect, shift);
    jfedt_Quantity = Place<QuantityEdit>(this, "jfedt_Quantity", kQuantityRect, shift);
    mmo_Notes = Place<QPlainTextEdit>(this, "mmo_Notes", kNotesRect, shift);
    mmo_Notes->setTabChangesFocus(true);

    QWidget* const labelled[] = {lbledt_SerialNo, lbledt_MaterialNo, cbobx_Technology, cbobx_Module,
                                 lbledt_DOPDescr, jfedt_Quantity,    mmo_Notes};
    for (qsizetype i = 0; i < captions.size(); ++i) {
        AddLabel(this, captions[i], labelled[i]);
    }

    lbl_QuantityHint = Place<QLabel>(this, "lbl_QuantityHint", kQuantityHintRect, shift);
    lbl_QuantityHint->hide();
    lbl_ChangeStamp = Place<QLabel>(this, "lbl_ChangeStamp", kChangeStampRect, shift);
    lbl_ChangeStamp->hide();
    connect(jfedt_Quantity, &QLineEdit::textChanged, this, &TStock_CRUD::ShowQuantityState);

    // The caption stands left of the box; the box itself ends where the declared area ends,
    // and a caption wider than the area grows to the left rather than being cut.
    chbx_IsActive = new QCheckBox(QStringLiteral("Active"), this);
    chbx_IsActive->setObjectName(QStringLiteral("chbx_IsActive"));
    chbx_IsActive->setLayoutDirection(Qt::RightToLeft);
    QRect activeRect = kIsActiveRect.translated(shift, 0);
    activeRect.setLeft(
        std::min(activeRect.left(), activeRect.right() + 1 - chbx_IsActive->sizeHint().width()));
    chbx_IsActive->setGeometry(activeRect);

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

    FDataControls = {lbledt_SerialNo, lbledt_MaterialNo, cbobx_Technology, cbobx_Module,
                     lbledt_DOPDescr, jfedt_Quantity,    mmo_Notes,        chbx_IsActive};
}

// Right of the layout, in a column the dialog grows by; made at the first conflict.
void TStock_CRUD::AddTypedButtons() {
    const int left = width();
    setFixedSize(left + kTypedWidth + kLabelGap, height());
    for (QWidget* control : FDataControls) {
        auto* typed = new QPushButton(this);
        typed->setObjectName(QStringLiteral("sbtn_Typed") +
                             control->objectName().section(QLatin1Char('_'), 1));
        typed->setGeometry(left, control->y(), kTypedWidth, kLabelHeight);
        // Looks like a link, beside its field, so it reads as the typed text to take back.
        typed->setFlat(true);
        typed->setStyleSheet(
            QStringLiteral("text-align: left; text-decoration: underline; color: palette(link);"));
        typed->setAutoDefault(false);
        FTypedButtons.push_back(typed);
    }
}

void TStock_CRUD::SetTabOrder() {
    QWidget* const order[] = {lbledt_SerialNo,  lbledt_MaterialNo, mmo_Notes,       chbx_IsActive,
                              cbobx_Technology, cbobx_Module,      lbledt_DOPDescr, jfedt_Quantity,
                              sbtn_Ok,          sbtn_Cancel};
    for (std::size_t i = 1; i < std::size(order); ++i) {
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
    const std::string stamp = DataMan->ChangeStamp(CurrentStock->ID);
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

// An empty column gives an empty list without a message; only a failed read is reported,
// which the store tells by its last error.
void TStock_CRUD::LoadLookups() {
    std::vector<std::string> values;
    if (!DataMan->LoadLookup(TOrmStock::kTableName, "Technology", &values) &&
        !DataMan->LastError().empty()) {
        FRunner.ShowMessage(parentWidget(), WithReason(kTechnologyLookupFailed));
    }
    FillLookupBox(cbobx_Technology, values);
    if (!DataMan->LoadLookup(TOrmStock::kTableName, "Module", &values) &&
        !DataMan->LastError().empty()) {
        FRunner.ShowMessage(parentWidget(), WithReason(kModuleLookupFailed));
    }
    FillLookupBox(cbobx_Module, values);
}

void TStock_CRUD::RecordToControls() {
    const TOrmStock& stock = *CurrentStock;
    if (stock.ID <= 0) {
        for (QLineEdit* edit : {lbledt_SerialNo, lbledt_MaterialNo, lbledt_DOPDescr}) {
            edit->clear();
        }
        cbobx_Technology->setEditText(QString());
        cbobx_Module->setEditText(QString());
        mmo_Notes->clear();
        chbx_IsActive->setChecked(true);
        jfedt_Quantity->SetQuantity(kNewRecordQuantity);
        return;
    }
    lbledt_SerialNo->setText(FromUtf8(stock.SerialNo()));
    lbledt_MaterialNo->setText(FromUtf8(stock.MaterialNo()));
    ShowLookupValue(cbobx_Technology, FromUtf8(stock.Technology()));
    ShowLookupValue(cbobx_Module, FromUtf8(stock.Module()));
    lbledt_DOPDescr->setText(FromUtf8(stock.DOPDescr()));
    mmo_Notes->setPlainText(FromUtf8(stock.Notes()));
    chbx_IsActive->setChecked(stock.IsActive);
    jfedt_Quantity->SetQuantity(stock.Quantity);
    // A text that is not valid UTF-8 shows with U+FFFD in place of its bytes, and notes show
    // their line ends as lines: only what the user changes is taken from the controls.
    FShown = ShownTexts{lbledt_SerialNo->text(),         lbledt_MaterialNo->text(),
                        cbobx_Technology->currentText(), cbobx_Module->currentText(),
                        lbledt_DOPDescr->text(),         MemoText(*mmo_Notes)};
    FOpenedTexts = DataTexts();
}

QStringList TStock_CRUD::DataTexts() const {
    QStringList texts;
    for (const QWidget* control : FDataControls) {
        texts << DataText(control);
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
    if (FTypedButtons.empty()) {
        AddTypedButtons();
    }
    for (std::size_t i = 0; i < FDataControls.size(); ++i) {
        QPushButton* button = FTypedButtons[i];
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
            SetDataText(FDataControls[i], text);
            FTypedButtons[i]->hide();
        });
    }
}

// A new record takes every control; a stored one only the texts the user changed, so the
// others are written back byte for byte as they were read.
void TStock_CRUD::ControlsToRecord() {
    TOrmStock& stock = *CurrentStock;
    const auto changed = [this](const QString& now, QString ShownTexts::*shown) {
        return !FShown || now != (*FShown).*shown;
    };
    if (const QString text = lbledt_SerialNo->text(); changed(text, &ShownTexts::SerialNo)) {
        stock.SetSerialNo(ToUtf8(text));
    }
    if (const QString text = lbledt_MaterialNo->text(); changed(text, &ShownTexts::MaterialNo)) {
        stock.SetMaterialNo(ToUtf8(text));
    }
    if (const QString text = cbobx_Technology->currentText();
        changed(text, &ShownTexts::Technology)) {
        stock.SetTechnology(ToUtf8(text));
    }
    if (const QString text = cbobx_Module->currentText(); changed(text, &ShownTexts::Module)) {
        stock.SetModule(ToUtf8(text));
    }
    if (const QString text = lbledt_DOPDescr->text(); changed(text, &ShownTexts::DOPDescr)) {
        stock.SetDOPDescr(ToUtf8(text));
    }
    if (const std::string notes = MemoText(*mmo_Notes); !FShown || notes != FShown->Notes) {
        stock.SetNotes(notes);
    }
    stock.IsActive = chbx_IsActive->isChecked();
    stock.Quantity = jfedt_Quantity->Quantity();
}

void TStock_CRUD::DisableDataControls() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             lbledt_SerialNo, lbledt_MaterialNo, lbledt_DOPDescr, cbobx_Technology, cbobx_Module,
             chbx_IsActive, mmo_Notes}) {
        control->setEnabled(false);
    }
    FStoresQuantity = false;
    ShowQuantityState();
}

int TStock_CRUD::Add(DialogRunner& runner, QWidget* parent, const std::string& serialNo) {
    TStock_CRUD dialog(runner, parent, std::make_unique<TOrmStock>());
    dialog.SetCaptions(QStringLiteral("New Stock"), QStringLiteral("Add"));
    dialog.LoadLookups();
    dialog.RecordToControls();
    dialog.lbledt_SerialNo->setText(QString::fromStdString(serialNo));
    dialog.lbledt_SerialNo->setFocus();
    int result = runner.RunModal(dialog);
    // A refused record is not lost: the dialog opens again with what was typed.
    while (result == mrOk) {
        dialog.ControlsToRecord();
        if (DataMan->AddRecord(*dialog.CurrentStock) != 0) {
            break;
        }
        runner.ShowMessage(parent, WithReason(kRecordNotAdded));
        result = runner.RunModal(dialog);
    }
    return result;
}

int TStock_CRUD::Edit(DialogRunner& runner, QWidget* parent, std::int64_t id,
                      const std::function<void()>& listChanged) {
    const NotHad notHad{kEditNotFound, kEditNotRead};
    int found = mrNone;
    auto stock = RecordToActOn(runner, parent, id, notHad, found);
    if (!stock) {
        return found;
    }
    // The record as it was read: the update writes only when the store still holds it, so an
    // edit never overwrites what another copy of the program stored in the meantime.
    TOrmStock asRead = *stock;
    TStock_CRUD dialog(runner, parent, std::move(stock));
    dialog.SetCaptions(QStringLiteral("Edit Stock"), QStringLiteral("Update"));
    dialog.LoadLookups();
    dialog.RecordToControls();
    dialog.ShowChangeStamp();
    dialog.lbledt_SerialNo->setFocus();
    int result = runner.RunModal(dialog);
    while (result == mrOk) {
        dialog.ControlsToRecord();
        if (DataMan->UpdateRecordAsRead(asRead, *dialog.CurrentStock)) {
            break;
        }
        runner.ShowMessage(parent, WithReason(kEditNotUpdated, id));
        // The dialog opens again unless the item is gone: on what is stored now after someone
        // else's change, else with what was typed, also when the store cannot be read.
        if (DataMan->LastFailureIsConflict()) {
            if (listChanged) {
                listChanged();
            }
            auto stored = RecordToActOn(runner, parent, id, notHad, found);
            if (!stored) {
                return found;
            }
            asRead = *stored;
            dialog.ShowStoredBesideTyped(asRead);
        } else if (DataMan->RetrieveRecord(id).ID == 0 && DataMan->LastError().empty()) {
            return mrAbort;
        }
        result = runner.RunModal(dialog);
    }
    return result;
}

int TStock_CRUD::Delete(DialogRunner& runner, QWidget* parent, std::int64_t id) {
    int found = mrNone;
    auto stock = RecordToActOn(runner, parent, id, {kDeleteNotFound, kDeleteNotRead}, found);
    if (!stock) {
        return found;
    }
    // What the dialog shows is what is deleted: a record changed meanwhile stays.
    const TOrmStock asRead = *stock;
    TStock_CRUD dialog(runner, parent, std::move(stock));
    dialog.SetCaptions(QStringLiteral("Delete Stock"), QStringLiteral("Delete"));
    dialog.DisableDataControls();
    dialog.RecordToControls();
    int result = runner.RunModal(dialog);
    if (result == mrOk && !DataMan->DeleteRecordAsRead(asRead)) {
        runner.ShowMessage(parent, WithReason(kDeleteNotDone, id));
        result = mrAbort;
    }
    return result;
}

int TStock_CRUD::ToggleActive(DialogRunner& runner, QWidget* parent, std::int64_t id,
                              const TOrmStock* shown) {
    int found = mrNone;
    const auto stock = RecordToActOn(runner, parent, id, {kToggleNotFound, kToggleNotRead}, found);
    if (!stock) {
        return found;
    }
    // The flag switches only on the record as the list showed it, else as it was just read.
    const TOrmStock asRead = shown != nullptr && shown->ID == id ? *shown : *stock;
    TOrmStock toggled = asRead;
    toggled.IsActive = !toggled.IsActive;
    if (!DataMan->UpdateRecordAsRead(asRead, toggled)) {
        runner.ShowMessage(parent, WithReason(kToggleNotUpdated, id));
        return mrAbort;
    }
    return mrOk;
}

TStock_CRUD::~TStock_CRUD() {
    FormDestroy();
}

void TStock_CRUD::FormDestroy() {
    CurrentStock.reset();
}
