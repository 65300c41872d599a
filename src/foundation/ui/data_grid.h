#pragma once

#include <QAbstractItemDelegate>
#include <QPersistentModelIndex>
#include <QTableView>

class DataGridDelegate;
class DataGridFooter;
class DataGridHeader;
class FindDialog;
class RowFilterModel;
class RowFooter;
class RowTableModel;
class UserDialogs;

/// The list grid of the program's windows: a table view over the rows a
/// RowFilterModel shows, with the column specs of its RowTableModel applied
/// (titles, two-level titles, widths, hidden and read-only columns, display
/// formats, check-box, drop-down and date editors), a footer row that stays
/// under its columns, Enter moving to the next editable cell, and a find
/// dialog on Ctrl+F. Rows are numbered as in the RowTableModel in every
/// signal; the grid and the model share the current row.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    /// Shows the rows of the filter; a footer is made when none is given.
    void bind(RowFilterModel* shown, RowFooter* footer = nullptr);
    RowFilterModel* shownRows() const { return m_shown; }
    RowTableModel* rows() const;
    RowFooter* footer() const { return m_footer; }
    DataGridFooter* footerBar() const { return m_footerBar; }
    DataGridHeader* groupedHeader() const { return m_header; }

    /// The footer row is shown when a column has a footer, unless turned off.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;

    /// Lists that only choose a row (pickers): Enter chooses the current
    /// row (rowActivated) instead of moving to the next cell.
    void setEnterMovesToNextCell(bool on) { m_enterMoves = on; }
    /// The grid's own messages (a refused value, a row that could not be
    /// written, a text not found) go to these dialogs.
    void routeMessagesTo(UserDialogs& dialogs);

    /// The row of the RowTableModel at the cursor, or -1.
    int currentSourceRow() const;
    /// Enter: the next editable cell to the right, else the first one of the next row.
    void moveToNextCell();
    /// Moves to the next cell after the cursor whose text contains the text
    /// (letter case ignored), in one column or in all visible ones,
    /// wrapping at the end; false when there is none.
    bool findNext(const QString& text, int column = -1);
    void showFindDialog();
    FindDialog* findDialog() const { return m_find; }

signals:
    void currentRowChanged(int row);
    void cellEdited(int row, int column);
    void rowPosted(int row);
    /// Double click, or Enter in a list that only chooses.
    void rowActivated(int row);
    /// The "..." button in the editor of a column with `ellipsis` (model row and column).
    void ellipsisClicked(int row, int column);
    /// A message for the user (routeMessagesTo shows it).
    void messageRequested(const QString& text);
    /// The current row could not be written when it was left; it stays current.
    void postFailed(int row, const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;

private:
    void applyColumns();
    void applyColumn(int column);
    void followModelCursor(int row);
    void refreshFooter();
    bool isEditableColumn(int column) const;
    int footerHeight() const;

    RowFilterModel* m_shown = nullptr;
    RowFooter* m_footer = nullptr;
    DataGridHeader* m_header;
    DataGridDelegate* m_delegate = nullptr;
    DataGridFooter* m_footerBar;
    FindDialog* m_find = nullptr;
    bool m_footerWanted = true;
    bool m_enterMoves = true;
    bool m_syncing = false;
    bool m_refused = false;
    QList<QMetaObject::Connection> m_bindings;
};
