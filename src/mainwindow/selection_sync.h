#pragma once

#include <QObject>

class QItemSelection;
class QItemSelectionModel;
class TStockListModel;

// Keeps the model's selected flags and a view's selection model in step. Selection changes
// in the view are written into the flags of the visible rows; after every reset of the rows
// (load, sort, filter) the flags are put back into the selection model as ranges of
// consecutive rows, so a row hidden by the filter while selected shows selected again when it
// comes back. The view selects whole rows. Create it after the view has its model.
class TSelectionSync : public QObject {
    Q_OBJECT

public:
    TSelectionSync(TStockListModel& model, QItemSelectionModel& selection,
                   QObject* parent = nullptr);

private:
    void MirrorSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void RestoreSelection();

    TStockListModel& FModel;
    QItemSelectionModel& FSelection;
    bool FRestoring = false;
};
