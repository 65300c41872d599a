#pragma once

#include "foundation/grid_column.h"
#include "foundation/packed_row.h"
#include "foundation/store.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class RowStream;

/// Rows of a list in memory, with named columns (GridColumn), for the list
/// windows and the logic behind them. One model serves three uses:
///
/// - cached editing of a master table: edits, new rows and deletions wait
///   until save(), which writes them all in one transaction by the table's
///   key column (a failure writes nothing and keeps them pending);
/// - write-on-leave editing: the pending change of a row is written when the
///   current row moves away from it, deletions at once;
/// - read-only query results.
///
/// Values are held in the column's type: Decimal for money and points, QDate
/// for dates, bool for yes/no, qlonglong for integers, QString for texts; no
/// value is an invalid QVariant. load() reads the first rows at once and the
/// rest in chunks from the event loop, so a long list shows its first screen
/// without waiting for the last row; the views hear of the rows read in
/// batches a few times a second, not after every chunk. Rows are held packed
/// (see PackedRow): a value is made when it is asked for.
class RowTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    /// Header role of the upper title of two-level column titles.
    static constexpr int GroupTitleRole = Qt::UserRole + 1;

    enum class EditMode { ReadOnly, Cached, WriteOnLeave };
    /// How a cached save writes: all in one transaction, or row by row, where
    /// the rows written before a failing one stay written.
    enum class SaveScope { OneTransaction, RowByRow };
    enum class RowState { Stored, Modified, Inserted };
    /// Asked before a user's edit is taken (after its type was checked);
    /// false refuses it and the old value stays. The check says why itself.
    using EditCheck = std::function<bool(int row, int column, const QVariant& value)>;

    RowTableModel(Store& store, const QList<GridColumn>& columns, QObject* parent = nullptr);
    ~RowTableModel() override;

    // --- Columns ------------------------------------------------------------
    const QList<GridColumn>& columns() const { return m_columns; }
    const GridColumn& column(int column) const { return m_columns.at(column); }
    /// The column of that field (letter case ignored), or -1.
    int fieldIndex(const QString& field) const;
    /// Columns hidden at run time.
    void setColumnHidden(int column, bool hidden);
    /// A title that follows a choice of the window (the grouping of a summary).
    void setColumnTitle(int column, const QString& title);
    /// Withholds every column whose right (GridColumn::right) `holds` denies
    /// and shows again those withheld before that it now grants. Datasets,
    /// prints and exports of the rows leave withheld columns out.
    void applyRights(const std::function<bool(const QString&)>& holds);
    void setFooter(int column, const GridFooter& footer);

    // --- Where edits go -----------------------------------------------------
    /// The program table the rows belong to and its key column (one of the
    /// model's columns, `BM` or the line key); throws std::invalid_argument
    /// for anything else.
    void setTable(const QString& table, const QString& keyField, EditMode mode);
    void setSaveScope(SaveScope scope) { m_scope = scope; }
    EditMode editMode() const { return m_mode; }
    void setEditCheck(EditCheck check) { m_check = std::move(check); }

    // --- Loading ------------------------------------------------------------
    /// Replaces the rows by those of a bound SELECT whose result columns are
    /// named like the model's fields (a field the result lacks stays empty).
    /// Forgets pending changes. Throws StoreError when the statement fails.
    void load(const QString& sql, const QVariantList& params = {});
    /// Reads the last statement again.
    void reload();
    /// No rows, no pending changes.
    void clear();
    bool isLoading() const { return m_stream != nullptr; }
    /// Reads the rows still to come now.
    void fetchAll();
    /// How many rows load() reads before it returns.
    void setFirstRows(int rows) { m_firstRows = qMax(1, rows); }

    // --- Values -------------------------------------------------------------
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const;
    /// The values of several columns of a row (ascending column numbers),
    /// read in one pass: out[i] for columns[i].
    void values(int row, const QList<int>& columns, QVariant* out) const;
    /// The text the cell shows.
    QString text(int row, int column) const;
    /// The UTF-8 of a cell that holds a text (empty for no value), as kept;
    /// false for a value of another type.
    bool textBytes(int row, int column, QByteArrayView* utf8) const
    {
        return m_rows.at(size_t(row)).values.textAt(column, utf8, &m_pool);
    }
    /// Sets a value from code (read-only columns included). The value is
    /// converted to the column's type; false when it cannot be.
    bool setValue(int row, int column, const QVariant& value);
    bool setValue(int row, const QString& field, const QVariant& value);
    /// Appends a row at the end and makes it current; -1 when the current
    /// row had to be written first and could not be.
    int appendRow(const QVariantMap& values = {});
    RowState rowState(int row) const { return m_rows.at(size_t(row)).state(); }

    // --- Current row --------------------------------------------------------
    int currentRow() const { return m_current; }
    /// Moves the current row (-1 for none). Leaving an edited row posts it:
    /// in write-on-leave mode it is written, and when that fails the current
    /// row stays where it was and false is returned.
    bool setCurrentRow(int row);
    /// Writes the current row now when it has a pending change (write-on-leave).
    bool postCurrentRow();

    // --- Pending changes ----------------------------------------------------
    bool hasPendingChanges() const { return m_pending > 0; }
    /// Writes every pending change; on failure nothing of it stays written
    /// (OneTransaction) and the changes stay pending. lastError() says why.
    bool save();
    /// Forgets pending changes by reading the rows again.
    void discardChanges();
    QString lastError() const { return m_lastError; }
    /// What kind of store failure lastError() is (a refused duplicate key,
    /// a lost connection …).
    StoreError::Kind lastErrorKind() const { return m_lastErrorKind; }

    /// Groups many changes from code into one repaint of the views.
    class BulkEdit
    {
    public:
        explicit BulkEdit(RowTableModel& model) : m_model(model) { ++m_model.m_bulk; }
        ~BulkEdit();
        BulkEdit(const BulkEdit&) = delete;
        BulkEdit& operator=(const BulkEdit&) = delete;

    private:
        RowTableModel& m_model;
    };

    // --- QAbstractItemModel ---------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /// Cached mode keeps the deletions for save(); write-on-leave mode
    /// deletes the stored rows at once (false, with postFailed, when it cannot).
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    /// A value converted to a column's type; nullopt with the reason when it
    /// cannot be (text that is not a number, too long a text …).
    static std::optional<QVariant> toColumnType(const GridColumn& column, const QVariant& value,
                                                QString* why = nullptr);
    /// What a user is told of a number, or a result, that its column cannot hold.
    static QString outOfRangeMessage() { return QStringLiteral("数值超出范围！"); }

signals:
    void loadFinished();
    void loadFailed(const QString& message);
    void currentRowChanged(int row, int previous);
    /// A user's edit was taken.
    void cellEdited(int row, int column, const QVariant& oldValue);
    /// The current row moved away from an edited row (and, in write-on-leave
    /// mode, wrote it).
    void rowPosted(int row);
    /// Writing a row or a deletion failed; the row stays pending.
    void postFailed(int row, const QString& message);
    /// A user's value did not fit the column; the old value stays.
    void editRefused(int row, int column, const QString& message);
    void pendingChanged(bool pending);
    /// A column's hidden flag or footer changed.
    void columnChanged(int column);

private:
    struct Row
    {
        PackedRow values;
        std::unique_ptr<PackedRow> original; ///< the stored values, kept from the first edit
        RowState state() const { return RowState(values.mark); }
        void setState(RowState state) { values.mark = uint8_t(state); }
    };
    /// Whether a column's texts go into the pool, and how often the pool
    /// held them already over the first rows.
    struct Pooling
    {
        bool pooled = true;
        int tried = 0;
        int found = 0;
        qint64 last = -1; ///< the pool's number of the column's text in the row before
    };
    static constexpr int PoolSample = 2000;

    void stopLoading();
    /// The blocks and the pool go with the last row read from the store.
    void forgetStoredRows();
    bool readRow(Row& row);
    void addText(int column, QByteArrayView utf8);
    void choosePooling();
    void readChunk();
    /// Tells the views of the rows read since the last time.
    void announceHeld();
    void finishLoading();
    void assignValue(int row, int column, const QVariant& value);
    void markStored(int row);
    void changePending(int delta);
    QVariant keyOf(const Row& row) const;
    void writeDelete(const QVariant& key);
    void writeUpdate(const Row& row);
    std::optional<QVariant> writeInsert(const Row& row);
    bool postRow(int row);
    bool saveRowByRow();
    bool saveInOneTransaction();

    Store& m_store;
    QList<GridColumn> m_columns;
    /// Of each withheld column: whether it is hidden once the right is given.
    QHash<int, bool> m_hiddenWhenGiven;
    mutable QHash<QString, int> m_fieldIndex;
    std::vector<Row> m_rows;
    QVariantList m_deletedKeys;

    QString m_table;
    int m_keyColumn = -1;
    QString m_keyName;
    bool m_generatedKey = false; ///< the line key, given by the store on insert
    QList<int> m_storedColumns;  ///< model columns that are columns of the table
    QStringList m_storedNames;   ///< their names in the table
    EditMode m_mode = EditMode::ReadOnly;
    SaveScope m_scope = SaveScope::OneTransaction;
    EditCheck m_check;

    QString m_sql;
    QVariantList m_params;
    std::unique_ptr<RowStream> m_stream;
    QList<int> m_sourceIndex; ///< per model column, its position in the result or -1
    PackedRow::Builder m_builder;
    ByteBlocks m_blocks; ///< the rows read from the store
    TextPool m_pool;     ///< the texts many of them share
    std::vector<Pooling> m_pooling;
    int m_sampled = 0;
    std::vector<Row> m_held; ///< read, not yet announced to the views
    qint64 m_announcedAt = 0;
    QString m_loadError;
    QTimer m_chunkTimer;
    int m_firstRows = 300;

    int m_current = -1;
    bool m_currentEdited = false;
    int m_pending = 0;
    int m_bulk = 0;
    bool m_bulkChanged = false;
    QString m_lastError;
    StoreError::Kind m_lastErrorKind = StoreError::Kind::Other;
};
