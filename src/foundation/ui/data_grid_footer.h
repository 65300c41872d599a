#pragma once

#include <QWidget>

class DataGrid;

/// The footer row under a DataGrid's cells: one cell per column, under it
/// whatever the scrolling and the column widths, with the texts of the
/// grid's RowFooter.
class DataGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit DataGridFooter(DataGrid* grid);

    /// Where the footer cell of a column is, in this widget's coordinates
    /// (empty for a hidden column).
    QRect cellRect(int column) const;
    QString cellText(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
};
