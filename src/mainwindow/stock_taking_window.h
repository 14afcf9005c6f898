#pragma once

#include "list/stock_count.h"
#include "list/stock_count_log.h"

#include <QWidget>
#include <memory>

class DialogRunner;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TDataMan;

// The window of a stock-taking, beside the main window: every scan counts the item it names,
// and the window shows the items found with their counts, the items expected and not scanned
// yet, and the unknown scans. Each scan is written to the running count beside stock.db before
// it is counted, so the count can be resumed after a crash; Finish writes the three lists as
// CSV files. Nothing stored changes.
class StockTakingWindow : public QWidget {
    Q_OBJECT
public:
    // Reads every item of the store and opens the window beside `beside`; a running count left
    // in the working directory is resumed or started anew as the user chooses. Null when the
    // user cancelled or the store could not be read (then a message says so). `filterText` is
    // the main window's filter, to which the count can be limited. Throws LayerError when the
    // running count cannot be read or written.
    static StockTakingWindow* Open(DialogRunner& runner, TDataMan& store, const QString& filterText,
                                   QWidget* beside);

    // Counts one scan, written to the running count first.
    void AddScan(const QString& scanned);
    const StockCount& Count() const { return FCount; }

private:
    StockTakingWindow(DialogRunner& runner, TOrmStockList records,
                      std::unique_ptr<StockCountLog> log, const QString& filterText,
                      QWidget* beside);

    void BuildControls();
    void Replay(const std::vector<StockCountLog::Entry>& entries);
    void chbx_LimitToggled(bool limited);
    void edt_ScanReturnPressed();
    void btn_FinishClick();
    // Writes the three lists next to the chosen name; false when nothing was written.
    bool ExportLists(const QString& fileName);
    void ShowCount();

    DialogRunner& FRunner;
    StockCount FCount;
    std::unique_ptr<StockCountLog> FLog;
    // The text the count is limited to when the limit is on.
    QString FLimitText;

    QLineEdit* edt_Scan = nullptr;
    QCheckBox* chbx_Limit = nullptr;
    QLabel* lbl_Summary = nullptr;
    QLabel* lbl_LastScan = nullptr;
    QTabWidget* tab_Lists = nullptr;
    QTreeWidget* tv_Found = nullptr;
    QTreeWidget* tv_NotScanned = nullptr;
    QTreeWidget* tv_Unknown = nullptr;
    QPushButton* btn_Finish = nullptr;
    QPushButton* btn_Close = nullptr;
};
