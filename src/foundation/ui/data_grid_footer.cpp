/*
 * Paints the footer texts in line with the grid's columns. Positions and widths are read from the
 * grid's horizontal header and texts from its RowFooter at each paint, so nothing is cached here.
 * A change in either shows only after this widget is repainted.
 */
#include "foundation/ui/data_grid_footer.h"

#include "foundation/row_footer.h"
#include "foundation/ui/data_grid.h"

#include <QHeaderView>
#include <QPainter>

DataGridFooter::DataGridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("DataGridFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize DataGridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

QRect DataGridFooter::cellRect(int column) const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    if (header->isSectionHidden(column))
        return {};
    // The viewport position already includes horizontal scrolling, so it can be negative. A
    // section at 100 with width 80 covers 100 to 179, and its separator is drawn at 179.
    return QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
}

QString DataGridFooter::cellText(int column) const
{
    const RowFooter* footer = m_grid->footer();
    return footer ? footer->text(column) : QString();
}

void DataGridFooter::paintEvent(QPaintEvent*)
{
    const RowFooter* footer = m_grid->footer();
    if (!footer)
        return;
    const RowTableModel* rows = footer->shownRows()->rows();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    for (int c = 0; c < rows->columnCount(); ++c) {
        const QRect cell = cellRect(c);
        // Skips hidden columns and those scrolled wholly out of sight.
        if (cell.isEmpty() || cell.right() < 0 || cell.left() > width())
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.right(), 0, cell.right(), height());
        const QString text = footer->text(c);
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::ButtonText));
        const Qt::Alignment align =
            (rows->column(c).isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // Four pixels stay free on each side: an 80-pixel cell has 72 for text, and longer text is
        // elided.
        const QRect inner = cell.adjusted(4, 0, -4, 0);
        painter.drawText(inner, int(align),
                         fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}
