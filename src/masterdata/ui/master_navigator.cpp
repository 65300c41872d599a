/*
 * Creates the requested navigator buttons and turns their clicks into cursor moves in the grid or
 * into signals. The four moves work out a target row from the current one and leave the range
 * check to moveTo(); insert and delete change nothing here and only emit a signal for the owner to
 * act on. Rows are counted as shown, after filtering.
 */
#include "masterdata/ui/master_navigator.h"

#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

namespace {

struct ButtonText
{
    MasterNavigator::Button button;
    const char* name; // as the navigator buttons of the old forms were called
    const char* text;
    const char* tip;
};

// The order here is the order of the buttons from left to right. The texts hold characters beyond
// Latin-1, hence fromUtf8() below.
constexpr ButtonText kButtons[] = {
    {MasterNavigator::First, "nbFirst", "|◀", "第一条"},
    {MasterNavigator::Prior, "nbPrior", "◀", "上一条"},
    {MasterNavigator::Next, "nbNext", "▶", "下一条"},
    {MasterNavigator::Last, "nbLast", "▶|", "最后一条"},
    {MasterNavigator::Insert, "nbInsert", "＋", "新增"},
    {MasterNavigator::Delete, "nbDelete", "－", "删除"},
};

} // namespace

MasterNavigator::MasterNavigator(DataGrid* grid, Buttons buttons, QWidget* parent)
    : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonText& b : kButtons) {
        // A kind left out gets no widget, so button() returns nullptr for it.
        if (!(buttons & b.button))
            continue;
        auto* tool = new QToolButton(this);
        tool->setObjectName(QString::fromLatin1(b.name));
        tool->setText(QString::fromUtf8(b.text));
        tool->setToolTip(QString::fromUtf8(b.tip));
        tool->setFixedSize(26, 24);
        tool->setAutoRaise(false);
        layout->addWidget(tool);
        m_buttons << qMakePair(b.button, tool);
        const Button which = b.button;
        connect(tool, &QToolButton::clicked, this, [this, which] {
            // Asked for at each click, because the grid may have no model bound; moveTo() relies
            // on this check.
            const RowFilterModel* shown = m_grid->shownRows();
            if (!shown)
                return;
            const int rows = shown->rowCount();
            // -1 stands for no current row. Prior then asks for row -2, which moveTo() ignores,
            // while Next goes to row 0.
            const int at = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
            switch (which) {
            case First:
                moveTo(0);
                break;
            case Prior:
                moveTo(at - 1);
                break;
            case Next:
                moveTo(at < 0 ? 0 : at + 1);
                break;
            case Last:
                // With no rows this asks for row -1, which is ignored too.
                moveTo(rows - 1);
                break;
            case Insert:
                emit insertRequested();
                break;
            case Delete:
                emit deleteRequested();
                break;
            // The enum also holds the combined values Moves and All, which are not single buttons.
            default:
                break;
            }
        });
    }
}

QToolButton* MasterNavigator::button(Button which) const
{
    for (const auto& [kind, tool] : m_buttons)
        if (kind == which)
            return tool;
    return nullptr;
}

// Targets outside the shown rows are dropped, which stops the cursor at both ends: with 5 rows,
// Next on row 4 asks for row 5 and nothing moves.
void MasterNavigator::moveTo(int shownRow)
{
    const RowFilterModel* shown = m_grid->shownRows();
    if (shownRow < 0 || shownRow >= shown->rowCount())
        return;
    // Keeps the cursor in its column unless there is none or it is hidden.
    int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    if (column >= 0 && m_grid->isColumnHidden(column))
        column = -1;
    // Walks the header from left to right as displayed, since the user may have moved columns. If
    // the column with logical index 3 was dragged to the front, it is tried first.
    if (column < 0)
        for (int v = 0; v < m_grid->horizontalHeader()->count() && column < 0; ++v)
            if (!m_grid->isColumnHidden(m_grid->horizontalHeader()->logicalIndex(v)))
                column = m_grid->horizontalHeader()->logicalIndex(v);
    // Every column is hidden, so there is no cell to go to.
    if (column < 0)
        return;
    m_grid->setCurrentIndex(shown->index(shownRow, column));
    m_grid->setFocus();
}
