/*
 * Builds a fixed-size label options form in code, reads the choices back from its controls and
 * turns stock records into label pages. Construction creates the controls first and then fills the
 * font lists. Ok checks the typed numbers, loads the records, lays out one page per record into
 * the caller's report and opens the preview, and the outcome becomes the dialog's result code. The
 * report belongs to the caller, so its pages outlive the dialog, while the loaded records are
 * freed with it.
 */
#include "labels/barcode_options_dialog.h"

#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "labels/label_font.h"
#include "labels/label_limits.h"
#include "labels/numeric_edits.h"
#include "labels/print_list.h"
#include "labels/report_preview.h"
#include "labels/text_measure.h"
#include "store/uData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <utility>

namespace {

constexpr int kClientWidth = 365;
constexpr int kClientHeight = 382;
// Control tops inside a group box count from below its title.
constexpr int kGroupTitleHeight = 18;
// Measured from the group box's left edge. Captions to the left of a control have to fit into
// these 100 pixels; the font captions end 6 pixels short of it.
constexpr int kControlLeft = 100;
constexpr int kRowHeight = 24;
constexpr int kFontBoxWidth = 168;
constexpr int kNumberWidth = 80;
constexpr int kDefaultFontSize = 11;
constexpr double kDefaultWideBarRatio = 3.0;

QGroupBox* AddGroup(const QString& title, const QRect& geometry, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setGeometry(geometry);
    return group;
}

// The box is editable, so a family that is not in the list can be typed, and NoInsert keeps such a
// name from being added to the list when Enter is pressed.
QComboBox* AddFontBox(const char* name, const char* labelName, int top, QGroupBox* group) {
    auto* box = new QComboBox(group);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(kControlLeft, kGroupTitleHeight + top, kFontBoxWidth, kRowHeight);
    auto* label = new QLabel(QStringLiteral("Font"), group);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(box);
    label->setGeometry(0, box->y(), kControlLeft - 6, kRowHeight);
    return box;
}

// A check box with its caption on the left, its box lined up with the other controls.
QCheckBox* AddBoldBox(const char* name, int top, QGroupBox* group) {
    auto* box = new QCheckBox(QStringLiteral("Bold"), group);
    box->setObjectName(QLatin1String(name));
    // Right-to-left layout puts the indicator at the right end of the widget, after its caption.
    box->setLayoutDirection(Qt::RightToLeft);
    const int width = box->sizeHint().width();
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    // Places the widget so that its indicator, not its caption, starts at kControlLeft. With a 16
    // pixel indicator and a width of 50 the left edge is 100 + 16 - 50 = 66, the right edge 116,
    // and the indicator covers 100 to 116.
    box->setGeometry(kControlLeft + indicator - width, kGroupTitleHeight + top, width, kRowHeight);
    return box;
}

QPushButton* AddButton(const char* name, const QString& caption, const QRect& geometry,
                       QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Tab reaches it, so the dialog can be finished from the keyboard; a click takes no
    // focus, so an edit being typed in keeps it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(geometry);
    return button;
}

} // namespace

// The data manager, report and runner are held by reference and must outlive the dialog; the IDs
// are its own copy. BuildControls has to run before FormCreate, which fills the combo boxes it
// creates.
BarcodeOptionsDialog::BarcodeOptionsDialog(LabelTape tape, TDataMan& dataMan,
                                           std::vector<std::int64_t> ids, LabelReport& report,
                                           DialogRunner& runner, QWidget* parent)
    : QDialog(parent), FTape(tape), FDataMan(dataMan), FReport(report), FRunner(runner),
      IDList(std::move(ids)) {
    setWindowTitle(QString::fromUtf8(TapeInfo(tape).DialogTitle));
    BuildControls();
    FormCreate();
}

int BarcodeOptionsDialog::Execute(LabelTape tape, TDataMan& dataMan,
                                  const std::vector<std::int64_t>& ids, LabelReport& report,
                                  DialogRunner& runner, QWidget* parent) {
    BarcodeOptionsDialog dialog(tape, dataMan, ids, report, runner, parent);
    return dialog.RunModal();
}

int BarcodeOptionsDialog::RunModal() {
    return FRunner.RunModal(*this);
}

BarcodeOptionsDialog::~BarcodeOptionsDialog() {
    FormDestroy();
}

// Each control is owned by its Qt parent, so the member pointers are never deleted here. Creation
// order is also Qt's default tab order, so moving these blocks changes where Tab goes next.
void BarcodeOptionsDialog::BuildControls() {
    setFixedSize(kClientWidth, kClientHeight);
    setSizeGripEnabled(false);

    QGroupBox* text = AddGroup(QStringLiteral("  Text Fields  "), {38, 20, 290, 132}, this);
    text->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox1 = AddFontBox("ComboBox1", "Label1", 10, text);
    JLabeledIntegerEdit1 = new TJLabeledIntegerEdit(FRunner, QStringLiteral("Font Size"), text);
    JLabeledIntegerEdit1->setObjectName(QStringLiteral("JLabeledIntegerEdit1"));
    JLabeledIntegerEdit1->setGeometry(kControlLeft, kGroupTitleHeight + 47, kNumberWidth,
                                      kRowHeight);
    JLabeledIntegerEdit1->SetRange(kSmallestTextFontSize, kLargestTextFontSize);
    JLabeledIntegerEdit1->SetValue(kDefaultFontSize);
    CheckBox1 = AddBoldBox("CheckBox1", 80, text);

    QGroupBox* barcode = AddGroup(QStringLiteral("  BarCode  "), {38, 168, 290, 150}, this);
    barcode->setObjectName(QStringLiteral("GroupBox2"));
    ComboBox2 = AddFontBox("ComboBox2", "Label2", 10, barcode);
    CheckBox2 = AddBoldBox("CheckBox2", 42, barcode);
    JLabeledFloatEdit1 = new TJLabeledFloatEdit(FRunner, QStringLiteral("Wide Bar Ratio"), barcode);
    JLabeledFloatEdit1->setObjectName(QStringLiteral("JLabeledFloatEdit1"));
    JLabeledFloatEdit1->setGeometry(kControlLeft, kGroupTitleHeight + 71, kNumberWidth, kRowHeight);
    JLabeledFloatEdit1->SetValue(kDefaultWideBarRatio);
    // Off by default: the labels stay as they are unless a scanner asks for the check.
    CheckBox3 = new QCheckBox(QStringLiteral("Check character (mod 43)"), barcode);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // The lowest row of the group: it ends at 18 + 100 + 24 = 142, within the group's height of
    // 150. Another row needs a taller group, and the buttons start just 10 pixels below it.
    CheckBox3->setGeometry(kControlLeft, kGroupTitleHeight + 100, kFontBoxWidth, kRowHeight);

    sbtn_Ok = AddButton("sbtn_Ok", QStringLiteral("Ok"), {58, 328, 103, 28}, this);
    sbtn_Cancel = AddButton("sbtn_Cancel", QStringLiteral("Cancel"), {203, 328, 103, 28}, this);
    // Enter presses Ok wherever the focus is, Cancel's own button excepted; Escape cancels.
    sbtn_Ok->setDefault(true);
    connect(sbtn_Ok, &QPushButton::clicked, this, &BarcodeOptionsDialog::sbtn_OkClick);
    connect(sbtn_Cancel, &QPushButton::clicked, this, &BarcodeOptionsDialog::sbtn_CancelClick);
}

void BarcodeOptionsDialog::FormCreate() {
    const QStringList families = LabelFontFamilies();
    const QString family = DefaultLabelFontFamily();
    for (QComboBox* box : {ComboBox1, ComboBox2}) {
        box->addItems(families);
        // addItems has already made the first family current, so the index is set explicitly. A
        // family missing from the list gives -1, which selects no entry.
        box->setCurrentIndex(box->findText(family));
        // A substitute the font list does not name is still shown by its name.
        box->setCurrentText(family);
    }
}

void BarcodeOptionsDialog::FormDestroy() {
    PrintList.reset();
}

// Font names are taken from the edit text, not the list index, so typed families count too. A
// cleared box gives an empty name, for which DeviceFont uses the program's own font.
LabelOptions BarcodeOptionsDialog::Options() const {
    LabelOptions options;
    options.TextFontName = ComboBox1->currentText();
    options.TextFontSize = JLabeledIntegerEdit1->Value();
    options.TextBold = CheckBox1->isChecked();
    options.BarcodeFontName = ComboBox2->currentText();
    options.BarcodeBold = CheckBox2->isChecked();
    options.WideBarRatio = JLabeledFloatEdit1->Value();
    options.CheckCharacter = CheckBox3->isChecked();
    return options;
}

int BarcodeOptionsDialog::LoadPrintList() {
    // Frees the previous records before the next read, so two lists are never held at once.
    PrintList.reset();
    PrintList = RetrievePrintList(FDataMan, IDList);
    return PrintList ? static_cast<int>(PrintList->size()) : -1;
}

bool BarcodeOptionsDialog::PrintLabels() {
    // Cleared before anything can fail, so a false result leaves the caller with an empty report
    // rather than pages from an earlier run.
    FReport.Clear();
    // Treats no list (-1) and an empty list (0) alike.
    if (LoadPrintList() < 1) {
        return false;
    }
    const FontMetricsMeasurer measurer;
    const LabelOptions options = Options();
    QStringList leftOut;
    for (std::size_t index = 0; index < PrintList->size(); ++index) {
        LabelPage page = StockPdfLabelPage(FTape, (*PrintList)[index], options, measurer);
        // The index counts records, not pages added. If the second of three records is too long,
        // it is checked with index 1 and the report receives the pages of records 0 and 2.
        if (const auto tooLong = LabelTooLong(page, static_cast<int>(index), kLongestPdfPageMm)) {
            leftOut << *tooLong;
        } else {
            FReport.AddPage() = std::move(page);
        }
    }
    if (!leftOut.isEmpty()) {
        FRunner.ShowMessage(this, QStringLiteral("These labels are longer than a PDF page can "
                                                 "be (200 inches) and are left out:\n") +
                                      leftOut.join(QLatin1Char('\n')));
    }
    // Reached with no pages when each record's label was too long; the user then sees the list of
    // left-out labels followed by the message from sbtn_OkClick.
    if (FReport.PageCount() == 0) {
        return false;
    }
    ShowReport(FReport, FRunner, this);
    return true;
}

// PrintLabels reads the records itself, so they are read once; finding none is the one way it
// fails.
void BarcodeOptionsDialog::sbtn_OkClick() {
    // A number that is not valid stops Ok as it stops leaving its field.
    if (!JLabeledIntegerEdit1->CheckTyped() || !JLabeledFloatEdit1->CheckTyped()) {
        // The dialog stays open for a correction. The font size is checked first, and the ratio is
        // not looked at until the size passes.
        return;
    }
    if (!PrintLabels()) {
        FRunner.ShowMessage(this, QStringLiteral("Nothing to print"));
        done(mrAbort);
        // Without this return, the mrOk below would replace the abort result.
        return;
    }
    done(mrOk);
}

void BarcodeOptionsDialog::sbtn_CancelClick() {
    done(mrCancel);
}

// QDialog's own version would end with its Rejected code; this one gives the same result as the
// Cancel button.
void BarcodeOptionsDialog::reject() {
    done(mrCancel);
}
