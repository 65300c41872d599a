#pragma once

#include "foundation/row_table_model.h"

#include <QSortFilterProxyModel>
#include <QStringMatcher>

/// The rows of a RowTableModel that a "过滤：" text lets through, in the
/// order shown. The text is looked for, without regard to letter case, in
/// the chosen columns of the rows already read; typing never reads the
/// table again.
class RowFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum class Match { Contains, StartsWith };

    explicit RowFilterModel(RowTableModel* rows, QObject* parent = nullptr);

    RowTableModel* rows() const { return m_rows; }

    /// The columns the text is looked for in (fields, letter case ignored);
    /// throws std::invalid_argument for a field the model does not have.
    void setFilterFields(const QStringList& fields, Match match = Match::Contains);
    /// Empty text lets every row through.
    void setFilterText(const QString& text);
    QString filterText() const { return m_text; }
    bool isFiltering() const { return !m_text.isEmpty(); }

    /// The row of the underlying model shown at this position, and back (-1 when not shown).
    int sourceRowOf(int shownRow) const;
    int shownRowOf(int sourceRow) const;

signals:
    void filterApplied();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    RowTableModel* m_rows;
    QList<int> m_fields;
    Match m_match = Match::Contains;
    QString m_text;
    QStringMatcher m_matcher;
};
