/*
 * Works out the footer texts of the columns, with sums over all rows or only those shown. Signals
 * from both models merely mark the cached sums as out of date; the adding is done in compute(),
 * when a sum is next asked for. Both sets of sums are kept by source column number.
 */
#include "foundation/row_footer.h"

RowFooter::RowFooter(RowFilterModel* shown, QObject* parent) : QObject(parent), m_shown(shown)
{
    RowTableModel* rows = shown->rows();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &RowFooter::invalidateAll);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &RowFooter::invalidateAll);
    connect(rows, &QAbstractItemModel::modelReset, this, &RowFooter::invalidateAll);
    connect(rows, &QAbstractItemModel::dataChanged, this, &RowFooter::invalidateAll);
    // Changes in the source itself affect both sets of sums; the signals of the filter model below
    // affect only the shown ones.
    connect(rows, &RowTableModel::columnChanged, this, &RowFooter::invalidateAll);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &RowFooter::invalidateShown);
    connect(shown, &QAbstractItemModel::rowsInserted, this, &RowFooter::invalidateShown);
    connect(shown, &QAbstractItemModel::rowsRemoved, this, &RowFooter::invalidateShown);
    connect(shown, &RowFilterModel::filterApplied, this, &RowFooter::invalidateShown);
}

void RowFooter::invalidateShown()
{
    // The signal goes out only on the step from clean to out of date. A burst of changes gives one
    // signal until a sum is read again.
    const bool was = m_shownDirty || m_allDirty;
    m_shownDirty = true;
    if (!was)
        emit changed();
}

void RowFooter::invalidateAll()
{
    const bool was = m_shownDirty || m_allDirty;
    m_shownDirty = true;
    // Set together with m_shownDirty, so out-of-date totals never leave the shown sums looking
    // current.
    m_allDirty = true;
    if (!was)
        emit changed();
}

void RowFooter::compute() const
{
    if (!m_shownDirty && !m_allDirty)
        return;
    const RowTableModel* rows = m_shown->rows();
    const int columns = rows->columnCount();
    QList<int> summed;
    for (int c = 0; c < columns; ++c)
        if (rows->column(c).footer.kind == GridFooter::Kind::Sum)
            summed << c;

    const QMetaType decimal = QMetaType::fromType<Decimal>();
    // A row's summed columns are read together: its values are packed.
    std::vector<QVariant> values(size_t(summed.size()));
    auto sumRows = [&](std::vector<Decimal>& sums, auto&& rowAt, int count) {
        // One place per model column, so sum() can use the column number directly; columns without
        // a sum stay zero.
        sums.assign(size_t(columns), Decimal());
        if (summed.isEmpty())
            return;
        for (int i = 0; i < count; ++i) {
            rows->values(rowAt(i), summed, values.data());
            // k counts the summed columns, not the model's: with columns 1 and 3 summed, values[1]
            // is added to sums[3].
            for (int k = 0; k < summed.size(); ++k) {
                const QVariant& v = values[size_t(k)];
                // A value that is neither a Decimal nor a 64-bit integer, such as an empty one,
                // adds nothing.
                const QMetaType type = v.metaType();
                if (type == decimal)
                    sums[size_t(summed[k])] += *static_cast<const Decimal*>(v.constData());
                else if (type.id() == QMetaType::LongLong)
                    sums[size_t(summed[k])] +=
                        Decimal::fromInt(*static_cast<const qlonglong*>(v.constData()));
            }
        }
    };
    const int all = rows->rowCount();
    // After a mere change of filter the totals still hold and are not added up again.
    if (m_allDirty)
        sumRows(
            m_allSums, [](int i) { return i; }, all);
    // With every row shown both sums are equal whatever the order, so the rows are read once.
    if (!m_shown->isFiltering() && m_shown->rowCount() == all)
        m_shownSums = m_allSums;
    else
        sumRows(
            m_shownSums, [this](int i) { return m_shown->sourceRowOf(i); }, m_shown->rowCount());
    m_shownDirty = false;
    m_allDirty = false;
}

Decimal RowFooter::sum(int column, bool allRows) const
{
    // Must come first: the sums have no entries before the first compute(), and at() throws for a
    // column outside them.
    compute();
    return (allRows ? m_allSums : m_shownSums).at(size_t(column));
}

int RowFooter::count(bool allRows) const
{
    // Read from the models directly, so it does not depend on compute().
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
        // Whole-number columns show their sum without decimals; others use the column's format, or
        // two decimals when it has none.
        if (c.type == CellType::Integer)
            return QString::number(total.wholePart());
        return total.format(c.format.isEmpty() ? QStringLiteral("0.00") : c.format);
    }
    }
    return {};
}
