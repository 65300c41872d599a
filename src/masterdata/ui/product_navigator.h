#pragma once

#include <QFlags>
#include <QWidget>

class DataGrid;
class QToolButton;

/// The row navigator of the product, category and package windows: first,
/// previous, next and last move the grid's cursor over the rows shown;
/// insert and delete ask the window's logic (insert appends, delete asks
/// nothing).
class ProductNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First = 1, Prior = 2, Next = 4, Last = 8, Insert = 16, Delete = 32 };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr Buttons all()
    {
        return Buttons(First | Prior | Next | Last | Insert | Delete);
    }

    ProductNavigator(DataGrid* grid, Buttons buttons, QWidget* parent = nullptr);

    /// nullptr for a button the navigator does not have.
    QToolButton* button(Button which) const;
    /// Insert and delete on or off (a read-only list).
    void setEditingEnabled(bool on);

signals:
    void insertRequested();
    void deleteRequested();

private:
    void deleteCurrentRow();
    void moveTo(int shownRow);

    DataGrid* m_grid;
    QHash<int, QToolButton*> m_buttons;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ProductNavigator::Buttons)
