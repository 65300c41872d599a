#pragma once

#include <QDateEdit>
#include <QStyledItemDelegate>

class RowFilterModel;
struct GridColumn;

/// The date box of a grid cell; a cell without a date stays without one
/// unless the user picks another day than the one offered, and Delete
/// empties it.
class DateCellEditor : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateCellEditor(QWidget* parent = nullptr);

    void setValue(const QDate& date, const QDate& whenEmpty);
    /// The date chosen; invalid for none.
    QDate value() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDate m_start; ///< the day an empty cell started from
};

/// Editors of DataGrid cells by column: a line edit that takes at most the
/// column's length, a number box whose text the model checks, a drop-down,
/// a date box; check boxes toggle with a click anywhere in the cell.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DataGridDelegate(RowFilterModel* shown, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

Q_SIGNALS:
    /// The "..." button of a cell's editor (a column with `ellipsis`).
    void ellipsisClicked(const QModelIndex& index) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    const GridColumn& columnOf(const QModelIndex& index) const;

    RowFilterModel* m_shown;
};
