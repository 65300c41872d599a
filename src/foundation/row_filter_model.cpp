#include "foundation/row_filter_model.h"

#include "foundation/decimal.h"

#include <stdexcept>

RowFilterModel::RowFilterModel(RowTableModel* rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_rows(rows)
{
    m_matcher.setCaseSensitivity(Qt::CaseInsensitive);
    setSourceModel(rows);
}

void RowFilterModel::setFilterFields(const QStringList& fields, Match match)
{
    QList<int> columns;
    for (const QString& field : fields) {
        const int c = m_rows->fieldIndex(field);
        if (c < 0)
            throw std::invalid_argument("no filter column " + field.toStdString());
        columns << c;
    }
    m_fields = columns;
    m_match = match;
    if (!m_text.isEmpty()) {
        invalidateFilter();
        emit filterApplied();
    }
}

void RowFilterModel::setFilterText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matcher.setPattern(text);
    invalidateFilter();
    emit filterApplied();
}

int RowFilterModel::sourceRowOf(int shownRow) const
{
    if (shownRow < 0 || shownRow >= rowCount())
        return -1;
    return mapToSource(index(shownRow, 0)).row();
}

int RowFilterModel::shownRowOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= m_rows->rowCount())
        return -1;
    return mapFromSource(m_rows->index(sourceRow, 0)).row();
}

bool RowFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    if (m_text.isEmpty())
        return true;
    for (const int c : m_fields) {
        const GridColumn& column = m_rows->column(c);
        const QVariant& v = m_rows->value(sourceRow, c);
        // Texts are matched as stored, without building a display text.
        const QString text = column.type == CellType::Text && !column.displayText &&
                                     v.metaType().id() == QMetaType::QString
                                 ? *static_cast<const QString*>(v.constData())
                                 : cellDisplayText(column, v);
        if (m_match == Match::StartsWith ? text.startsWith(m_text, Qt::CaseInsensitive)
                                         : m_matcher.indexIn(text) >= 0)
            return true;
    }
    return false;
}

bool RowFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant& a = m_rows->value(left.row(), left.column());
    const QVariant& b = m_rows->value(right.row(), right.column());
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == a.metaType())
        return a.value<Decimal>() < b.value<Decimal>();
    if (a.metaType().id() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}
