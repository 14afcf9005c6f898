#include "mainwindow/ustock_main.h"

#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/modal_result.h"
#include "editing/toggle_active.h"
#include "editing/ustock_crud.h"
#include "labels/barcode_options_dialog.h"
#include "labels/label_tape.h"
#include "list/column_order.h"
#include "list/selection_sync.h"
#include "list/stock_columns.h"
#include "list/stock_list_loader.h"
#include "list/stock_list_model.h"
#include "mainwindow/action_icons.h"
#include "mainwindow/command_report.h"
#include "mainwindow/csv_decimal_separator.h"
#include "mainwindow/design_names.h"
#include "mainwindow/error_handler.h"
#include "mainwindow/header_click.h"
#include "mainwindow/help_menu.h"
#include "mainwindow/live_updates.h"
#include "mainwindow/menu_access_keys.h"
#include "mainwindow/server_outage.h"
#include "mainwindow/sort_marks.h"
#include "mainwindow/stock_grid.h"
#include "mainwindow/wait_cursor.h"
#include "store/store_location.h"
#include "store/uData.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr int kClientWidth = 1175;
constexpr int kClientHeight = 643;
constexpr int kToolButtonSize = 40;
constexpr int kToolBarImageSize = 32;
constexpr int kSmallImageSize = 16;
constexpr int kFindPanelHeight = 50;
constexpr int kStatusBarHeight = 23;

const QRect kFindCloseRect(38, 13, 23, 22);
const QRect kFilterRect(70, 13, 226, 22);
const QRect kClearRect(304, 13, 75, 22);

constexpr int kFindCloseImage = 9;

struct ActionInfo {
    const char* Name;
    const char* Caption;
    const char* Hint;
    int ImageIndex;
};

void Describe(QAction* action, const ActionInfo& info) {
    action->setObjectName(QLatin1String(info.Name));
    action->setText(QString::fromLatin1(info.Caption));
    if (info.Hint != nullptr) {
        action->setToolTip(QString::fromLatin1(info.Hint));
    }
    action->setIcon(ImageList(info.ImageIndex));
}

// The action that follows the one named `name` in the widget's list; null when that is the last
// or none has the name, so that an action inserted before it goes last.
QAction* ActionFollowing(const QWidget& owner, const char* name) {
    const QList<QAction*> actions = owner.actions();
    const auto named = std::find_if(actions.begin(), actions.end(), [name](const QAction* action) {
        return action->objectName() == QLatin1String(name);
    });
    return named == actions.end() ? nullptr : actions.value(named - actions.begin() + 1);
}

void AddSeparator(QWidget* menuOrBar, const char* name) {
    auto* separator = new QAction(menuOrBar);
    separator->setSeparator(true);
    separator->setObjectName(QLatin1String(name));
    menuOrBar->addAction(separator);
}

ColumnArrangement HeaderArrangement(const QHeaderView& header) {
    ColumnArrangement arrangement{};
    for (int position = 0; position < kStockColumnCount; ++position) {
        arrangement[static_cast<std::size_t>(position)] = header.logicalIndex(position);
    }
    return arrangement;
}

void ApplyArrangement(QHeaderView& header, const ColumnArrangement& arrangement) {
    for (int position = 0; position < kStockColumnCount; ++position) {
        const int column = arrangement[static_cast<std::size_t>(position)];
        header.moveSection(header.visualIndex(column), position);
    }
}

} // namespace

TStock_MAIN::TStock_MAIN(DialogRunner& runner, QWidget* parent)
    : QMainWindow(parent), FRunner(runner) {
    setObjectName(QStringLiteral("Stock_MAIN"));
    setWindowTitle(QStringLiteral("Stock_MAIN"));
    // The toolbar is fixed: no menu offers to hide it.
    setContextMenuPolicy(Qt::NoContextMenu);
    CreateActions();
    CreateMainMenu();
    CreateToolBar();
    CreateGrid();
    CreatePopupMenu();
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateFindPanel());
    layout->addWidget(LVST);
    setCentralWidget(client);
    CreateStatusBar();
    CreateScanning();
    NameWindowParts(*this);

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    try {
        FormCreate();
    } catch (...) {
        FormDestroy();
        throw;
    }
}

TStock_MAIN::~TStock_MAIN() {
    FormDestroy();
}

void TStock_MAIN::CreateActions() {
    const auto make = [this](const ActionInfo& info) {
        auto* action = new QAction(this);
        Describe(action, info);
        addAction(action);
        return action;
    };
    act_Add = make({"act_Add", "Add", "Add", 0});
    act_Edit = make({"act_Edit", "Edit", "Edit", 1});
    act_Delete = make({"act_Delete", "Delete", "Delete", 2});
    act_ToggleActive = make({"act_ToggleActive", "Toggle Active", "Toggle Active", 3});
    act_Find = make({"act_Find", "Find", "Search for text", 4});
    act_Exit = make({"act_Exit", "Exit", nullptr, 6});
    act_Refresh = make({"act_Refresh", "Refresh", nullptr, 5});
    act_ImportCSV = make({"act_ImportCSV", "Import from CSV ...", nullptr, -1});
    act_ExportCSV = make({"act_ExportCSV", "Export to CSV ...", nullptr, -1});
    act_ShowInactive = make({"act_ShowInactive", "Show Inactive", nullptr, -1});
    act_FindSerial =
        make({"act_FindSerial", "Find Serial...", "Find an item by its serial number", -1});
    act_StockTaking = make({"act_StockTaking", "Stock-Taking...", "Count items by scanning", -1});
    act_FindSerial->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    // The grid's keys: Insert adds, Enter edits, Delete deletes. They hold only while the grid
    // has the focus, so the filter's edit keeps Enter and Delete for itself.
    act_Add->setShortcut(QKeySequence(Qt::Key_Insert));
    act_Edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    act_Delete->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* action : {act_Add, act_Edit, act_Delete}) {
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    act_Find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    act_ShowInactive->setShortcut(QKeySequence(Qt::Key_F4));
    act_Refresh->setShortcut(QKeySequence(Qt::Key_F5));
    act_ShowInactive->setCheckable(true);

    const std::pair<QAction*, void (TStock_MAIN::*)()> handlers[] = {
        {act_Add, &TStock_MAIN::act_AddExecute},
        {act_Edit, &TStock_MAIN::act_EditExecute},
        {act_Delete, &TStock_MAIN::act_DeleteExecute},
        {act_ToggleActive, &TStock_MAIN::act_ToggleActiveExecute},
        {act_Find, &TStock_MAIN::act_FindExecute},
        {act_Exit, &TStock_MAIN::act_ExitExecute},
        {act_Refresh, &TStock_MAIN::act_RefreshExecute},
        {act_ImportCSV, &TStock_MAIN::act_ImportCSVExecute},
        {act_ExportCSV, &TStock_MAIN::act_ExportCSVExecute},
        {act_ShowInactive, &TStock_MAIN::act_ShowInactiveExecute},
        {act_FindSerial, &TStock_MAIN::act_FindSerialExecute},
        {act_StockTaking, &TStock_MAIN::act_StockTakingExecute},
    };
    for (const auto& [action, handler] : handlers) {
        connect(action, &QAction::triggered, this, [this, handler = handler] { Guarded(handler); });
    }
    // Each tape's print action, in the window's list after the action its row names.
    for (const LabelTapeInfo& tape : kLabelTapes) {
        auto* action = new QAction(this);
        Describe(action, {tape.ActionName, tape.MenuCaption, nullptr, -1});
        insertAction(ActionFollowing(*this, tape.ActionAfter), action);
        connect(action, &QAction::triggered, this, [this, tape = tape.Tape] {
            Guarded([tape](TStock_MAIN& window) { window.act_PrintBarCodesExecute(tape); });
        });
        FTapeActions.push_back(action);
    }
}

void TStock_MAIN::CreateMainMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    const auto menu = [bar](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    QMenu* file = menu("mnu_File", "File");
    file->addAction(act_ImportCSV);
    file->addAction(act_ExportCSV);
    AddSeparator(file, "Seperator3");
    file->addAction(act_Exit);

    QMenu* stock = menu("mnu_Customers", "Stock");
    stock->addAction(act_Add);
    stock->addAction(act_Edit);
    stock->addAction(act_Delete);
    AddSeparator(stock, "mnu_Sep1");
    stock->addAction(act_ToggleActive);

    QMenu* view = menu("mnu_View", "View");
    view->addAction(act_ShowInactive);
    view->addAction(act_Refresh);
    QMenu* search = menu("mnu_Search", "Search");
    search->addAction(act_Find);
    search->addAction(act_FindSerial);
    search->addAction(act_StockTaking);
    AddHelpMenu(*bar, FRunner, this);
    GiveAccessKeys(*bar);
}

void TStock_MAIN::CreateToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(kToolBarImageSize, kToolBarImageSize));
    ToolBar1->addAction(act_Add);
    ToolBar1->addAction(act_Edit);
    ToolBar1->addAction(act_Delete);
    AddSeparator(ToolBar1, "ToolButton4");
    ToolBar1->addAction(act_ToggleActive);
    AddSeparator(ToolBar1, "ToolButton6");
    ToolBar1->addAction(act_Find);
    ToolBar1->addAction(act_Refresh);
}

void TStock_MAIN::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(act_Edit);
    PopupMenu1->addAction(act_Delete);
    AddSeparator(PopupMenu1, "Separator1");
    for (QAction* action : FTapeActions) {
        PopupMenu1->addAction(action);
    }
    AddSeparator(PopupMenu1, "Separator2");
    PopupMenu1->addAction(act_ToggleActive);
    // The view selects the row under a right click on its mouse press, before this opens.
    LVST->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LVST, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenu1->popup(LVST->viewport()->mapToGlobal(position));
    });
}

QWidget* TStock_MAIN::CreateFindPanel() {
    pnl_Find = new QWidget(this);
    pnl_Find->setObjectName(QStringLiteral("pnl_Find"));
    pnl_Find->setFixedHeight(kFindPanelHeight);
    pnl_Find->setAutoFillBackground(true);
    QPalette shadow = pnl_Find->palette();
    shadow.setColor(QPalette::Window, shadow.color(QPalette::Shadow));
    pnl_Find->setPalette(shadow);

    spbtn_FindClose = new QToolButton(pnl_Find);
    spbtn_FindClose->setObjectName(QStringLiteral("spbtn_FindClose"));
    spbtn_FindClose->setAutoRaise(true);
    spbtn_FindClose->setFocusPolicy(Qt::NoFocus);
    spbtn_FindClose->setIcon(ImageList(kFindCloseImage));
    spbtn_FindClose->setIconSize(QSize(kSmallImageSize, kSmallImageSize));
    spbtn_FindClose->setGeometry(kFindCloseRect);

    edt_Filter = new QLineEdit(pnl_Find);
    edt_Filter->setObjectName(QStringLiteral("edt_Filter"));
    edt_Filter->setGeometry(kFilterRect);

    btn_Clear = new QPushButton(QStringLiteral("Clear"), pnl_Find);
    btn_Clear->setObjectName(QStringLiteral("btn_Clear"));
    btn_Clear->setAutoDefault(false);
    btn_Clear->setGeometry(kClearRect);

    connect(spbtn_FindClose, &QToolButton::clicked, this,
            [this] { Guarded(&TStock_MAIN::spbtn_FindCloseClick); });
    connect(edt_Filter, &QLineEdit::textChanged, this,
            [this] { Guarded(&TStock_MAIN::edt_FilterChange); });
    connect(btn_Clear, &QPushButton::clicked, this,
            [this] { Guarded(&TStock_MAIN::btn_ClearClick); });
    pnl_Find->hide();
    return pnl_Find;
}

void TStock_MAIN::CreateGrid() {
    LVST = new StockGrid(this);
    LVST->setObjectName(QStringLiteral("LVST"));
    LVST->addActions({act_Add, act_Edit, act_Delete});
    connect(LVST, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(&TStock_MAIN::LVSTNodeDblClick); });
    connect(LVST->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        RunGuarded(FRunner, this, [this, column] { LVSTHeaderClick(column); });
    });
}

void TStock_MAIN::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatBar"));
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(true);
    // A label of its own rather than the bar's message, which menu hovering would clear.
    FStatusText = new QLabel(bar);
    FStatusText->setObjectName(QStringLiteral("StatBar_Text"));
    bar->addWidget(FStatusText, 1);
    // What the last export or import did; it stays until the next one.
    FReportText = new QLabel(bar);
    FReportText->setObjectName(QStringLiteral("StatBar_Report"));
    bar->addWidget(FReportText, 2);
}

// The list model works on SortList, which FormCreate makes; the grid shows the model with
// the declared column widths and arrangement.
void TStock_MAIN::AttachList() {
    FListModel = new StockListModel(*SortList, locale(), this);
    FListModel->SetSortMarks(VST_Header_Images(0), VST_Header_Images(1));
    LVST->setModel(FListModel);
    QItemSelectionModel* plainSelection = LVST->selectionModel();
    LVST->setSelectionModel(new SelectionSync(*FListModel, FListModel));
    delete plainSelection;
    QHeaderView* header = LVST->horizontalHeader();
    // A column is at least as wide as its caption beside a sort mark, so the mark of a sorted
    // column never cuts its caption ("Active" at the declared 50 pixels).
    for (int column = 0; column < kStockColumnCount; ++column) {
        header->resizeSection(
            column, std::max(StockColumnWidth(column), LVST->CaptionAndMarkWidth(column)));
    }
    ApplyArrangement(*header, DeclaredColumnArrangement());
}

template <typename Handler> bool TStock_MAIN::Guarded(Handler handler) {
    const LiveUpdates::Pause pause(FLiveUpdates.get());
    return RunGuarded(FRunner, this, [this, &handler] { std::invoke(handler, *this); });
}

void TStock_MAIN::FormCreate() {
    // A config.ini that exists but cannot be read may name a server: the window ends, as for a
    // store it cannot open, rather than open (and create) the file in its place.
    const StoreLocation store = ConfiguredStoreLocation();
    FWaitCursor = std::make_unique<WaitCursor>();
    FStoreOnServer = store.IsServer();
    DataMan = OpenStore(store);
    // A store shared on a server is named, right of the record count, so it is never mistaken
    // for the file of this computer.
    if (store.IsServer()) {
        FStoreName = new QLabel(QString::fromStdString(DataMan->FileName()), statusBar());
        FStoreName->setObjectName(QStringLiteral("StatBar_Store"));
        statusBar()->addPermanentWidget(FStoreName);
    }
    for (QAction* action : ToolBar1->actions()) {
        if (!action->isSeparator()) {
            ToolBar1->widgetForAction(action)->setFixedSize(kToolButtonSize, kToolButtonSize);
        }
    }
    SortList = std::make_unique<TSortList>();
    AttachList();
    FLiveUpdates = std::make_unique<LiveUpdates>(*DataMan, *FListModel, *LVST, StockList,
                                                 [this] { return act_ShowInactive->isChecked(); });
    connect(FLiveUpdates.get(), &LiveUpdates::ListChanged, this, [this] { ShowStatusText(); });
    // An unreadable config.ini leaves the declared order; closing then keeps the file as is.
    FColumnOrderUnread = !Guarded(&TStock_MAIN::LoadColumnOrder);
    LoadList();
}

void TStock_MAIN::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// A column order that cannot be saved is reported; the window closes all the same, since
// nothing but the arrangement is lost.
void TStock_MAIN::FormClose() {
    if (!FColumnOrderUnread) {
        Guarded(&TStock_MAIN::SaveColumnOrder);
    }
}

void TStock_MAIN::FormDestroy() {
    frxReport.Clear();
    FLiveUpdates.reset();
    if (FListModel != nullptr) {
        FListModel->SetRecords(nullptr);
        LVST->setModel(nullptr);
        delete FListModel;
        FListModel = nullptr;
    }
    SortList.reset();
    DropList(StockList);
    DataMan.reset();
    FWaitCursor.reset();
}

bool TStock_MAIN::StoreInPlace() {
    if (!DataMan->WasReplaced()) {
        return true;
    }
    FRunner.ShowMessage(this, QString::fromStdString(DataMan->ReplacedMessage()));
    return false;
}

// A command refused since someone else changed the item reloads the list, so the change shows.
void TStock_MAIN::AfterRecordCommand(int result) {
    if (result == mrOk || (result == mrAbort && DataMan->LastFailureIsConflict())) {
        LoadList();
    } else if (result == mrAbort) {
        StoreInPlace();
    }
}

// A store replaced under the window is not read either: the list keeps what it shows, and the
// message says why nothing new comes.
void TStock_MAIN::LoadList() {
    if (!StoreInPlace()) {
        return;
    }
    const ListLoad load = LoadStockList(*DataMan, act_ShowInactive->isChecked(), StockList,
                                        *FListModel, FStoreOnServer);
    if (load.Outcome == LoadOutcome::Unreachable) {
        // The rows read before stay for reading, export and labels; the status says since when.
        if (FUnreachableSince.isNull()) {
            FUnreachableSince = QDateTime::currentDateTime();
        }
    } else {
        // The rows read back for others' changes went with the old list.
        FLiveUpdates->ListReloaded();
        FUnreachableSince = QDateTime();
        // A filter still typed in the find panel applies to the new rows as if typed anew.
        if (!edt_Filter->text().isEmpty()) {
            FListModel->ApplyFilter(edt_Filter->text());
        }
    }
    // The status tells the rows the grid holds, also when it holds none.
    ShowStatusText();
    switch (load.Outcome) {
    case LoadOutcome::Unreachable:
    case LoadOutcome::NoList:
        ShowListMessage(QStringLiteral("The stock list cannot be read: %1")
                            .arg(QString::fromStdString(load.Error)));
        break;
    case LoadOutcome::Empty:
        ShowListMessage(QStringLiteral("No records"));
        break;
    case LoadOutcome::Records:
        break;
    }
}

// The first load runs while the window is created, before it shows: its message waits for the
// window, so that it stands over the window rather than alone on the desktop.
void TStock_MAIN::ShowListMessage(const QString& text) {
    if (isVisible()) {
        FRunner.ShowMessage(this, text);
    } else {
        FStartMessage = text;
    }
}

void TStock_MAIN::ShowStatusText() {
    FStatusText->setText(FUnreachableSince.isNull()
                             ? FListModel->StatusText()
                             : UnreachableStatusText(FListModel->StatusText(), FUnreachableSince));
}

void TStock_MAIN::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FStartMessage.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            const QString text = std::exchange(FStartMessage, QString());
            if (!text.isEmpty()) {
                FRunner.ShowMessage(this, text);
            }
        });
    }
}

const TOrmStock* TStock_MAIN::GetNodeRecord(int row) const {
    return FListModel->GetNodeRecord(row);
}

std::int64_t TStock_MAIN::GetSelectedID() const {
    return FListModel->GetSelectedID();
}

std::vector<const TOrmStock*> TStock_MAIN::GetSelectedRecords() const {
    return FListModel->GetSelectedRecords();
}

std::vector<std::int64_t> TStock_MAIN::GetSelectedIDs() const {
    std::vector<std::int64_t> ids;
    for (const TOrmStock* record : GetSelectedRecords()) {
        ids.push_back(record->ID);
    }
    return ids;
}

void TStock_MAIN::LoadColumnOrder() {
    QHeaderView& header = *LVST->horizontalHeader();
    ApplyArrangement(header, ::LoadColumnOrder(ColumnOrderFileName, HeaderArrangement(header)));
}

void TStock_MAIN::SaveColumnOrder() {
    ::SaveColumnOrder(ColumnOrderFileName, HeaderArrangement(*LVST->horizontalHeader()));
}

void TStock_MAIN::ShowFindPanel() {
    edt_Filter->setText(QString());
    pnl_Find->show();
}

void TStock_MAIN::HideFindPanel() {
    edt_Filter->setText(QString());
    pnl_Find->hide();
}

// After a scan that found nothing, the new item starts with the scanned serial number.
void TStock_MAIN::act_AddExecute() {
    const std::string serialNo = std::exchange(FUnfoundSerial, QString()).toStdString();
    if (StoreInPlace() && TStock_CRUD::Add(FRunner, this, *DataMan, serialNo) == mrOk) {
        LoadList();
    }
}

void TStock_MAIN::act_EditExecute() {
    const std::int64_t id = GetSelectedID();
    if (id != 0 && StoreInPlace()) {
        AfterRecordCommand(TStock_CRUD::Edit(FRunner, this, *DataMan, id, [this] { LoadList(); }));
    }
}

void TStock_MAIN::act_DeleteExecute() {
    const std::int64_t id = GetSelectedID();
    if (id != 0 && StoreInPlace()) {
        AfterRecordCommand(TStock_CRUD::Delete(FRunner, this, *DataMan, id));
    }
}

void TStock_MAIN::act_ToggleActiveExecute() {
    const std::int64_t id = GetSelectedID();
    if (id != 0 && StoreInPlace()) {
        // The flag switches only on the item as the list shows it.
        const auto selected = GetSelectedRecords();
        const auto shown = std::find_if(selected.begin(), selected.end(),
                                        [id](const TOrmStock* record) { return record->ID == id; });
        AfterRecordCommand(
            ToggleActive(FRunner, this, *DataMan, id, shown == selected.end() ? nullptr : *shown));
    }
}

void TStock_MAIN::act_FindExecute() {
    if (pnl_Find->isHidden()) {
        ShowFindPanel();
    } else {
        HideFindPanel();
    }
}

void TStock_MAIN::act_ExitExecute() {
    close();
}

void TStock_MAIN::act_RefreshExecute() {
    LoadList();
}

void TStock_MAIN::act_PrintBarCodesExecute(LabelTape tape) {
    const std::vector<std::int64_t> ids = GetSelectedIDs();
    if (!ids.empty()) {
        BarcodeOptionsDialog::Execute(tape, *DataMan, ids, frxReport, FRunner, this);
    }
}

void TStock_MAIN::act_ImportCSVExecute() {
    if (StoreInPlace()) {
        ImportCSV();
        LoadList();
    }
}

void TStock_MAIN::act_ExportCSVExecute() {
    ExportCSV();
}

// The action is checkable, so triggering it has already switched its checked state.
void TStock_MAIN::act_ShowInactiveExecute() {
    LoadList();
}

// Writes the selected rows, hidden ones included, in the grid's order to a new CSV file.
void TStock_MAIN::ExportCSV() {
    const QString fileName = FRunner.ChooseSaveFileName(this, FileKind::Csv);
    if (fileName.isEmpty()) {
        return;
    }
    const std::vector<const TOrmStock*> records = GetSelectedRecords();
    CsvExportResult result;
    {
        // The progress report is gone before any message shows, so it can never cover one.
        const auto progress = FRunner.StartProgress(this, QStringLiteral("Exporting rows"));
        result = ExportStockCsv(records, CsvDecimalSeparator(locale()), fileName.toStdString(),
                                progress.get());
    }
    if (result.Written) {
        std::int64_t shown = 0;
        for (const auto& [first, last] : FListModel->SelectedRuns()) {
            shown += last - first + 1;
        }
        const auto rows = static_cast<std::int64_t>(records.size());
        FReportText->setText(ExportReport(rows, rows - shown, fileName, locale()));
    }
    if (!result.Message.empty()) {
        FRunner.ShowMessage(this, QString::fromStdString(result.Message));
    }
}

// Adds every data row of a chosen CSV file as a new record.
void TStock_MAIN::ImportCSV() {
    const QString fileName = FRunner.ChooseOpenFileName(this, FileKind::Csv);
    if (fileName.isEmpty()) {
        return;
    }
    // The import's messages are shown once its progress report is gone, so none is covered.
    std::vector<std::string> messages;
    CsvImportResult result;
    {
        const auto progress = FRunner.StartProgress(this, QStringLiteral("Importing rows"));
        result = ImportStockCsv(
            *DataMan, fileName.toStdString(), progress.get(),
            [&messages](const std::string& message) { messages.push_back(message); });
    }
    if (!result.FileMissing && !result.Cancelled) {
        FReportText->setText(ImportReport(result.Added, result.EmptyLines, fileName, locale()));
    }
    for (const std::string& message : messages) {
        FRunner.ShowMessage(this, QString::fromStdString(message));
    }
}

void TStock_MAIN::edt_FilterChange() {
    FListModel->ApplyFilter(edt_Filter->text());
    ShowStatusText();
}

void TStock_MAIN::btn_ClearClick() {
    edt_Filter->setText(QString());
}

void TStock_MAIN::spbtn_FindCloseClick() {
    HideFindPanel();
}

// Edits the first selected row in the grid's order that is shown, as the Edit command does; the
// click before it has made the clicked row the only selected one.
void TStock_MAIN::LVSTNodeDblClick() {
    act_EditExecute();
}

void TStock_MAIN::LVSTHeaderClick(int column) {
    HeaderClick(*FListModel, column, Qt::LeftButton, QGuiApplication::keyboardModifiers());
}
