#pragma once

#include <QItemSelectionModel>

class StockListModel;

// The grid's selection model, kept in step with the model's selected flags. Selection changes
// in the view are written into the flags of the visible rows; a selection that replaces the
// old one (a plain click or double click, a plain arrow key, the incremental search) clears the
// flags of the hidden rows too, as in every list, while Ctrl and Shift clicks extend it. After
// every reset of the rows (load, sort, filter) the flags are put back as ranges of consecutive
// rows, so a row hidden by the filter while selected shows selected again when it comes back.
// The view selects whole rows.
class SelectionSync : public QItemSelectionModel {
    Q_OBJECT

public:
    explicit SelectionSync(StockListModel& model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override;

private:
    void MirrorSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void RestoreSelection();

    StockListModel& FModel;
    bool FRestoring = false;
    bool FModelResetting = false;
};
