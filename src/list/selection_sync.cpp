#include "list/selection_sync.h"

#include "list/stock_list_model.h"

SelectionSync::SelectionSync(StockListModel& model, QObject* parent)
    : QItemSelectionModel(&model, parent), FModel(model) {
    connect(this, &QItemSelectionModel::selectionChanged, this, &SelectionSync::MirrorSelection);
    // The selection model clears itself when the model resets, which the flags outlive; this
    // runs after that, being connected later.
    connect(&FModel, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { FModelResetting = true; });
    connect(&FModel, &QAbstractItemModel::modelReset, this, [this] { FModelResetting = false; });
    connect(&FModel, &StockListModel::RowsRearranged, this, &SelectionSync::RestoreSelection);
}

void SelectionSync::select(const QItemSelection& selection,
                           QItemSelectionModel::SelectionFlags command) {
    const bool replaces =
        !FRestoring && !FModelResetting && command.testFlag(QItemSelectionModel::Clear);
    QItemSelectionModel::select(selection, command);
    if (replaces) {
        // The flags become the new selection, which a row selected before and after is part
        // of although no change was mirrored for it.
        FModel.DeselectAllRows();
        for (const auto& range : this->selection()) {
            FModel.SetRowsSelected(range.top(), range.bottom(), true);
        }
    }
}

void SelectionSync::MirrorSelection(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    if (FRestoring) {
        return;
    }
    for (const auto& range : deselected) {
        FModel.SetRowsSelected(range.top(), range.bottom(), false);
    }
    for (const auto& range : selected) {
        FModel.SetRowsSelected(range.top(), range.bottom(), true);
    }
}

void SelectionSync::RestoreSelection() {
    QItemSelection selection;
    const int lastColumn = FModel.columnCount() - 1;
    for (const auto& [first, last] : FModel.SelectedRuns()) {
        selection.select(FModel.index(first, 0), FModel.index(last, lastColumn));
    }
    // The flags already hold this selection; it need not be mirrored back.
    FRestoring = true;
    select(selection, QItemSelectionModel::ClearAndSelect);
    FRestoring = false;
}
