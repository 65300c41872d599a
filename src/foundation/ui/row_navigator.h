#pragma once

#include <QFlags>
#include <QList>
#include <QPair>
#include <QWidget>

class DataGrid;
class QToolButton;

/// The row navigator of the list windows and pickers: first, previous,
/// next and last move the grid's cursor over the rows shown; insert and
/// delete ask the window (insert appends, delete asks nothing).
class RowNavigator : public QWidget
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

    RowNavigator(DataGrid* grid, Buttons buttons = All, QWidget* parent = nullptr);

    /// The button, or nullptr when this navigator has none of that kind.
    QToolButton* button(Button which) const;
    /// Insert and delete on or off (an approved document, a read-only picker).
    void setEditingEnabled(bool on);

Q_SIGNALS:
    void insertRequested();
    void deleteRequested();

private:
    void moveTo(int shownRow);
    void deleteCurrentRow();

    DataGrid* m_grid;
    QList<QPair<Button, QToolButton*>> m_buttons;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RowNavigator::Buttons)
