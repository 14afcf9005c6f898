/*
 * Two signals drive this code: the view's selection change writes flags into the model, and the
 * model's rearranged rows rebuild the view's selection from those flags. FRestoring keeps the
 * second path from setting off the first.
 */
#include "mainwindow/selection_sync.h"

#include "mainwindow/stock_list_model.h"

#include <QItemSelectionModel>

TSelectionSync::TSelectionSync(TStockListModel& model, QItemSelectionModel& selection,
                               QObject* parent)
    : QObject(parent), FModel(model), FSelection(selection) {
    connect(&FSelection, &QItemSelectionModel::selectionChanged, this,
            &TSelectionSync::MirrorSelection);
    connect(&FModel, &TStockListModel::RowsRearranged, this, &TSelectionSync::RestoreSelection);
}

void TSelectionSync::MirrorSelection(const QItemSelection& selected,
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

void TSelectionSync::RestoreSelection() {
    QItemSelection selection;
    const int lastColumn = FModel.columnCount() - 1;
    for (const auto& [first, last] : FModel.SelectedRuns()) {
        // Both ends of a run are included, and the range spans all columns: rows 3 to 5 become one
        // range of whole rows.
        selection.select(FModel.index(first, 0), FModel.index(last, lastColumn));
    }
    // The flags already hold this selection; it need not be mirrored back.
    FRestoring = true;
    // selectionChanged arrives in MirrorSelection before this call returns, so the guard must be
    // set around it.
    FSelection.select(selection, QItemSelectionModel::ClearAndSelect);
    FRestoring = false;
}
