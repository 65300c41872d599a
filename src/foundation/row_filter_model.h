#pragma once

#include "foundation/row_table_model.h"

#include <QAbstractProxyModel>
#include <memory>
#include <vector>

/// The rows of a RowTableModel that a "过滤：" text lets through, in the
/// order shown. The text is looked for, without regard to letter case, in
/// the chosen columns of the rows already read; typing never reads the
/// table again. A row that is edited stays shown until the text changes,
/// so that it does not vanish under the cursor; new rows are shown at the
/// end whatever the text.
class RowFilterModel : public QAbstractProxyModel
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

    /// Orders the rows shown by a column; a column of -1 goes back to the
    /// order the rows were read in.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // --- QAbstractProxyModel ----------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    /// Column titles stay when no row is shown.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void filterApplied();

private:
    /// Per row of the model the case-folded UTF-8 texts of the filter
    /// columns, each after a separator that cannot be typed, kept one after
    /// the other in large blocks (a row's key is never split).
    class Keys
    {
    public:
        int size() const { return int(m_refs.size()); }
        void clear();
        void reserve(size_t rows) { m_refs.reserve(rows); }
        void append(QByteArrayView key) { m_refs.push_back(m_bytes.store(key)); }
        void replace(int row, QByteArrayView key) { m_refs[size_t(row)] = m_bytes.store(key); }
        void erase(int first, int last);
        QByteArrayView at(int row) const { return m_bytes.at(m_refs[size_t(row)]); }

    private:
        ByteBlocks m_bytes;
        std::vector<ByteBlocks::Ref> m_refs; ///< each row's key
    };

    bool accepts(int sourceRow) const;
    void ensureKeys(int rowCount) const;
    void keyOf(int sourceRow, QByteArray& key) const;
    void rebuild();
    void relayout();
    void sortShown();
    void renumber();

    void sourceRowsInserted(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void sourceReset();

    RowTableModel* m_rows;
    QList<int> m_fields;
    Match m_match = Match::Contains;
    QString m_text;
    QByteArray m_needle; ///< the text case-folded in UTF-8, as looked for in the keys
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    std::vector<int> m_shown;    ///< shown row → row of the model
    std::vector<int> m_position; ///< row of the model → shown row, or -1
    /// Built when first needed, and while the rows are read once the filter
    /// columns are set.
    mutable Keys m_keys;
};
