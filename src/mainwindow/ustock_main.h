#pragma once

#include "labels/label_report.h"
#include "list/uSortObj.h"
#include "store/ustock_model.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class DialogRunner;
class LiveUpdates;
class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class StockGrid;
class StockListModel;
class StockTakingWindow;
class WaitCursor;

// The program's main window: the stock list in the grid LVST with its find panel, toolbar,
// menus and status text. Every command is an action whose handler runs through the general
// error handler; dialogs, messages and file choices go through the runner given.
class TStock_MAIN : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate: opens the store (throws StoreOpenError when it cannot), restores the
    // column order and loads the active records.
    explicit TStock_MAIN(DialogRunner& runner, QWidget* parent = nullptr);
    // Runs FormDestroy.
    ~TStock_MAIN() override;

    // Reloads the list from the store, all records or the active ones as Show Inactive says.
    void LoadList();

    // The record behind a visible grid row, null when there is none.
    const TOrmStock* GetNodeRecord(int row) const;
    // The ID of the first selected row in the grid's order that the filter shows, for Edit,
    // Delete, Toggle Active and the double click; 0 when no shown row is selected.
    std::int64_t GetSelectedID() const;
    // The records of the selected rows in the grid's order, hidden ones included, for export
    // and label printing.
    std::vector<const TOrmStock*> GetSelectedRecords() const;
    // The IDs of the selected rows in the grid's order, for label printing; empty when none.
    std::vector<std::int64_t> GetSelectedIDs() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Shows the first load's message once the window itself is on the screen.
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // Saves the column order.
    void FormClose();
    // Known to the meta-object, so it is found by the name the design gives it.
    Q_INVOKABLE void FormDestroy();

    void CreateActions();
    void CreateMainMenu();
    void CreateToolBar();
    void CreatePopupMenu();
    QWidget* CreateFindPanel();
    void CreateGrid();
    void CreateStatusBar();
    void AttachList();
    // Scans anywhere in the window find their items; the find panel's field takes them too.
    void CreateScanning();

    // Runs an event handler through the general error handler: a member function, or a
    // callable that takes the window.
    template <typename Handler> bool Guarded(Handler handler);
    // True while the store at its path is the one opened; otherwise says so, and nothing is to
    // be written.
    bool StoreInPlace();
    // After a command on one record: the reload after OK; after Abort, word of a store that
    // was replaced while its dialog was open.
    void AfterRecordCommand(int result);

    void LoadColumnOrder();
    void SaveColumnOrder();
    void ShowFindPanel();
    void HideFindPanel();
    // A message of a list load; one of the load before the window shows waits for it.
    void ShowListMessage(const QString& text);
    // The rows' count, and while the server is away, since when the list is the one kept.
    void ShowStatusText();

    void act_AddExecute();
    void act_EditExecute();
    void act_DeleteExecute();
    void act_ToggleActiveExecute();
    void act_FindExecute();
    void act_ExitExecute();
    void act_RefreshExecute();
    // The print action of each tape: the tape's options dialog for the selected rows.
    void act_PrintBarCodesExecute(LabelTape tape);
    void act_ImportCSVExecute();
    void act_ExportCSVExecute();
    void act_ShowInactiveExecute();
    void act_FindSerialExecute();
    void act_StockTakingExecute();

    // Selects and shows the items a scanned text names, and says in the status what it found.
    void ShowScan(const QString& scanned);
    // The records a scan names: those the rows show, and with Show Inactive off the inactive
    // ones, which join the rows, so that a scanned one can be shown.
    std::vector<const TOrmStock*> ScannedRecords(const std::string& scanned);
    // Selects the rows of the records that the filter shows and scrolls to the first; the
    // number of records whose rows it hides.
    int SelectRecords(const std::vector<const TOrmStock*>& records);
    // A key pressed in the window that is no scan: Insert after a scan that found nothing adds
    // the item, Escape in the find panel's field closes the panel.
    bool ScanWindowKey(const QKeyEvent& key, QWidget* receiver);

    void ExportCSV();
    void ImportCSV();

    void edt_FilterChange();
    void btn_ClearClick();
    void spbtn_FindCloseClick();
    void LVSTNodeDblClick();
    void LVSTHeaderClick(int column);

    DialogRunner& FRunner;
    std::unique_ptr<TSortList> SortList;
    std::unique_ptr<TOrmStockList> StockList;
    StockListModel* FListModel = nullptr;
    // The label report that label printing fills and shows.
    LabelReport frxReport;
    // Set when config.ini could not be read at start, so closing does not overwrite it.
    bool FColumnOrderUnread = false;
    // The message of the first load, shown when the window shows.
    QString FStartMessage;
    // The serial number of a scan that found nothing, until the next key: Insert adds it.
    QString FUnfoundSerial;
    QPointer<StockTakingWindow> FStockTaking;
    // The wait cursor shows while the store waits for its server.
    std::unique_ptr<WaitCursor> FWaitCursor;
    // The store is on a server: a list load that cannot reach it keeps the list shown.
    bool FStoreOnServer = false;
    // When a load first found the server away; null while it is reachable.
    QDateTime FUnreachableSince;

    QAction* act_Add = nullptr;
    QAction* act_Edit = nullptr;
    QAction* act_Delete = nullptr;
    QAction* act_ToggleActive = nullptr;
    QAction* act_Find = nullptr;
    QAction* act_Exit = nullptr;
    QAction* act_Refresh = nullptr;
    QAction* act_ImportCSV = nullptr;
    QAction* act_ExportCSV = nullptr;
    QAction* act_ShowInactive = nullptr;
    // act_PrintBarCodes12mm and act_PrintBarCodes9mm, one for each row of the tape table.
    std::vector<QAction*> FTapeActions;
    QAction* act_FindSerial = nullptr;
    QAction* act_StockTaking = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QWidget* pnl_Find = nullptr;
    QToolButton* spbtn_FindClose = nullptr;
    QLineEdit* edt_Filter = nullptr;
    QPushButton* btn_Clear = nullptr;
    StockGrid* LVST = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QLabel* FStatusText = nullptr;
    QLabel* FReportText = nullptr;
    // The server the store is on; none for the file.
    QLabel* FStoreName = nullptr;
    // Shows what other copies of the program change, without a Refresh.
    std::unique_ptr<LiveUpdates> FLiveUpdates;
};
