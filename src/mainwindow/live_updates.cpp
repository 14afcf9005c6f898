#include "mainwindow/live_updates.h"

#include "list/stock_list_loader.h"
#include "list/stock_list_model.h"
#include "store/uData.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {

// Past this many records read back, the next change reads the list again, so a long session
// does not keep every version of its rows.
constexpr std::size_t kMostReadBack = 10000;

// A modal window, or a dialog the program shows, is open.
bool DialogOpen() {
    if (QApplication::activeModalWidget() != nullptr) {
        return true;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && qobject_cast<const QDialog*>(window) != nullptr;
    });
}

// The first record of a list in ascending ID, as the store gives it, whose ID is not below `id`.
TOrmStockList::const_iterator LowerBoundById(const TOrmStockList& list, std::int64_t id) {
    return std::lower_bound(
        list.begin(), list.end(), id,
        [](const TOrmStock& record, std::int64_t wanted) { return record.ID < wanted; });
}

// The record of that ID in such a list; null when it has none.
const TOrmStock* FindById(const TOrmStockList& list, std::int64_t id) {
    const auto found = LowerBoundById(list, id);
    return found != list.end() && found->ID == id ? &*found : nullptr;
}

} // namespace

struct LiveUpdates::ViewState {
    const TOrmStock* Top = nullptr;
    // How far the top row stands above the view's edge, in pixels.
    int TopOffset = 0;
    const TOrmStock* Current = nullptr;
    int CurrentColumn = 0;
    int Horizontal = 0;
};

LiveUpdates::LiveUpdates(TDataMan& store, StockListModel& model, QTableView& grid,
                         std::unique_ptr<TOrmStockList>& list, std::function<bool()> showInactive)
    : FStore(store), FModel(model), FGrid(grid), FList(list),
      FShowInactive(std::move(showInactive)), FTimer(new QTimer(this)) {
    if (FStore.WatchOthersChanges()) {
        connect(FTimer, &QTimer::timeout, this, &LiveUpdates::Poll);
        FTimer->start(kIntervalMs);
    }
}

LiveUpdates::~LiveUpdates() = default;

void LiveUpdates::ListReloaded() {
    FReadBack.clear();
    FShownById.clear();
    FJoinedInactive.clear();
}

void LiveUpdates::Poll() {
    // A dialog acts on what it showed when it opened; the list follows once it is closed.
    if (FPauses > 0 || DialogOpen() || FStore.WasReplaced()) {
        return;
    }
    const StoreChanges changes = FStore.TakeOthersChanges();
    if (!changes.Any()) {
        return;
    }
    if (changes.Reload || FReadBack.size() + changes.Ids.size() > kMostReadBack) {
        Reload();
    } else {
        ApplyRows(changes.Ids);
    }
}

const TOrmStock* LiveUpdates::Shown(std::int64_t id) const {
    if (const auto readBack = FShownById.find(id); readBack != FShownById.end()) {
        return readBack->second;
    }
    if (!FList) {
        return nullptr;
    }
    return FindById(*FList, id);
}

bool LiveUpdates::Qualifies(const TOrmStock& record) const {
    return record.IsActive || FShowInactive() || FJoinedInactive.contains(record.ID);
}

void LiveUpdates::ApplyRows(const std::vector<std::int64_t>& ids) {
    // Each row by its ID alone, the quickest read of a few rows on either store. A failed read
    // leaves the rows as they are; Refresh brings them.
    TOrmStockList fresh;
    for (const std::int64_t id : ids) {
        TOrmStock record = FStore.RetrieveRecord(id);
        if (record.ID == 0 && !FStore.LastError().empty()) {
            return;
        }
        if (record.ID != 0) {
            fresh.push_back(std::move(record));
        }
    }
    ShowFresh(ids, std::move(fresh));
}

void LiveUpdates::JoinInactive(TOrmStockList records) {
    std::vector<std::int64_t> ids;
    for (const TOrmStock& record : records) {
        FJoinedInactive.insert(record.ID);
        ids.push_back(record.ID);
    }
    ShowFresh(ids, std::move(records));
}

void LiveUpdates::ShowFresh(const std::vector<std::int64_t>& ids, TOrmStockList fresh) {
    std::vector<const TOrmStock*> leaving;
    for (const std::int64_t id : ids) {
        if (const TOrmStock* shown = Shown(id)) {
            leaving.push_back(shown);
        }
        FShownById[id] = nullptr;
    }
    std::vector<const TOrmStock*> joining;
    for (TOrmStock& record : fresh) {
        if (Qualifies(record)) {
            FReadBack.push_back(std::move(record));
            joining.push_back(&FReadBack.back());
            FShownById[joining.back()->ID] = joining.back();
        }
    }
    if (leaving.empty() && joining.empty()) {
        return;
    }
    std::unordered_map<const TOrmStock*, const TOrmStock*> moved;
    for (const TOrmStock* old : leaving) {
        moved[old] = FShownById[old->ID];
    }
    const ViewState state = KeepView();
    if (FModel.ApplyChangedRecords(leaving, joining) != ListChange::Repainted) {
        RestoreView(state, moved);
    }
    emit ListChanged();
}

void LiveUpdates::Reload() {
    // The new list is read before the old one goes, so a failed read keeps what shows.
    auto fresh = FStore.RetrieveRecords(FShowInactive() ? StockRows::All : StockRows::Active);
    if (!fresh) {
        return;
    }
    std::unordered_set<std::int64_t> joined;
    if (!FShowInactive() && !AddJoinedInactive(*fresh, joined)) {
        return;
    }
    const ViewState state = KeepView();
    // The new list is in ascending ID too, the joined rows put in their places.
    std::unordered_map<const TOrmStock*, const TOrmStock*> moved;
    for (const TOrmStock* kept : {state.Top, state.Current}) {
        if (kept != nullptr) {
            moved[kept] = FindById(*fresh, kept->ID);
        }
    }
    FModel.ReplaceRecords(fresh.get());
    DropList(FList);
    FList = std::move(fresh);
    ListReloaded();
    FJoinedInactive = std::move(joined);
    RestoreView(state, moved);
    emit ListChanged();
}

bool LiveUpdates::AddJoinedInactive(TOrmStockList& list, std::unordered_set<std::int64_t>& joined) {
    for (const std::int64_t id : FJoinedInactive) {
        TOrmStock record = FStore.RetrieveRecord(id);
        if (record.ID == 0 && !FStore.LastError().empty()) {
            return false;
        }
        // One that is active again is in the list already.
        if (record.ID == 0 || record.IsActive) {
            continue;
        }
        joined.insert(id);
        list.insert(LowerBoundById(list, id), std::move(record));
    }
    return true;
}

LiveUpdates::ViewState LiveUpdates::KeepView() const {
    ViewState state;
    const int top = FGrid.rowAt(0);
    state.Top = FModel.GetNodeRecord(top);
    state.TopOffset = state.Top ? FGrid.rowViewportPosition(top) : 0;
    const QModelIndex current = FGrid.currentIndex();
    state.Current = current.isValid() ? FModel.GetNodeRecord(current.row()) : nullptr;
    state.CurrentColumn = current.isValid() ? current.column() : 0;
    state.Horizontal = FGrid.horizontalScrollBar()->value();
    return state;
}

void LiveUpdates::RestoreView(const ViewState& state,
                              const std::unordered_map<const TOrmStock*, const TOrmStock*>& moved) {
    const auto now = [&moved](const TOrmStock* record) {
        const auto found = moved.find(record);
        return found != moved.end() ? found->second : record;
    };
    if (const TOrmStock* current = state.Current ? now(state.Current) : nullptr) {
        const int row = FModel.VisibleRowOf(current);
        if (row >= 0) {
            FGrid.selectionModel()->setCurrentIndex(FModel.index(row, state.CurrentColumn),
                                                    QItemSelectionModel::NoUpdate);
        }
    }
    if (const TOrmStock* top = state.Top ? now(state.Top) : nullptr) {
        const int row = FModel.VisibleRowOf(top);
        if (row >= 0) {
            FGrid.scrollTo(FModel.index(row, 0), QAbstractItemView::PositionAtTop);
            if (FGrid.verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
                QScrollBar* vertical = FGrid.verticalScrollBar();
                vertical->setValue(vertical->value() + FGrid.rowViewportPosition(row) -
                                   state.TopOffset);
            }
        }
    }
    FGrid.horizontalScrollBar()->setValue(state.Horizontal);
}
