/*
 * Draws column titles, with a shared upper title over neighbouring columns that have the same
 * group text. The group text is asked from the model each time, so it is never out of step with
 * the column specs. One grouped column is enough to make sectionSizeFromContents double the
 * height, and paintSection then splits grouped sections into two halves.
 */
#include "foundation/ui/data_grid_header.h"

#include "foundation/row_table_model.h"

#include <QPainter>
#include <QStyleOptionHeader>

DataGridHeader::DataGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString DataGridHeader::groupOf(int logicalIndex) const
{
    if (!model())
        return {};
    return model()
        ->headerData(logicalIndex, Qt::Horizontal, RowTableModel::GroupTitleRole)
        .toString();
}

bool DataGridHeader::hasGroups() const
{
    // Hidden columns count too, so a group title on one of them keeps the header two rows high.
    for (int i = 0; i < count(); ++i)
        if (!groupOf(i).isEmpty())
            return true;
    return false;
}

QRect DataGridHeader::groupRect(int logicalIndex) const
{
    const QString group = groupOf(logicalIndex);
    if (group.isEmpty())
        return {};
    // Hidden columns inside a run neither break it nor take room.
    auto belongs = [&](int visual) {
        const int logical = this->logicalIndex(visual);
        return isSectionHidden(logical) || groupOf(logical) == group;
    };
    // The search runs in visual order and so follows moved columns. With the titles A, A, B, A,
    // the first run covers two columns and the last A stands alone.
    const int visual = visualIndex(logicalIndex);
    int first = visual;
    int last = visual;
    while (first > 0 && belongs(first - 1))
        --first;
    while (last + 1 < count() && belongs(last + 1))
        ++last;
    int left = -1;
    int right = -1;
    for (int v = first; v <= last; ++v) {
        const int logical = this->logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        const int x = sectionViewportPosition(logical);
        if (left < 0)
            left = x;
        right = x + sectionSize(logical);
    }
    return QRect(left, 0, right - left, height() / 2);
}

void DataGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // A column without a group uses the full height for its own title, even beside grouped ones.
    if (!hasGroups() || groupOf(logicalIndex).isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // With an odd height the lower half gets the extra pixel: 45 splits into 22 and 23.
    const int upper = rect.height() / 2;
    QHeaderView::paintSection(painter, rect.adjusted(0, upper, 0, 0), logicalIndex);

    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = groupRect(logicalIndex);
    option.rect.setTop(rect.top());
    // Must follow setTop, which moves the top edge and so changes the height.
    option.rect.setHeight(upper);
    option.section = logicalIndex;
    option.text = groupOf(logicalIndex);
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    // Each section draws the title of the whole run but lets through only its own upper part. The
    // pieces join into one centred title, whichever sections are repainted.
    painter->setClipRect(option.rect.intersected(rect.adjusted(0, 0, 0, -(rect.height() - upper))));
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

QSize DataGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (hasGroups())
        size.setHeight(size.height() * 2);
    return size;
}
