/*
 * Runs a stock-taking count in a window beside the main one. Open reads the stock records, offers
 * to resume a count left in the log file and builds the window. Scans from the detector and from
 * the typed field meet in AddScan, which writes to the log, then to FCount, then redraws through
 * ShowCount; a change of the limit goes the same way. Finishing exports the lists, then removes
 * the log and resets FLog, and from then on a null FLog marks the count as finished.
 */
#include "mainwindow/stock_taking_window.h"

#include "common/layer_error.h"
#include "csv/counted_export.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "mainwindow/csv_decimal_separator.h"
#include "mainwindow/error_handler.h"
#include "mainwindow/scan_detector.h"
#include "store/uData.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 600;
constexpr int kGapBeside = 8;

// Right of the main window where the screen has room, else left of it, else at the screen's
// right edge over the main window's last columns.
QPoint PlaceBeside(const QWidget& beside, const QSize& size) {
    const QRect main = beside.frameGeometry();
    const QScreen* screen = beside.screen();
    if (screen == nullptr) {
        return main.topRight() + QPoint(kGapBeside, 0);
    }
    const QRect room = screen->availableGeometry();
    if (main.right() + kGapBeside + size.width() <= room.right()) {
        return {main.right() + kGapBeside, main.top()};
    }
    // With a screen from 0 to 1919 and a main window from 600 to 1500, the right side would need
    // 1500 + 8 + 480 = 1988, so the window goes left, at 600 - 8 - 480 = 112.
    if (main.left() - kGapBeside - size.width() >= room.left()) {
        return {main.left() - kGapBeside - size.width(), main.top()};
    }
    return {room.right() - size.width(), main.top()};
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// How the count goes on when a running count was left: resumed, started anew or not at all.
int AskResume(DialogRunner& runner, QWidget* parent, std::size_t scans) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ResumeCount"));
    dialog.setWindowTitle(QStringLiteral("Stock-Taking"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(
        QStringLiteral("A count of %1 scans was not finished. Resume it?").arg(scans), &dialog));
    auto* buttons = new QDialogButtonBox(&dialog);
    const auto add = [&](const char* caption, const char* name, int result) {
        // Buttons of the action role do not make the box emit accepted or rejected, so each click
        // has to end the dialog through done with its own result.
        QPushButton* button =
            buttons->addButton(QString::fromLatin1(caption), QDialogButtonBox::ActionRole);
        button->setObjectName(QLatin1String(name));
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog, result] { dialog.done(result); });
        return button;
    };
    add("Resume", "btn_Resume", mrOk)->setDefault(true);
    add("Start Anew", "btn_StartAnew", mrIgnore);
    add("Cancel", "btn_Cancel", mrCancel);
    layout->addWidget(buttons);
    return runner.RunModal(dialog);
}

// Counts and IDs are short, numbers and descriptions longer.
int ListColumnWidth(const QString& caption) {
    constexpr int kNarrow = 50;
    constexpr int kWide = 110;
    return caption == QStringLiteral("Count") || caption == QStringLiteral("ID") ? kNarrow : kWide;
}

QTreeWidget* MakeList(QWidget* parent, const char* name, const QStringList& captions) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(captions);
    // The list takes no keyboard focus, by click or by Tab, so looking through it leaves the focus
    // in the scan field.
    list->setFocusPolicy(Qt::NoFocus);
    list->header()->setStretchLastSection(true);
    for (int column = 0; column < captions.size(); ++column) {
        list->header()->resizeSection(column, ListColumnWidth(captions[column]));
    }
    return list;
}

QStringList ItemTexts(const TOrmStock& record) {
    return {QString::number(record.ID), Utf8(record.SerialNo()), Utf8(record.MaterialNo()),
            Utf8(record.LocalDescr())};
}

} // namespace

// Gives null when the records cannot be read or the user chooses neither to resume nor to start
// anew. The caller has to show the window, which deletes itself on closing, so a kept pointer must
// not be used after that.
StockTakingWindow* StockTakingWindow::Open(DialogRunner& runner, TDataMan& store,
                                           const QString& filterText, QWidget* beside) {
    // The count works on the records read here: the window takes them over and is given no store,
    // so later changes in the store do not reach a running count.
    auto records = store.RetrieveRecords();
    if (!records) {
        runner.ShowMessage(beside, QStringLiteral("The stock list cannot be read: %1")
                                       .arg(QString::fromStdString(store.LastError())));
        return nullptr;
    }
    const auto entries = StockCountLog::Read(StockCountLog::kFileName);
    bool resume = false;
    if (!entries.empty()) {
        // Limit entries are left out of the number: a log of 12 scans and 2 limit changes asks
        // about 12.
        const auto scans = static_cast<std::size_t>(
            std::count_if(entries.begin(), entries.end(), [](const StockCountLog::Entry& entry) {
                return entry.What == StockCountLog::Entry::Scan;
            }));
        const int answer = AskResume(runner, beside, scans);
        // Any other answer returns before a StockCountLog is made for the file, so the unfinished
        // count can still be resumed later.
        if (answer != mrOk && answer != mrIgnore) {
            return nullptr;
        }
        resume = answer == mrOk;
    }
    auto log = std::make_unique<StockCountLog>(StockCountLog::kFileName, !resume);
    auto* window =
        new StockTakingWindow(runner, std::move(*records), std::move(log), filterText, beside);
    if (resume) {
        window->Replay(entries);
    }
    window->ShowCount();
    return window;
}

StockTakingWindow::StockTakingWindow(DialogRunner& runner, TOrmStockList records,
                                     std::unique_ptr<StockCountLog> log, const QString& filterText,
                                     QWidget* beside)
    : QWidget(beside, Qt::Window), FRunner(runner), FCount(std::move(records)),
      FLog(std::move(log)), FLimitText(filterText) {
    setObjectName(QStringLiteral("StockTaking"));
    setWindowTitle(QStringLiteral("Stock-Taking"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildControls();
    // PlaceBeside works from the window's size, so the resizing has to come first.
    resize(kWindowWidth, kWindowHeight);
    if (beside != nullptr) {
        move(PlaceBeside(*beside, size()));
    }
    auto* detector = new ScanDetector(*this, edt_Scan);
    connect(detector, &ScanDetector::Scanned, this, [this](const QString& scanned) {
        RunGuarded(FRunner, this, [this, &scanned] { AddScan(scanned); });
    });
}

void StockTakingWindow::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    edt_Scan = new QLineEdit(this);
    edt_Scan->setObjectName(QStringLiteral("edt_Scan"));
    edt_Scan->setPlaceholderText(QStringLiteral("Scan, or type a serial number and press Enter"));
    layout->addWidget(edt_Scan);
    chbx_Limit = new QCheckBox(this);
    chbx_Limit->setObjectName(QStringLiteral("chbx_Limit"));
    layout->addWidget(chbx_Limit);
    lbl_Summary = new QLabel(this);
    lbl_Summary->setObjectName(QStringLiteral("lbl_Summary"));
    layout->addWidget(lbl_Summary);
    lbl_LastScan = new QLabel(this);
    lbl_LastScan->setObjectName(QStringLiteral("lbl_LastScan"));
    layout->addWidget(lbl_LastScan);

    tab_Lists = new QTabWidget(this);
    tab_Lists->setObjectName(QStringLiteral("tab_Lists"));
    tab_Lists->setFocusPolicy(Qt::NoFocus);
    const QStringList item = {QStringLiteral("ID"), QStringLiteral("Serial No."),
                              QStringLiteral("Material No."), QStringLiteral("Local Description")};
    tv_Found = MakeList(tab_Lists, "tv_Found", QStringList{QStringLiteral("Count")} + item);
    tv_NotScanned = MakeList(tab_Lists, "tv_NotScanned", item);
    tv_Unknown =
        MakeList(tab_Lists, "tv_Unknown", {QStringLiteral("Count"), QStringLiteral("Scanned")});
    // ShowCount sets the captions by tab index, so this order of found, not scanned and unknown
    // must match the indexes 0, 1 and 2 there.
    tab_Lists->addTab(tv_Found, QString());
    tab_Lists->addTab(tv_NotScanned, QString());
    tab_Lists->addTab(tv_Unknown, QString());
    layout->addWidget(tab_Lists, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_Finish = new QPushButton(QStringLiteral("Finish..."), this);
    btn_Finish->setObjectName(QStringLiteral("btn_Finish"));
    btn_Finish->setAutoDefault(false);
    btn_Close = new QPushButton(QStringLiteral("Close"), this);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    btn_Close->setAutoDefault(false);
    buttons->addWidget(btn_Finish);
    buttons->addWidget(btn_Close);
    layout->addLayout(buttons);

    connect(edt_Scan, &QLineEdit::returnPressed, this,
            [this] { RunGuarded(FRunner, this, [this] { edt_ScanReturnPressed(); }); });
    connect(chbx_Limit, &QCheckBox::toggled, this, [this](bool limited) {
        RunGuarded(FRunner, this, [this, limited] { chbx_LimitToggled(limited); });
    });
    connect(btn_Finish, &QPushButton::clicked, this,
            [this] { RunGuarded(FRunner, this, [this] { btn_FinishClick(); }); });
    // Closing does not remove the log, as finishing does, so a count closed midway is offered
    // again by the next Open.
    connect(btn_Close, &QPushButton::clicked, this, &QWidget::close);
    edt_Scan->setFocus();
}

// The entries as they were written: the limit as it was at each scan.
void StockTakingWindow::Replay(const std::vector<StockCountLog::Entry>& entries) {
    for (const StockCountLog::Entry& entry : entries) {
        if (entry.What == StockCountLog::Entry::Limit) {
            FCount.LimitTo(entry.Text);
        } else {
            FCount.Add(entry.Text);
        }
    }
    // A limit still in force at the end of the log replaces the filter text the window was opened
    // with: a log ending with "abc" shows "abc" even if the filter is now "xyz". With no such
    // limit the current filter text stays on offer.
    if (!FCount.Limit().empty()) {
        FLimitText = QString::fromStdString(FCount.Limit());
    }
    // Without the blocker, checking the box would run chbx_LimitToggled, which would log the limit
    // once more.
    const QSignalBlocker quiet(chbx_Limit);
    chbx_Limit->setChecked(!FCount.Limit().empty());
}

void StockTakingWindow::AddScan(const QString& scanned) {
    // FLog is null once the count is finished. The detector can still report scans then, although
    // the field is disabled, and they are dropped here.
    if (scanned.isEmpty() || FLog == nullptr) {
        return;
    }
    const std::string text = scanned.toStdString();
    // Logged before it is counted: if writing throws, FCount and the lists stay as they were, so
    // no scan is shown as counted that the log did not take.
    FLog->Add({StockCountLog::Entry::Scan, text});
    // One text can belong to several records, so the result is a list: empty for an unknown text,
    // while for more than one record the message gives just their number.
    const std::vector<const TOrmStock*> items = FCount.Add(text);
    if (items.empty()) {
        lbl_LastScan->setText(QStringLiteral("%1: unknown").arg(scanned));
    } else if (items.size() == 1) {
        const TOrmStock& record = *items.front();
        const int count = FCount.CountOf(record);
        QString said = QStringLiteral("%1: ID %2, %3")
                           .arg(scanned)
                           .arg(record.ID)
                           .arg(Utf8(record.LocalDescr()));
        if (count > 1) {
            said += QStringLiteral(", counted %1 times").arg(count);
        }
        if (!FCount.IsExpected(record)) {
            said += QStringLiteral(", not among the items counted");
        }
        lbl_LastScan->setText(said);
    } else {
        lbl_LastScan->setText(QStringLiteral("%1: %2 items").arg(scanned).arg(items.size()));
    }
    ShowCount();
}

void StockTakingWindow::edt_ScanReturnPressed() {
    const QString text = edt_Scan->text();
    // Cleared before the scan is processed, so the next one starts in an empty field even when
    // AddScan throws.
    edt_Scan->clear();
    AddScan(text);
}

void StockTakingWindow::chbx_LimitToggled(bool limited) {
    const std::string limit = limited ? FLimitText.toStdString() : std::string();
    // A limit the running count does not hold is not taken: the box goes back.
    try {
        // The log goes first, so when it throws, FCount still has the old limit and only the box
        // must be put back. An empty text stands for no limit.
        FLog->Add({StockCountLog::Entry::Limit, limit});
    } catch (const LayerError&) {
        // Putting the box back must not run this slot again, or the opposite change would be
        // logged too.
        const QSignalBlocker quiet(chbx_Limit);
        chbx_Limit->setChecked(!limited);
        throw;
    }
    FCount.LimitTo(limit);
    ShowCount();
}

// Rebuilds the whole display from FCount, FLimitText and FLog, so a change to one of them shows
// only after a call to this method.
void StockTakingWindow::ShowCount() {
    chbx_Limit->setText(
        FLimitText.isEmpty()
            ? QStringLiteral("Only the items the filter shows (none was typed)")
            : QStringLiteral("Only the items the filter \"%1\" shows").arg(FLimitText));
    // The box can be used only while there is a log to take the change; chbx_LimitToggled relies
    // on this, as it writes to FLog without a test of its own.
    chbx_Limit->setEnabled(FLog != nullptr && !FLimitText.isEmpty());

    const std::vector<const TOrmStock*> notScanned = FCount.NotScanned();
    const int foundExpected = FCount.FoundExpectedCount();
    // An expected item is either found or still missing: 7 found and 3 not scanned give "Found 7
    // of 10".
    const int expected = foundExpected + static_cast<int>(notScanned.size());
    lbl_Summary->setText(QStringLiteral("Found %1 of %2 · Not yet scanned %3 · Unknown %4 · "
                                        "%5 scans")
                             .arg(foundExpected)
                             .arg(expected)
                             .arg(notScanned.size())
                             .arg(FCount.Unknowns().size())
                             .arg(FCount.ScanCount()));

    tv_Found->clear();
    for (const StockCount::Counted& counted : FCount.Found()) {
        auto* row = new QTreeWidgetItem(tv_Found, QStringList{QString::number(counted.Count)} +
                                                      ItemTexts(*counted.Record));
        // A second scan of the same item stands out: it may be a double count.
        if (counted.Count > 1) {
            QFont bold = row->font(0);
            bold.setBold(true);
            for (int column = 0; column < row->columnCount(); ++column) {
                row->setFont(column, bold);
            }
        }
    }
    tv_NotScanned->clear();
    for (const TOrmStock* record : notScanned) {
        new QTreeWidgetItem(tv_NotScanned, ItemTexts(*record));
    }
    tv_Unknown->clear();
    for (const StockCount::Unknown& unknown : FCount.Unknowns()) {
        new QTreeWidgetItem(tv_Unknown, {QString::number(unknown.Count), Utf8(unknown.Text)});
    }
    // This counts the rows of the list, while the summary counts the expected items found, so the
    // two numbers can differ.
    tab_Lists->setTabText(0, QStringLiteral("Found (%1)").arg(FCount.Found().size()));
    tab_Lists->setTabText(1, QStringLiteral("Not yet scanned (%1)").arg(notScanned.size()));
    tab_Lists->setTabText(2, QStringLiteral("Unknown (%1)").arg(FCount.Unknowns().size()));
}

void StockTakingWindow::btn_FinishClick() {
    tab_Lists->setCurrentWidget(tv_NotScanned);
    const QString fileName = FRunner.ChooseSaveFileName(this, FileKind::Csv);
    if (fileName.isEmpty() || !ExportLists(fileName)) {
        return;
    }
    // The log goes only after the three files are written; an error in the export leaves it in
    // place, and the count can go on.
    FLog->Remove();
    FLog.reset();
    edt_Scan->setEnabled(false);
    btn_Finish->setEnabled(false);
    // Called after FLog is reset, so that the limit box is disabled as well.
    ShowCount();
    setWindowTitle(QStringLiteral("Stock-Taking (finished)"));
}

// The lists go to three files named after the one chosen: "count.csv" gives "count - found.csv",
// "count - not scanned.csv" and "count - unknown.csv". All three are written or none.
bool StockTakingWindow::ExportLists(const QString& fileName) {
    QString base = fileName;
    // Upper or lower case does not matter: "Count.CSV" becomes "Count". A name without the
    // extension, such as "count.v2", is kept whole and gives "count.v2 - found.csv".
    if (base.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    std::vector<CountedRow> found;
    for (const StockCount::Counted& counted : FCount.Found()) {
        found.push_back({counted.Record, {}, counted.Count});
    }
    std::vector<CountedRow> notScanned;
    for (const TOrmStock* record : FCount.NotScanned()) {
        notScanned.push_back({record, {}, 0});
    }
    std::vector<CountedRow> unknown;
    for (const StockCount::Unknown& scan : FCount.Unknowns()) {
        // An unknown scan has no record, so its row carries a null pointer and the scanned text;
        // the rows of the other two lists leave the text empty.
        unknown.push_back({nullptr, scan.Text, scan.Count});
    }
    const std::pair<QString, const std::vector<CountedRow>*> lists[] = {
        {base + QStringLiteral(" - found.csv"), &found},
        {base + QStringLiteral(" - not scanned.csv"), &notScanned},
        {base + QStringLiteral(" - unknown.csv"), &unknown},
    };
    // All three names are checked before the first file is written, so a clash on the last one
    // leaves nothing half done.
    for (const auto& [path, rows] : lists) {
        if (QFileInfo::exists(path)) {
            FRunner.ShowMessage(this, QStringLiteral("\"%1\" already exists").arg(path));
            return false;
        }
    }
    const char separator = CsvDecimalSeparator(locale());
    std::vector<std::string> written;
    try {
        for (const auto& [path, rows] : lists) {
            ExportCountedCsv(*rows, separator, path.toStdString());
            written.push_back(path.toStdString());
        }
    } catch (const LayerError&) {
        // If the third export throws, the first two files are removed again. The error code keeps
        // a failed removal from throwing in place of the export's own error, which is passed on.
        for (const std::string& path : written) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        throw;
    }
    FRunner.ShowMessage(this, QStringLiteral("The count is written to \"%1\", \"%2\" and \"%3\".")
                                  .arg(lists[0].first, lists[1].first, lists[2].first));
    return true;
}
