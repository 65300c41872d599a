#pragma once

#include <QWidget>

class DataGrid;
class QToolButton;

/// The navigator bar of the member and level lists: first, previous, next,
/// last over the rows shown in the grid, and insert and delete, which the
/// window hands to its logic (no confirmation).
class MemberNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit MemberNavigator(DataGrid* grid, QWidget* parent = nullptr);

    QToolButton* button(const QString& name) const;

    void first();
    void previous();
    void next();
    void last();

signals:
    void insertRequested();
    void deleteRequested();

private:
    void moveTo(int shownRow);

    DataGrid* m_grid;
};
