// The main window's scanning: a scanned or typed serial number finds its items, and the count
// of a shelf by scanning opens beside the window.
#include "list/stock_list_model.h"
#include "mainwindow/error_handler.h"
#include "mainwindow/find_serial_dialog.h"
#include "mainwindow/live_updates.h"
#include "mainwindow/scan_detector.h"
#include "mainwindow/stock_grid.h"
#include "mainwindow/stock_taking_window.h"
#include "mainwindow/ustock_main.h"
#include "store/serial_match.h"
#include "store/uData.h"

#include <QAction>
#include <QApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

void TStock_MAIN::CreateScanning() {
    auto* detector = new ScanDetector(*this, edt_Filter);
    connect(detector, &ScanDetector::Scanned, this, [this](const QString& scanned) {
        RunGuarded(FRunner, this, [this, &scanned] { ShowScan(scanned); });
    });
    detector->OnKey = [this](const QKeyEvent& key, QWidget* receiver) {
        return ScanWindowKey(key, receiver);
    };
    // While the find panel is open, what is typed into the grid is a filter text.
    detector->TypingTarget = [this](QWidget* receiver) -> QWidget* {
        if (receiver == LVST && !pnl_Find->isHidden()) {
            edt_Filter->setFocus();
            return edt_Filter;
        }
        return receiver;
    };
}

bool TStock_MAIN::ScanWindowKey(const QKeyEvent& key, QWidget* receiver) {
    switch (key.key()) {
    case Qt::Key_Insert:
        if (!FUnfoundSerial.isEmpty()) {
            act_Add->trigger();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        FUnfoundSerial.clear();
        if (receiver == edt_Filter) {
            HideFindPanel();
            LVST->setFocus();
            return true;
        }
        return false;
    default:
        FUnfoundSerial.clear();
        return false;
    }
}

// The records are those the rows show, which may be others' changes read back since the list
// was read; an inactive one joins the rows the same way, so that the changes that follow
// reach it and the rows beside it alike.
std::vector<const TOrmStock*> TStock_MAIN::ScannedRecords(const std::string& scanned) {
    if (scanned.empty()) {
        return {};
    }
    if (!act_ShowInactive->isChecked()) {
        if (auto inactive = DataMan->RetrieveBySerial(scanned, StockRows::Inactive)) {
            FLiveUpdates->JoinInactive(std::move(*inactive));
        }
    }
    return FListModel->RecordsWhere(
        [&scanned](const TOrmStock& record) { return SerialMatches(record.SerialNo(), scanned); });
}

int TStock_MAIN::SelectRecords(const std::vector<const TOrmStock*>& records) {
    QItemSelection selection;
    int hidden = 0;
    int first = -1;
    for (const TOrmStock* record : records) {
        const int row = FListModel->VisibleRowOf(record);
        if (row < 0) {
            ++hidden;
            continue;
        }
        selection.select(FListModel->index(row, 0),
                         FListModel->index(row, FListModel->columnCount() - 1));
        first = first < 0 ? row : std::min(first, row);
    }
    QItemSelectionModel* selected = LVST->selectionModel();
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first >= 0) {
        const QModelIndex current = FListModel->index(first, LVST->currentIndex().column());
        selected->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        LVST->scrollTo(current);
    }
    return hidden;
}

// What a scan found goes beside the record count, as a command's report does, so the count
// and a server's absence stay in view.
void TStock_MAIN::ShowScan(const QString& scanned) {
    FUnfoundSerial.clear();
    const std::vector<const TOrmStock*> found = ScannedRecords(scanned.toStdString());
    if (found.empty()) {
        SelectRecords(found);
        FReportText->setText(QStringLiteral("No item with serial number %1").arg(scanned));
        FUnfoundSerial = scanned;
        QApplication::beep();
        return;
    }
    const int hidden = SelectRecords(found);
    QString text;
    if (found.size() == 1) {
        const TOrmStock& record = *found.front();
        // "Hydraulics Pump": the item's technology and module, those it has.
        QStringList names;
        for (const std::string_view name : {record.Technology(), record.Module()}) {
            if (!name.empty()) {
                names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
            }
        }
        text = QStringLiteral("Scanned %1: ID %2").arg(scanned).arg(record.ID);
        if (!names.isEmpty()) {
            text += QStringLiteral(", ") + names.join(QLatin1Char(' '));
        }
        if (!record.IsActive) {
            text += QStringLiteral(" (inactive)");
        }
    } else {
        text = QStringLiteral("Scanned %1: %2 items").arg(scanned).arg(found.size());
    }
    if (hidden > 0) {
        text += QStringLiteral(", %1 hidden by the filter").arg(hidden);
    }
    FReportText->setText(text);
}

void TStock_MAIN::act_FindSerialExecute() {
    const QString serial = FindSerialDialog::Execute(FRunner, this);
    if (!serial.isEmpty()) {
        ShowScan(serial);
    }
}

// One count at a time; the command brings an open one to the front.
void TStock_MAIN::act_StockTakingExecute() {
    if (FStockTaking.isNull()) {
        FStockTaking = StockTakingWindow::Open(FRunner, *DataMan, edt_Filter->text(), this);
        if (FStockTaking.isNull()) {
            return;
        }
    }
    FStockTaking->show();
    FStockTaking->raise();
    FStockTaking->activateWindow();
}
