#pragma once

#include "store/ustock_model.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QTableView;
class QTimer;
class StockListModel;
class TDataMan;

// Brings what other copies of the program change in the store into the window's list while it
// is open, with no Refresh: a short timer asks the store, which answers without a round trip
// when nothing changed. Rows the store names are read again alone; any other change reads the
// list again. Either way the view keeps its selection, current row, scroll position, filter,
// sort and Show Inactive. While a modal dialog or message is open nothing changes; what came
// meanwhile follows once it is closed.
class LiveUpdates : public QObject {
    Q_OBJECT
public:
    // How often the store is asked.
    static constexpr int kIntervalMs = 250;

    // `list` is the window's list the model shows; `showInactive` tells whether the list holds
    // the inactive records too. Starts watching the store and the timer.
    LiveUpdates(TDataMan& store, StockListModel& model, QTableView& grid,
                std::unique_ptr<TOrmStockList>& list, std::function<bool()> showInactive);
    ~LiveUpdates() override;

    // While one lives, nothing changes in the list: a command of the window runs, which may
    // hold records of the list or process events (a progress report) before its dialog shows.
    class Pause {
    public:
        explicit Pause(LiveUpdates* updates) : FUpdates(updates) {
            if (FUpdates) {
                ++FUpdates->FPauses;
            }
        }
        ~Pause() {
            if (FUpdates) {
                --FUpdates->FPauses;
            }
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        LiveUpdates* FUpdates;
    };

    // Asks the store once and shows what changed, unless a command runs or a modal window is
    // open.
    void Poll();
    // The window read its list again, so no row shows a record read back here any more.
    void ListReloaded();
    // Reads the rows with these IDs (ascending, each once) again and shows them as they are now:
    // changed, added, or gone when the store no longer has them or they are not to be listed.
    void ApplyRows(const std::vector<std::int64_t>& ids);
    // Shows the inactive records, just read, among the rows while the list holds only the active
    // ones: each joins as a row read back does, in place of a row of its ID, and stays until the
    // list is read again; what others change later reaches it as any row.
    void JoinInactive(TOrmStockList records);

signals:
    // Rows changed, came or went.
    void ListChanged();

private:
    struct ViewState;

    // The record the list shows for the ID; null when none.
    const TOrmStock* Shown(std::int64_t id) const;
    bool Qualifies(const TOrmStock& record) const;
    // Shows the records read again for these IDs (ascending, each once) as they are now.
    void ShowFresh(const std::vector<std::int64_t>& ids, TOrmStockList fresh);
    void Reload();
    // Adds to the list, read again with the active records only, the inactive records joined
    // before, as they are now, in ID order, and notes in `joined` those that stay; false when
    // one could not be read.
    bool AddJoinedInactive(TOrmStockList& list, std::unordered_set<std::int64_t>& joined);
    ViewState KeepView() const;
    void RestoreView(const ViewState& state,
                     const std::unordered_map<const TOrmStock*, const TOrmStock*>& moved);

    TDataMan& FStore;
    StockListModel& FModel;
    QTableView& FGrid;
    std::unique_ptr<TOrmStockList>& FList;
    std::function<bool()> FShowInactive;
    QTimer* FTimer = nullptr;
    int FPauses = 0;
    // Records read back since the list was read, which rows show in place of the list's.
    std::deque<TOrmStock> FReadBack;
    // For each ID read back: the record shown for it now, null when it shows no more.
    std::unordered_map<std::int64_t, const TOrmStock*> FShownById;
    // The inactive records joined since the list was read, which stay listed.
    std::unordered_set<std::int64_t> FJoinedInactive;
};
