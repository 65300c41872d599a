/*
 * Builds a row of tool buttons from a set of flags and moves the cursor of a borrowed grid with
 * them. Buttons left out of the set are not created, and button() returns nullptr for them, so all
 * later code asks before it uses one. The moves end in moveTo, which ignores a row that is not
 * shown. A delete is sent out as a signal with the grid's selection signals held back, and the
 * cursor is set again afterwards.
 */
#include "masterdata/ui/product_navigator.h"

#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

ProductNavigator::ProductNavigator(DataGrid* grid, Buttons buttons, QWidget* parent)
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
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(28, 24);
        layout->addWidget(b);
        m_buttons.insert(s.which, b);
    }
    // The lookup gives nullptr for a button that was not asked for, and its connection is then
    // skipped.
    if (auto* b = button(First))
        connect(b, &QToolButton::clicked, this, [this] { moveTo(0); });
    if (auto* b = button(Prior))
        connect(b, &QToolButton::clicked, this, [this] {
            const QModelIndex at = m_grid->currentIndex();
            moveTo(at.isValid() ? qMax(0, at.row() - 1) : 0);
        });
    if (auto* b = button(Next))
        connect(b, &QToolButton::clicked, this, [this] {
            const QModelIndex at = m_grid->currentIndex();
            // On the last of 5 rows this asks for row 5, which moveTo refuses, so the cursor stays
            // on row 4.
            moveTo(at.isValid() ? at.row() + 1 : 0);
        });
    if (auto* b = button(Last))
        connect(b, &QToolButton::clicked, this, [this] {
            if (RowFilterModel* shown = m_grid->shownRows()) {
                // All rows must be read before they are counted, or the move would stop at the
                // last row read so far. An empty list gives -1, which moveTo ignores.
                shown->rows()->fetchAll();
                moveTo(shown->rowCount() - 1);
            }
        });
    if (auto* b = button(Insert))
        connect(b, &QToolButton::clicked, this, &ProductNavigator::insertRequested);
    if (auto* b = button(Delete))
        connect(b, &QToolButton::clicked, this, &ProductNavigator::deleteCurrentRow);
}

QToolButton* ProductNavigator::button(Button which) const
{
    return m_buttons.value(which, nullptr);
}

// Touches just the two buttons that change rows; the moves keep working in a read-only list. A
// missing button is passed over.
void ProductNavigator::setEditingEnabled(bool on)
{
    for (Button b : {Insert, Delete})
        if (auto* button = this->button(b))
            button->setEnabled(on);
}

void ProductNavigator::deleteCurrentRow()
{
    // While the current row is taken out, the view moves its cursor to a
    // neighbour before the rows know that the row is gone; the grid would
    // then post the vanished row. The rows choose the new current row
    // themselves, and the cursor follows afterwards.
    {
        // The block covers only the emit, so the slot that deletes must be connected directly; a
        // queued one would run after the signals are back on.
        const QSignalBlocker quiet(m_grid->selectionModel());
        emit deleteRequested();
    }
    // The current row is a position in the underlying rows and is translated to its place among
    // those shown. A negative result means there is no such place, and the cursor is left alone.
    if (RowFilterModel* shown = m_grid->shownRows())
        if (const int row = shown->shownRowOf(shown->rows()->currentRow()); row >= 0)
            moveTo(row);
    // The view heard nothing of the selection changes made during the block, so the repaint is
    // asked for here.
    m_grid->viewport()->update();
}

// Refuses a row outside the shown range instead of clamping it. The cursor keeps its column, or
// takes the first one not hidden, in model order; with every column hidden nothing happens. The
// keyboard focus is not moved.
void ProductNavigator::moveTo(int shownRow)
{
    RowFilterModel* shown = m_grid->shownRows();
    if (!shown || shownRow < 0 || shownRow >= shown->rowCount())
        return;
    const QModelIndex at = m_grid->currentIndex();
    int column = at.isValid() ? at.column() : -1;
    for (int c = 0; column < 0 && c < shown->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            column = c;
    if (column < 0)
        return;
    m_grid->setCurrentIndex(shown->index(shownRow, column));
    m_grid->scrollTo(m_grid->currentIndex());
}
