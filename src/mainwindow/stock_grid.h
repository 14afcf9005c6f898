#pragma once

#include <QElapsedTimer>
#include <QTableView>

// The grid of the stock list: whole rows are selected, nothing is edited in place, rows have
// one fixed height and the columns keep their widths, so a view of a million rows lays out at
// once. Typing runs an incremental search that always starts again from the first row.
class StockGrid : public QTableView {
    Q_OBJECT
public:
    explicit StockGrid(QWidget* parent = nullptr);

    // Extends the search text while keys follow each other quickly, then selects the first
    // row whose text in the current column (the ID column when none is current) begins
    // with it, ignoring case. Nothing happens when no row matches.
    void keyboardSearch(const QString& search) override;

    // The width the header section of a column needs to show its caption whole beside a
    // sort mark.
    int CaptionAndMarkWidth(int column) const;

protected:
    // A cell too narrow for its text shows the whole text as its tooltip.
    bool viewportEvent(QEvent* event) override;

private:
    QString FSearchText;
    QElapsedTimer FSinceLastKey;
};
