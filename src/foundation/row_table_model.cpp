/*
 * Feeds a table view with the rows of a SELECT and writes edits back to one table. load() reads
 * the first rows at once and leaves the rest to a timer, whose chunks gather in m_held and join
 * m_rows now and then; work that needs the full list calls fetchAll() first. An edit passes
 * toColumnType() and assignValue(), which keeps a copy of the stored row and counts the row in
 * m_pending. Depending on the edit mode, rows are written when the cursor leaves them or together
 * by save(). setTable() must have named table and key before anything is written.
 */
#include "foundation/row_table_model.h"

#include "foundation/decimal.h"
#include "foundation/row_stream.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <limits>
#include <stdexcept>

namespace {

// A chunk of rows read from the event loop stays short enough for typing
// in the filter box to keep up.
constexpr qint64 ChunkMilliseconds = 12;
// The views hear of new rows this often: each time they lay out and paint
// the viewport and the scroll bar again.
constexpr qint64 AnnounceMilliseconds = 160;

bool isDecimal(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

// An empty text and no value are alike: committing an untouched empty
// cell is no edit.
bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

// Decides whether a change is an edit at all, for assignValue(), setData() and writeUpdate().
// Values of different types count as different even when they look alike, so both sides must
// already be in the column's type: the text "5" is not the integer 5.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isEmptyValue(a) || isEmptyValue(b))
        return isEmptyValue(a) == isEmptyValue(b);
    if (isDecimal(a) && isDecimal(b))
        return a.value<Decimal>() == b.value<Decimal>();
    return a.metaType() == b.metaType() && a == b;
}

QString trimmedText(const QVariant& v)
{
    return v.toString().trimmed();
}

bool isBlankText(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString && trimmedText(v).isEmpty();
}

// A value as the store gives it, in the column's type. The store's own
// values are trusted: anything that does not convert reads as no value.
QVariant fromStore(const GridColumn& column, const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (column.type) {
    case CellType::Text:
        return v.toString();
    case CellType::Decimal:
        try {
            return QVariant::fromValue(Decimal::fromVariant(v));
        } catch (const std::exception&) {
            return {};
        }
    case CellType::Integer:
        return QVariant(v.toLongLong());
    case CellType::YesNo:
        if (v.metaType().id() == QMetaType::QString) {
            const QString t = trimmedText(v);
            return QVariant(t == QLatin1String("T") || t == QLatin1String("1") ||
                            t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        return QVariant(v.toBool());
    case CellType::Date: {
        if (v.metaType().id() == QMetaType::QDate)
            return v;
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().date();
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case CellType::DateTime: {
        if (v.metaType().id() == QMetaType::QDateTime)
            return v;
        const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case CellType::Time: {
        if (v.metaType().id() == QMetaType::QTime)
            return v;
        const QTime t = QTime::fromString(v.toString(), Qt::ISODate);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case CellType::Other:
        break;
    }
    return v;
}

// Binds a decimal through dbValue(), as Qt's drivers know nothing of a Decimal held in a QVariant;
// other types pass as they are.
QVariant toStore(const QVariant& v)
{
    if (isDecimal(v))
        return dbValue(v.value<Decimal>());
    return v;
}

} // namespace

// --- Construction and columns --------------------------------------------------

RowTableModel::RowTableModel(Store& store, const QList<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_columns(columns)
{
    // Single shot with no interval: readChunk() runs when the event loop gets to it and starts the
    // timer again itself while rows remain, so input is handled between chunks.
    m_chunkTimer.setSingleShot(true);
    m_chunkTimer.setInterval(0);
    connect(&m_chunkTimer, &QTimer::timeout, this, &RowTableModel::readChunk);
}

RowTableModel::~RowTableModel() = default;

int RowTableModel::fieldIndex(const QString& field) const
{
    // Asked per value by name (a document's lines, footers): remembered by
    // the spelling asked for.
    if (const auto found = m_fieldIndex.constFind(field); found != m_fieldIndex.constEnd())
        return *found;
    int index = -1;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    m_fieldIndex.insert(field, index);
    return index;
}

// A withheld column stays hidden whatever is asked; the wish is kept in m_hiddenWhenGiven, and
// applyRights() puts it into effect when the right comes back.
void RowTableModel::setColumnHidden(int column, bool hidden)
{
    if (m_columns[column].withheld) { // a right, not a view, decides those
        m_hiddenWhenGiven.insert(column, hidden);
        hidden = true;
    }
    if (m_columns[column].hidden == hidden)
        return;
    m_columns[column].hidden = hidden;
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnChanged(column);
}

void RowTableModel::setColumnTitle(int column, const QString& title)
{
    if (m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnChanged(column);
}

// Asks holds() about the columns that name a right and acts on a change alone, so it can be run
// again whenever the rights differ.
void RowTableModel::applyRights(const std::function<bool(const QString&)>& holds)
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].right.isEmpty())
            continue;
        const bool withheld = !holds(m_columns[c].right);
        if (withheld == m_columns[c].withheld)
            continue;
        if (withheld) {
            // The order matters: setColumnHidden() runs while the column is not yet marked
            // withheld. With the mark set first it would store true over the wish just remembered,
            // and a column shown before would stay hidden once the right returned.
            m_hiddenWhenGiven.insert(c, m_columns[c].hidden);
            setColumnHidden(c, true);
            m_columns[c].withheld = true;
        } else {
            // Here the mark goes first, or setColumnHidden() would take the remembered value as a
            // wish on a withheld column and keep it hidden.
            m_columns[c].withheld = false;
            setColumnHidden(c, m_hiddenWhenGiven.take(c)); // hidden by design stays hidden
        }
        emit columnChanged(c); // also when only the withheld mark changed
    }
}

void RowTableModel::setFooter(int column, const GridFooter& footer)
{
    m_columns[column].footer = footer;
    emit columnChanged(column);
}

// Binds the model to the table that edits are written to. The checks come before the first member
// is set, so a throw leaves the earlier binding as it was. The line key counts as a key only for a
// table that keeps an order.
void RowTableModel::setTable(const QString& table, const QString& keyField, EditMode mode)
{
    const TableDef* def = schema::table(table);
    if (!def)
        throw std::invalid_argument("unknown table " + table.toStdString());
    const int key = fieldIndex(keyField);
    const bool lineKey =
        def->keepsOrder && keyField.compare(schema::lineKey, Qt::CaseInsensitive) == 0;
    if (key < 0 || (!lineKey && !def->column(keyField)))
        throw std::invalid_argument("no key column " + keyField.toStdString());

    m_table = def->name;
    m_keyColumn = key;
    m_keyName = lineKey ? schema::lineKey : def->column(keyField)->name;
    m_generatedKey = lineKey;
    m_mode = mode;
    // The two lists run in parallel: column m_storedColumns[i] is written under m_storedNames[i].
    // Columns the table does not have, such as those of a join, are left out and so stay out of
    // UPDATE and INSERT. The names are in the schema's spelling, not the query's.
    m_storedColumns.clear();
    m_storedNames.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString& field = m_columns[i].field;
        if (def->keepsOrder && field.compare(schema::lineKey, Qt::CaseInsensitive) == 0) {
            m_storedColumns << i;
            m_storedNames << schema::lineKey;
        } else if (const ColumnDef* c = def->column(field)) {
            m_storedColumns << i;
            m_storedNames << c->name;
        }
    }
}

// --- Loading -----------------------------------------------------------------------

void RowTableModel::stopLoading()
{
    // Ends a running load without a signal. Rows read but not yet announced are dropped, so a
    // caller must be about to replace or empty the list.
    m_chunkTimer.stop();
    m_stream.reset();
    m_held.clear();
    m_loadError.clear();
}

// Replaces the list with the result of a new query; edits not yet saved are lost with the old
// rows. Up to m_firstRows rows are there on return, later ones arrive through readChunk(). A
// failure before the first row is thrown, a later one keeps the rows read and is reported by
// loadFailed().
void RowTableModel::load(const QString& sql, const QVariantList& params)
{
    stopLoading();
    m_sql = sql;
    m_params = params;
    const int previous = m_current;
    beginResetModel();
    m_rows.clear();
    forgetStoredRows();
    m_deletedKeys.clear();
    m_current = -1;
    m_currentEdited = false;
    const bool hadPending = m_pending > 0;
    m_pending = 0;
    try {
        m_stream = m_store.openStream(sql, params, m_firstRows);
    } catch (...) {
        // A reset once begun must be ended before the exception leaves, or the views would go on
        // waiting for its end.
        endResetModel();
        if (hadPending)
            emit pendingChanged(false);
        throw;
    }
    // Columns are matched to the result by name; -1 marks one the query does not return, which
    // readRow() then skips.
    m_sourceIndex.clear();
    for (const GridColumn& c : m_columns)
        m_sourceIndex << m_stream->columnIndex(c.field);
    // The last text remembered per column is a number in the old pool, which is gone, so the
    // sampling starts anew with the new rows.
    m_pooling.assign(size_t(m_columns.size()), Pooling());
    m_sampled = 0;

    bool more = true;
    // A result of exactly m_firstRows rows leaves more at true, as its end has not been seen yet;
    // the first chunk then finds it.
    while (int(m_rows.size()) < m_firstRows) {
        Row row;
        if (!readRow(row)) {
            more = false;
            break;
        }
        m_rows.push_back(std::move(row));
    }
    if (m_rows.empty() && !m_loadError.isEmpty()) {
        // The statement failed on its first step: as a failure to run it.
        const QString error = m_loadError;
        stopLoading();
        endResetModel();
        if (hadPending)
            emit pendingChanged(false);
        throw StoreError(error);
    }
    endResetModel();
    m_announcedAt = QDateTime::currentMSecsSinceEpoch();
    if (hadPending)
        emit pendingChanged(false);
    if (previous != -1)
        emit currentRowChanged(-1, previous);
    if (more)
        m_chunkTimer.start();
    else
        finishLoading();
}

// To be called with m_rows and m_held already empty: packed rows name pooled texts by their number
// in m_pool and could not be read without it.
void RowTableModel::forgetStoredRows()
{
    m_rows.shrink_to_fit();
    m_blocks.clear();
    m_pool.clear();
}

void RowTableModel::reload()
{
    if (!m_sql.isEmpty())
        load(m_sql, m_params);
}

void RowTableModel::clear()
{
    stopLoading();
    beginResetModel();
    m_rows.clear();
    forgetStoredRows();
    m_deletedKeys.clear();
    const int previous = m_current;
    m_current = -1;
    m_currentEdited = false;
    const bool hadPending = m_pending > 0;
    m_pending = 0;
    endResetModel();
    if (hadPending)
        emit pendingChanged(false);
    if (previous != -1)
        emit currentRowChanged(-1, previous);
}

// Reads the next row of the stream. False means the end or a failure; m_loadError tells which,
// being empty at a plain end.
bool RowTableModel::readRow(Row& row)
{
    try {
        if (!m_stream->next())
            return false;
    } catch (const StoreError& e) {
        m_loadError = e.message();
        return false;
    }
    using Kind = RowStream::Kind;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int source = m_sourceIndex[i];
        if (source < 0)
            continue;
        const Kind kind = m_stream->kind(source);
        if (kind == Kind::Null)
            continue;
        const GridColumn& column = m_columns[i];
        // Values go in as the engine gave them, read in their stored types;
        // only what comes in another form is converted through a QVariant.
        switch (column.type) {
        case CellType::Text:
            // These three go through the QVariant, whose text differs from the engine's bytes: a
            // flag sent as "t" becomes "true".
            if (kind != Kind::Bool && kind != Kind::DateTime && kind != Kind::Time) {
                addText(i, m_stream->bytes(source));
                continue;
            }
            break;
        case CellType::Decimal:
            if (const std::optional<Decimal> d = m_stream->decimal(source))
                m_builder.decimal(i, *d);
            continue;
        case CellType::Integer:
            if (kind == Kind::Integer) {
                m_builder.integer(i, m_stream->integer(source));
                continue;
            }
            break;
        case CellType::YesNo:
            if (kind == Kind::Integer) {
                m_builder.boolean(i, m_stream->integer(source) != 0);
                continue;
            }
            if (kind == Kind::Bool) {
                const QByteArrayView b = m_stream->bytes(source);
                m_builder.boolean(i, !b.isEmpty() && (b[0] == 't' || b[0] == '1'));
                continue;
            }
            break;
        case CellType::Date:
            // An invalid date means the form was right but there is no such day, and the cell
            // stays empty. Nullopt means another form, which goes on to fromStore().
            if (const std::optional<QDate> d = m_stream->isoDate(source)) {
                if (d->isValid())
                    m_builder.date(i, *d);
                continue;
            }
            break;
        default:
            break;
        }
        m_builder.variant(i, fromStore(column, m_stream->variant(source)));
    }
    row.values = m_builder.take(&m_blocks);
    if (m_sampled < PoolSample && ++m_sampled == PoolSample)
        choosePooling();
    return true;
}

// Keeps a text either in the row itself or once in m_pool, with the row holding its number. The
// counters tried and found record how often a text was already known, for choosePooling().
void RowTableModel::addText(int column, QByteArrayView utf8)
{
    // A text of a few bytes takes no more room than its number would.
    Pooling& p = m_pooling[size_t(column)];
    if (!p.pooled || utf8.size() < 4) {
        m_builder.text(column, utf8);
        return;
    }
    // The lines of one document follow each other: the same text as the
    // row before needs no look-up.
    if (p.last < 0 || m_pool.text(quint32(p.last)) != utf8) {
        // The pool's size tells whether add() made a new entry. The texts east, east, west, east
        // give tried 4 and found 2: one repeat of the row before and one found by the look-up.
        const int before = m_pool.size();
        p.last = qint64(m_pool.add(utf8));
        if (m_pool.size() == before)
            ++p.found;
    } else {
        ++p.found;
    }
    ++p.tried;
    m_builder.pooledText(column, quint32(p.last));
}

// Fewer than one repeat in ten ends the pooling: of 200 texts tried, 19 found give 190 < 200 and
// stop it, 20 keep it. A column that tried none has 0 < 0 and stays pooled. Numbers already given
// out stay valid, as the pool itself is kept.
void RowTableModel::choosePooling()
{
    // A column whose first rows seldom repeat a text keeps its texts in
    // the rows: the pool's number and entry would only add to them.
    for (Pooling& p : m_pooling)
        if (p.pooled && p.found * 10 < p.tried)
            p.pooled = false;
}

void RowTableModel::announceHeld()
{
    m_announcedAt = QDateTime::currentMSecsSinceEpoch();
    if (m_held.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(m_held.size()) - 1);
    m_rows.reserve(m_rows.size() + m_held.size());
    for (Row& row : m_held)
        m_rows.push_back(std::move(row));
    m_held.clear();
    endInsertRows();
}

void RowTableModel::readChunk()
{
    if (!m_stream)
        return;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    while (clock.elapsed() < ChunkMilliseconds) {
        Row row;
        if (!readRow(row)) {
            more = false;
            break;
        }
        m_held.push_back(std::move(row));
    }
    // Rows wait in m_held across chunks until AnnounceMilliseconds have passed. At the end they go
    // out at once, since no later chunk would deliver them.
    if (!more || QDateTime::currentMSecsSinceEpoch() - m_announcedAt >= AnnounceMilliseconds)
        announceHeld();
    if (more)
        m_chunkTimer.start();
    else
        finishLoading();
}

// Reads the rest of the result in one go and blocks until it is in. appendRow(), save() and
// removeRows() call it so that they work on the complete list; after a finished load it does
// nothing.
void RowTableModel::fetchAll()
{
    if (!m_stream)
        return;
    m_chunkTimer.stop();
    for (;;) {
        Row row;
        if (!readRow(row))
            break;
        m_held.push_back(std::move(row));
    }
    announceHeld();
    finishLoading();
}

// Ends the load for both ways of reading. The error is copied out and the stream dropped before a
// signal is sent, so a slot that calls load() meets no leftovers of this one.
void RowTableModel::finishLoading()
{
    std::vector<Row>().swap(m_held);
    const QString error = m_loadError;
    m_stream.reset();
    m_loadError.clear();
    if (!error.isEmpty()) {
        emit loadFailed(error);
        return;
    }
    emit loadFinished();
}

// --- Values --------------------------------------------------------------------------

QVariant RowTableModel::value(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(size_t(row)).values.value(column, &m_pool);
}

void RowTableModel::values(int row, const QList<int>& columns, QVariant* out) const
{
    m_rows.at(size_t(row)).values.pick(columns, out, &m_pool);
}

QVariant RowTableModel::value(int row, const QString& field) const
{
    const int column = fieldIndex(field);
    return column < 0 ? QVariant() : value(row, column);
}

QString RowTableModel::text(int row, int column) const
{
    return cellDisplayText(m_columns[column], value(row, column));
}

// Turns a given value into the column's type or refuses it with a message for the user in why.
// Nullopt is the refusal, while an empty QVariant inside the result is a valid answer and means no
// value.
std::optional<QVariant> RowTableModel::toColumnType(const GridColumn& column, const QVariant& v,
                                                    QString* why)
{
    auto refuse = [&](const QString& text) -> std::optional<QVariant> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (v.isNull())
        return QVariant();
    // Clearing a number or date cell can leave blank text; it means no value and is not refused as
    // a wrong number. Text columns keep their blanks.
    if (column.type != CellType::Text && column.type != CellType::Other && isBlankText(v))
        return QVariant();

    switch (column.type) {
    case CellType::Text: {
        const QString text = v.toString();
        if (column.length > 0 && text.size() > column.length)
            return refuse(
                QStringLiteral("“%1”最多只能输入%2个字！").arg(column.title).arg(column.length));
        return QVariant(text);
    }
    case CellType::Decimal: {
        std::optional<Decimal> d;
        bool outOfRange = false;
        if (isDecimal(v)) {
            d = v.value<Decimal>();
        } else if (v.metaType().id() == QMetaType::QString) {
            d = Decimal::parse(trimmedText(v), &outOfRange);
        } else {
            try {
                d = Decimal::fromVariant(v);
            } catch (const std::overflow_error&) {
                outOfRange = true;
            } catch (const std::exception&) {
            }
        }
        // Two ways to be too large: the number did not fit a Decimal, or it has more whole digits
        // than the column allows. This is tested before !d, because an out-of-range number can
        // leave d empty and would then be reported as no number.
        if (outOfRange || (d && !d->fitsWholeDigits(column.wholeDigits)))
            return refuse(outOfRangeMessage());
        if (!d)
            return refuse(QStringLiteral("“%1”只能输入数字！").arg(column.title));
        return QVariant::fromValue(*d);
    }
    case CellType::Integer: {
        bool ok = false;
        const qlonglong n = v.metaType().id() == QMetaType::QString ? trimmedText(v).toLongLong(&ok)
                                                                    : v.toLongLong(&ok);
        // The value is held in 64 bits but kept to the range of an int: 3000000000 is refused.
        if (!ok || n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
            return refuse(QStringLiteral("“%1”只能输入整数！").arg(column.title));
        return QVariant(n);
    }
    case CellType::YesNo:
        if (v.metaType().id() == QMetaType::QString) {
            const QString t = trimmedText(v);
            return QVariant(t == QLatin1String("T") || t == QLatin1String("1") ||
                            t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        return QVariant(v.toBool());
    case CellType::Date: {
        QDate d;
        if (v.metaType().id() == QMetaType::QDate)
            d = v.toDate();
        else if (v.metaType().id() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else
            d = QDate::fromString(trimmedText(v), QStringLiteral("yyyy-M-d"));
        if (!d.isValid())
            return refuse(
                QStringLiteral("“%1”请输入正确的日期（如2024-11-18）！").arg(column.title));
        return QVariant(d);
    }
    case CellType::DateTime: {
        const QDateTime d = v.metaType().id() == QMetaType::QDateTime
                                ? v.toDateTime()
                                : QDateTime::fromString(trimmedText(v), Qt::ISODate);
        if (!d.isValid())
            return refuse(QStringLiteral("“%1”请输入正确的日期和时间！").arg(column.title));
        return QVariant(d);
    }
    case CellType::Time: {
        const QTime t = v.metaType().id() == QMetaType::QTime
                            ? v.toTime()
                            : QTime::fromString(trimmedText(v), Qt::ISODate);
        if (!t.isValid())
            return refuse(QStringLiteral("“%1”请输入正确的时间！").arg(column.title));
        return QVariant(t);
    }
    case CellType::Other:
        break;
    }
    return v;
}

// For changes made by the program: it converts as setData() does but asks neither the read-only
// mark nor m_check, and emits no cellEdited().
bool RowTableModel::setValue(int row, int column, const QVariant& value)
{
    QString why;
    const auto converted = toColumnType(m_columns[column], value, &why);
    if (!converted) {
        m_lastError = why;
        m_lastErrorKind = StoreError::Kind::Other;
        return false;
    }
    assignValue(row, column, *converted);
    return true;
}

bool RowTableModel::setValue(int row, const QString& field, const QVariant& value)
{
    const int column = fieldIndex(field);
    return column >= 0 && setValue(row, column, value);
}

// Puts in a value already converted to the column's type and does the bookkeeping of an edit.
// Equal values end here, so committing a cell unchanged does not make its row Modified.
void RowTableModel::assignValue(int row, int column, const QVariant& value)
{
    Row& r = m_rows[size_t(row)];
    if (sameValue(r.values.value(column, &m_pool), value))
        return;
    // The first edit of a stored row copies its values: writeUpdate() compares against them and
    // keyOf() takes the stored key from them. Later edits find the row Modified and keep that
    // first copy. An Inserted row has nothing stored to compare with.
    if (r.state() == RowState::Stored && m_mode != EditMode::ReadOnly) {
        r.original = std::make_unique<PackedRow>(r.values);
        r.setState(RowState::Modified);
        changePending(+1);
    }
    r.values.setValue(column, value, int(m_columns.size()), &m_pool);
    if (row == m_current)
        m_currentEdited = true;
    if (m_bulk > 0) {
        m_bulkChanged = true;
        return;
    }
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

// Guards may nest: the count reaches zero with the outermost one, which then announces the whole
// table in one signal in place of one per cell. Without a change nothing is sent.
RowTableModel::BulkEdit::~BulkEdit()
{
    if (--m_model.m_bulk == 0 && m_model.m_bulkChanged) {
        m_model.m_bulkChanged = false;
        if (m_model.rowCount() > 0)
            emit m_model.dataChanged(m_model.index(0, 0), m_model.index(m_model.rowCount() - 1,
                                                                        m_model.columnCount() - 1));
    }
}

// Returns the index of the new row, or -1 when the current row could not be written. fetchAll()
// comes first, or rows still streaming would land below the new one.
int RowTableModel::appendRow(const QVariantMap& values)
{
    fetchAll();
    if (m_mode == EditMode::WriteOnLeave && !postCurrentRow())
        return -1;
    if (m_current >= 0 && m_currentEdited && m_mode != EditMode::WriteOnLeave)
        emit rowPosted(m_current);

    Row row;
    QVariantList given;
    for (const GridColumn& c : m_columns) {
        QVariant v;
        // Names match without regard to case. A value the column refuses becomes no value, and the
        // row is still added.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.key().compare(c.field, Qt::CaseInsensitive) == 0)
                v = toColumnType(c, it.value()).value_or(QVariant());
        given << v;
    }
    row.values = PackedRow::fromValues(given);
    // In a read-only list the row counts as stored, so it is not pending and save() has nothing to
    // write.
    row.setState(m_mode == EditMode::ReadOnly ? RowState::Stored : RowState::Inserted);
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    if (m_mode != EditMode::ReadOnly)
        changePending(+1);

    const int previous = m_current;
    m_current = at;
    // Set though nothing was typed, so that leaving the new row settles it like an edited one.
    m_currentEdited = true;
    emit currentRowChanged(at, previous);
    return at;
}

// Signals when the count leaves or reaches zero: 0 to 1 emits true, 1 to 2 is silent, 1 to 0 emits
// false.
void RowTableModel::changePending(int delta)
{
    const bool before = m_pending > 0;
    m_pending += delta;
    if (before != (m_pending > 0))
        emit pendingChanged(m_pending > 0);
}

// --- Current row --------------------------------------------------------------------

bool RowTableModel::setCurrentRow(int row)
{
    if (row == m_current)
        return true;
    if (row < -1 || row >= rowCount())
        return false;
    // The row being left is settled first. In WriteOnLeave mode a failed write returns false with
    // the cursor still on that row, so its values can be corrected.
    if (m_current >= 0 && m_currentEdited) {
        if (m_mode == EditMode::WriteOnLeave) {
            if (!postRow(m_current))
                return false;
        } else {
            emit rowPosted(m_current);
        }
    }
    const int previous = m_current;
    m_current = row;
    m_currentEdited = false;
    emit currentRowChanged(row, previous);
    return true;
}

bool RowTableModel::postCurrentRow()
{
    if (m_current < 0 || m_mode != EditMode::WriteOnLeave)
        return true;
    if (!postRow(m_current))
        return false;
    m_currentEdited = false;
    return true;
}

// Writes one row outside of save(). On a StoreError the row keeps its state and its original copy,
// so it stays pending and can be tried again.
bool RowTableModel::postRow(int row)
{
    Row& r = m_rows[size_t(row)];
    if (r.state() == RowState::Stored)
        return true;
    m_lastError.clear();
    m_lastErrorKind = StoreError::Kind::Other;
    try {
        // The row is Modified or Inserted here. writeInsert() returns a key when the store made
        // it; it must go into the row, since later updates and deletes find the row by it.
        if (r.state() == RowState::Modified) {
            writeUpdate(r);
        } else if (const auto key = writeInsert(r)) {
            r.values.setValue(m_keyColumn, *key, int(m_columns.size()), &m_pool);
            emit dataChanged(index(row, m_keyColumn), index(row, m_keyColumn));
        }
    } catch (const StoreError& e) {
        m_lastError = e.message();
        m_lastErrorKind = e.kind();
        emit postFailed(row, m_lastError);
        return false;
    }
    markStored(row);
    emit rowPosted(row);
    return true;
}

// --- Writing -------------------------------------------------------------------------

QVariant RowTableModel::keyOf(const Row& row) const
{
    // The key cell itself may have been edited. With A1 changed to A2 the table still holds A1, so
    // a Modified row is addressed by its original key.
    return (row.state() == RowState::Modified ? *row.original : row.values)
        .value(m_keyColumn, &m_pool);
}

void RowTableModel::writeDelete(const QVariant& key)
{
    m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_keyName),
                    {toStore(key)});
}

void RowTableModel::writeUpdate(const Row& row)
{
    QStringList sets;
    QVariantList params;
    const QVariantList values = row.values.values(int(m_columns.size()), &m_pool);
    const QVariantList original = row.original->values(int(m_columns.size()), &m_pool);
    for (int i = 0; i < m_storedColumns.size(); ++i) {
        const int c = m_storedColumns[i];
        if (!sameValue(values[c], original[c])) {
            sets << m_storedNames[i] + QStringLiteral(" = ?");
            params << toStore(values[c]);
        }
    }
    // A value typed back to what it was leaves the row Modified with nothing to set, and an UPDATE
    // without assignments is no valid SQL. The caller then marks the row stored without a
    // statement.
    if (sets.isEmpty())
        return;
    params << toStore(keyOf(row));
    m_store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(m_table, sets.join(QStringLiteral(", ")), m_keyName),
                    params);
}

std::optional<QVariant> RowTableModel::writeInsert(const Row& row)
{
    QStringList names;
    QVariantList params;
    const QVariantList values = row.values.values(int(m_columns.size()), &m_pool);
    const bool storeGivesKey = m_generatedKey && values[m_keyColumn].isNull();
    for (int i = 0; i < m_storedColumns.size(); ++i) {
        const int c = m_storedColumns[i];
        // Empty columns are left out, so the table's defaults apply. The key is the exception:
        // unless the store is to make it, it is named even when empty and reaches the store as
        // NULL.
        if (values[c].isNull() && !(c == m_keyColumn && !storeGivesKey))
            continue;
        names << m_storedNames[i];
        params << toStore(values[c]);
    }
    // With no column filled, an empty VALUES list would be refused; DEFAULT VALUES adds the row
    // all the same.
    QString sql =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_table, names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    if (!storeGivesKey) {
        m_store.execute(sql, params);
        return std::nullopt;
    }
    // Both engines hand back the new line key (SQLite since 3.35).
    sql += QStringLiteral(" RETURNING ") + schema::lineKey;
    QSqlQuery query = m_store.exec(sql, params);
    if (!query.next())
        throw StoreError(QStringLiteral("新行没有得到行号"));
    return QVariant(query.value(0).toLongLong());
}

// Ends the Inserted or Modified state. The check keeps the pending count from dropping twice for
// one row.
void RowTableModel::markStored(int row)
{
    Row& r = m_rows[size_t(row)];
    if (r.state() == RowState::Stored)
        return;
    r.setState(RowState::Stored);
    r.original.reset();
    changePending(-1);
}

bool RowTableModel::save()
{
    m_lastError.clear();
    m_lastErrorKind = StoreError::Kind::Other;
    if (m_mode == EditMode::ReadOnly)
        return true;
    fetchAll();
    if (!hasPendingChanges())
        return true;
    return m_scope == SaveScope::OneTransaction ? saveInOneTransaction() : saveRowByRow();
}

bool RowTableModel::saveInOneTransaction()
{
    // New keys wait here until the commit. After a failure the rows are as they were, new ones
    // still Inserted and without the key, and the next save() tries the whole set again.
    std::vector<std::pair<int, QVariant>> newKeys;
    try {
        Transaction tx(m_store);
        // Deletions go first, so a key they free can be taken by an updated or new row in the same
        // save.
        for (const QVariant& key : std::as_const(m_deletedKeys))
            writeDelete(key);
        for (const Row& r : m_rows)
            if (r.state() == RowState::Modified)
                writeUpdate(r);
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].state() == RowState::Inserted)
                if (auto key = writeInsert(m_rows[i]))
                    newKeys.emplace_back(int(i), *key);
        tx.commit();
    } catch (const StoreError& e) {
        m_lastError = e.message();
        m_lastErrorKind = e.kind();
        return false;
    }
    // Only a committed save changes what the rows know of the store.
    for (const auto& [row, key] : newKeys) {
        m_rows[size_t(row)].values.setValue(m_keyColumn, key, int(m_columns.size()), &m_pool);
        emit dataChanged(index(row, m_keyColumn), index(row, m_keyColumn));
    }
    m_deletedKeys.clear();
    for (Row& r : m_rows) {
        r.setState(RowState::Stored);
        r.original.reset();
    }
    m_pending = 0;
    m_currentEdited = false;
    emit pendingChanged(false);
    return true;
}

// Keeps the bookkeeping in step with the writes: when one fails, those before it count as saved,
// while the failed one and the rest stay pending for the next save() to go on from there.
bool RowTableModel::saveRowByRow()
{
    try {
        while (!m_deletedKeys.isEmpty()) {
            writeDelete(m_deletedKeys.first());
            // Dropped after the delete has succeeded; the other way round, a failed delete would
            // be forgotten and its row would come back on reload().
            m_deletedKeys.removeFirst();
            changePending(-1);
        }
        for (int i = 0; i < int(m_rows.size()); ++i) {
            Row& r = m_rows[size_t(i)];
            if (r.state() == RowState::Modified)
                writeUpdate(r);
            else if (r.state() == RowState::Inserted) {
                if (const auto key = writeInsert(r)) {
                    r.values.setValue(m_keyColumn, *key, int(m_columns.size()), &m_pool);
                    emit dataChanged(index(i, m_keyColumn), index(i, m_keyColumn));
                }
            } else {
                continue;
            }
            markStored(i);
        }
    } catch (const StoreError& e) {
        m_lastError = e.message();
        m_lastErrorKind = e.kind();
        return false;
    }
    m_currentEdited = false;
    return true;
}

void RowTableModel::discardChanges()
{
    // Without a query there is no stored state to read again, so the list is emptied.
    if (m_sql.isEmpty())
        clear();
    else
        reload();
}

// --- QAbstractItemModel --------------------------------------------------------------

int RowTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn& c = m_columns[index.column()];
    const QVariant v = m_rows[size_t(index.row())].values.value(index.column(), &m_pool);
    // A check box column shows its value through CheckStateRole and gives no display text, or the
    // cell would show both.
    const bool checkBox = c.effectiveEditor() == CellEditor::CheckBox && !c.displayText;
    switch (role) {
    case Qt::DisplayRole:
        return checkBox ? QVariant() : QVariant(cellDisplayText(c, v));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (checkBox)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (c.isNumeric())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return c.textColor.isValid() ? QVariant(c.textColor) : QVariant();
    case Qt::BackgroundRole:
        return c.fillColor.isValid() ? QVariant(c.fillColor) : QVariant();
    default:
        return {};
    }
}

// The views' way in for an edit. A refused value sends editRefused(), an unchanged one returns
// true without asking m_check, and a no from m_check returns false with the cell untouched.
// cellEdited() comes after the value is in and carries the old one.
bool RowTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || m_mode == EditMode::ReadOnly)
        return false;
    const int row = index.row();
    const int column = index.column();
    const GridColumn& c = m_columns[column];
    if (c.readOnly)
        return false;

    QVariant given = value;
    if (role == Qt::CheckStateRole)
        given = QVariant(value.toInt() == Qt::Checked);
    else if (role != Qt::EditRole)
        return false;

    QString why;
    const auto converted = toColumnType(c, given, &why);
    if (!converted) {
        m_lastError = why;
        m_lastErrorKind = StoreError::Kind::Other;
        emit editRefused(row, column, why);
        return false;
    }
    const QVariant old = m_rows[size_t(row)].values.value(column, &m_pool);
    if (sameValue(old, *converted))
        return true;
    if (m_check && !m_check(row, column, *converted))
        return false;
    assignValue(row, column, *converted);
    emit cellEdited(row, column, old);
    return true;
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& c = m_columns[index.column()];
    if (m_mode == EditMode::ReadOnly || c.readOnly)
        return f;
    // A check box is toggled in place, so no editor is offered for it.
    if (c.effectiveEditor() == CellEditor::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == GroupTitleRole)
        return m_columns[section].group;
    return {};
}

// Removes rows from the list and, by mode, from the table: WriteOnLeave deletes at once, Cached
// notes the keys for save(), ReadOnly touches the list alone.
bool RowTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count <= 0 || row < 0)
        return false;
    fetchAll();
    if (row + count > rowCount())
        return false;
    m_lastError.clear();
    m_lastErrorKind = StoreError::Kind::Other;

    // The deletes share one transaction and come before the list changes: if one fails, the list
    // keeps its rows. Inserted rows are skipped, as the table does not have them yet.
    if (m_mode == EditMode::WriteOnLeave) {
        try {
            Transaction tx(m_store);
            for (int i = row; i < row + count; ++i)
                if (m_rows[size_t(i)].state() != RowState::Inserted)
                    writeDelete(keyOf(m_rows[size_t(i)]));
            tx.commit();
        } catch (const StoreError& e) {
            m_lastError = e.message();
            m_lastErrorKind = e.kind();
            emit postFailed(row, m_lastError);
            return false;
        }
    }

    // The net change of the pending count. In Cached mode a stored row adds 1 for its deletion, a
    // modified one trades its edit for a deletion and adds 0, and a new one takes 1 away; removing
    // one of each gives 0.
    int pendingDelta = 0;
    for (int i = row; i < row + count; ++i) {
        const Row& r = m_rows[size_t(i)];
        if (r.state() != RowState::Stored)
            --pendingDelta;
        if (m_mode == EditMode::Cached && r.state() != RowState::Inserted) {
            m_deletedKeys << keyOf(r);
            ++pendingDelta;
        }
    }
    // The current row follows before the views hear of the removal: a view
    // that moves its cursor then must not post a row that is gone.
    const int previous = m_current;
    const bool currentRemoved = previous >= row && previous < row + count;
    if (currentRemoved) {
        m_currentEdited = false;
        m_current = -1;
    } else if (previous >= row + count) {
        // Rows below the gap move up: with rows 2 and 3 removed, current row 5 becomes 3.
        m_current = previous - count;
    }
    beginRemoveRows({}, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    if (pendingDelta != 0)
        changePending(pendingDelta);

    // A view may have set a current row during the removal, and that one stands. Otherwise the row
    // that moved up takes over, or the new last one: removing row 9 of rows 0 to 9 gives 8, and an
    // emptied list gives -1.
    if (currentRemoved && m_current == -1)
        m_current = qMin(row, rowCount() - 1);
    // The index alone does not tell: after row 4 is removed, 4 can be current again but stands for
    // another row.
    if (m_current != previous || currentRemoved)
        emit currentRowChanged(m_current, previous);
    return true;
}
