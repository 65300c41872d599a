#pragma once

#include <QWidget>

class DataGrid;
class QToolButton;

/// The navigator of the master-data lists: buttons that move the grid's
/// cursor to the first, previous, next or last row shown, and ask for a
/// new row or the deletion of the current one (without confirmation).
class MasterNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First = 0x01,
        Prior = 0x02,
        Next = 0x04,
        Last = 0x08,
        Insert = 0x10,
        Delete = 0x20,
        Moves = First | Prior | Next | Last,
        All = Moves | Insert | Delete,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    MasterNavigator(DataGrid* grid, Buttons buttons, QWidget* parent = nullptr);

    /// The button, or nullptr when this navigator has none of that kind.
    QToolButton* button(Button which) const;

signals:
    void insertRequested();
    void deleteRequested();

private:
    void moveTo(int shownRow);

    DataGrid* m_grid;
    QList<QPair<Button, QToolButton*>> m_buttons;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MasterNavigator::Buttons)
