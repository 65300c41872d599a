#include "foundation/row_footer.h"

RowFooter::RowFooter(RowFilterModel* shown, QObject* parent) : QObject(parent), m_shown(shown)
{
    RowTableModel* rows = shown->rows();
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(shown), static_cast<QAbstractItemModel*>(rows)}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowFooter::invalidate);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RowFooter::invalidate);
        connect(model, &QAbstractItemModel::modelReset, this, &RowFooter::invalidate);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RowFooter::invalidate);
        connect(model, &QAbstractItemModel::dataChanged, this, &RowFooter::invalidate);
    }
    connect(shown, &RowFilterModel::filterApplied, this, &RowFooter::invalidate);
    connect(rows, &RowTableModel::columnChanged, this, &RowFooter::invalidate);
}

void RowFooter::invalidate()
{
    if (m_dirty)
        return;
    m_dirty = true;
    emit changed();
}

void RowFooter::compute() const
{
    if (!m_dirty)
        return;
    const RowTableModel* rows = m_shown->rows();
    const int columns = rows->columnCount();
    m_shownSums.assign(size_t(columns), Decimal());
    m_allSums.assign(size_t(columns), Decimal());

    QList<int> summed;
    for (int c = 0; c < columns; ++c)
        if (rows->column(c).footer.kind == GridFooter::Kind::Sum)
            summed << c;
    if (!summed.isEmpty()) {
        auto add = [&](std::vector<Decimal>& sums, int row) {
            for (const int c : summed) {
                const QVariant& v = rows->value(row, c);
                if (v.metaType() == QMetaType::fromType<Decimal>())
                    sums[size_t(c)] += v.value<Decimal>();
                else if (!v.isNull() && v.canConvert<qlonglong>())
                    sums[size_t(c)] += Decimal::fromInt(v.toLongLong());
            }
        };
        const int all = rows->rowCount();
        for (int r = 0; r < all; ++r)
            add(m_allSums, r);
        if (!m_shown->isFiltering() && m_shown->rowCount() == all) {
            m_shownSums = m_allSums;
        } else {
            const int shown = m_shown->rowCount();
            for (int r = 0; r < shown; ++r)
                add(m_shownSums, m_shown->sourceRowOf(r));
        }
    }
    m_dirty = false;
}

Decimal RowFooter::sum(int column, bool allRows) const
{
    compute();
    return (allRows ? m_allSums : m_shownSums).at(size_t(column));
}

int RowFooter::count(bool allRows) const
{
    return allRows ? m_shown->rows()->rowCount() : m_shown->rowCount();
}

QString RowFooter::text(int column) const
{
    const GridColumn& c = m_shown->rows()->column(column);
    switch (c.footer.kind) {
    case GridFooter::Kind::None:
        return {};
    case GridFooter::Kind::Text:
        return c.footer.text;
    case GridFooter::Kind::Count:
        return c.footer.text + QString::number(count(c.footer.allRows)) + c.footer.suffix;
    case GridFooter::Kind::Sum: {
        const Decimal total = sum(column, c.footer.allRows);
        if (c.type == CellType::Integer)
            return QString::number(total.wholePart());
        return total.format(c.format.isEmpty() ? QStringLiteral("0.00") : c.format);
    }
    }
    return {};
}
