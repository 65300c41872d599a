/*
 * Builds a bar of six tool buttons and turns four of them into cursor moves in the grid it was
 * given. Each of those moves works out a target row among the rows shown and hands it to moveTo,
 * which clamps it, so a step past either end stays on the end row. The other two buttons pass
 * their clicks on as signals and leave the rows untouched. The grid is borrowed, and it must live
 * for as long as the bar is used.
 */
#include "masterdata/ui/member_navigator.h"

#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

MemberNavigator::MemberNavigator(DataGrid* grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    struct Button
    {
        const char* name;
        const char* text;
        const char* hint;
    };
    // The order counts: the connects below pick the buttons by position, 0 to 5. An entry added in
    // the middle would shift the actions of all that follow it.
    const Button buttons[] = {
        {"Nav_first", "|◀", "第一条"},  {"Nav_prior", "◀", "上一条"}, {"Nav_next", "▶", "下一条"},
        {"Nav_last", "▶|", "最后一条"}, {"Nav_insert", "+", "新增"},  {"Nav_delete", "−", "删除"},
    };
    QList<QToolButton*> made;
    for (const Button& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.text));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setAutoRaise(true);
        button->setMinimumSize(26, 24);
        // A click leaves the keyboard focus where it was; for a move, moveTo then gives it to the
        // grid.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        made << button;
    }
    connect(made[0], &QToolButton::clicked, this, &MemberNavigator::first);
    connect(made[1], &QToolButton::clicked, this, &MemberNavigator::previous);
    connect(made[2], &QToolButton::clicked, this, &MemberNavigator::next);
    connect(made[3], &QToolButton::clicked, this, &MemberNavigator::last);
    connect(made[4], &QToolButton::clicked, this, &MemberNavigator::insertRequested);
    connect(made[5], &QToolButton::clicked, this, &MemberNavigator::deleteRequested);
}

QToolButton* MemberNavigator::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void MemberNavigator::moveTo(int shownRow)
{
    RowFilterModel* shown = m_grid->shownRows();
    if (!shown || shown->rowCount() == 0)
        return;
    // The test above keeps the upper bound from being -1. With 5 rows shown, a request for row 5
    // becomes 4 and one for -1 becomes 0.
    shownRow = qBound(0, shownRow, shown->rowCount() - 1);
    // The cursor keeps its column. Without a current cell the first visible column is taken in
    // header order, so columns the user has dragged count as they appear on screen. If all are
    // hidden, column 0 is used.
    int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : -1;
    for (int v = 0; column < 0 && v < m_grid->horizontalHeader()->count(); ++v)
        if (!m_grid->isColumnHidden(m_grid->horizontalHeader()->logicalIndex(v)))
            column = m_grid->horizontalHeader()->logicalIndex(v);
    const QModelIndex at = shown->index(shownRow, qMax(0, column));
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at);
    m_grid->setFocus();
}

void MemberNavigator::first()
{
    moveTo(0);
}

void MemberNavigator::previous()
{
    moveTo(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() - 1 : 0);
}

void MemberNavigator::next()
{
    moveTo(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() + 1 : 0);
}

void MemberNavigator::last()
{
    if (RowFilterModel* shown = m_grid->shownRows()) {
        // The last row of a long list is there only once every row is read.
        shown->rows()->fetchAll();
        moveTo(shown->rowCount() - 1);
    }
}
