/*
 * Offers buttons that move the grid's cursor and ask for rows to be inserted or deleted. Moves go
 * through moveTo, which works in the row numbers of the filter and ignores targets out of range.
 * Insert and Delete only emit signals, so the receiver changes the data; after a deletion the
 * cursor is set to the row the model has made current.
 */
#include "foundation/ui/row_navigator.h"

#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QToolButton>

RowNavigator::RowNavigator(DataGrid* grid, Buttons buttons, QWidget* parent)
    : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    struct Spec
    {
        Button which;
        const char* name;
        const char* glyph;
        const char* hint;
    };
    static const Spec specs[] = {
        {First, "Nav_first", "|◀", "第一条"}, {Prior, "Nav_prior", "◀", "上一条"},
        {Next, "Nav_next", "▶", "下一条"},    {Last, "Nav_last", "▶|", "最后一条"},
        {Insert, "Nav_insert", "+", "新增"},  {Delete, "Nav_delete", "−", "删除"},
    };
    for (const Spec& s : specs) {
        if (!buttons.testFlag(s.which))
            continue;
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(s.name));
        b->setText(QString::fromUtf8(s.glyph));
        b->setToolTip(QString::fromUtf8(s.hint));
        // A click leaves the keyboard focus where it was, normally in the grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(28, 24);
        layout->addWidget(b);
        m_buttons << qMakePair(s.which, b);
        const Button which = s.which;
        connect(b, &QToolButton::clicked, this, [this, which] {
            RowFilterModel* shown = m_grid->shownRows();
            if (!shown)
                return;
            const QModelIndex at = m_grid->currentIndex();
            switch (which) {
            case First:
                moveTo(0);
                break;
            case Prior:
                moveTo(at.isValid() ? qMax(0, at.row() - 1) : 0);
                break;
            case Next:
                // On the last row this asks for one row too many, which moveTo ignores: with 10
                // rows, row 9 leads to 10 and the cursor stays.
                moveTo(at.isValid() ? at.row() + 1 : 0);
                break;
            case Last:
                // Must come before rowCount(), so that the last row is that of the full set and
                // not of the rows loaded so far.
                shown->rows()->fetchAll();
                moveTo(shown->rowCount() - 1);
                break;
            case Insert:
                Q_EMIT insertRequested();
                break;
            case Delete:
                deleteCurrentRow();
                break;
            default:
                break;
            }
        });
    }
}

QToolButton* RowNavigator::button(Button which) const
{
    for (const auto& [kind, tool] : m_buttons)
        if (kind == which)
            return tool;
    // Buttons left out at construction give null, which setEditingEnabled checks for.
    return nullptr;
}

void RowNavigator::setEditingEnabled(bool on)
{
    for (Button b : {Insert, Delete})
        if (QToolButton* tool = button(b))
            tool->setEnabled(on);
}

void RowNavigator::deleteCurrentRow()
{
    // The rows choose their new current row themselves; the cursor follows
    // once the row is gone.
    {
        // While rows disappear the selection model moves its own current index. Blocked, it cannot
        // pass that on to the grid and so to the model's current row. This covers only receivers
        // connected directly; a queued one would run after the block has ended.
        const QSignalBlocker quiet(m_grid->selectionModel());
        Q_EMIT deleteRequested();
    }
    // The model's current row is numbered before filtering and has to be translated. A negative
    // result means there is no such row on show, and the cursor is left alone.
    if (RowFilterModel* shown = m_grid->shownRows())
        if (const int row = shown->shownRowOf(shown->rows()->currentRow()); row >= 0)
            moveTo(row);
    // The view missed the selection signals, so it is repainted explicitly.
    m_grid->viewport()->update();
}

void RowNavigator::moveTo(int shownRow)
{
    RowFilterModel* shown = m_grid->shownRows();
    if (!shown || shownRow < 0 || shownRow >= shown->rowCount())
        return;
    // The cursor keeps its column when that is visible, else it takes the first visible one in
    // visual order. With every column hidden there is no cell to go to and nothing moves.
    int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    if (column >= 0 && m_grid->isColumnHidden(column))
        column = -1;
    for (int v = 0; column < 0 && v < m_grid->horizontalHeader()->count(); ++v)
        if (!m_grid->isColumnHidden(m_grid->horizontalHeader()->logicalIndex(v)))
            column = m_grid->horizontalHeader()->logicalIndex(v);
    if (column < 0)
        return;
    m_grid->setCurrentIndex(shown->index(shownRow, column));
    m_grid->scrollTo(m_grid->currentIndex());
}
