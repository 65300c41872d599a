/*
 * Keeps two opposite maps between the source model's rows and the rows shown, and a cached search
 * key per source row. A new text, new filter columns or a new sort order goes through relayout(),
 * which rebuilds both maps and carries the views' persistent indexes over. Changes in the source
 * arrive as signals: rows added at the end and rows removed are patched into the maps, while rows
 * put in the middle and resets cause a rebuild. Keys are numbered by source row, so they must
 * follow each of these changes too.
 */
#include "foundation/row_filter_model.h"

#include "foundation/decimal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
// Comes before each column's text in a row's key: nothing typed contains
// it, so a match never runs from one column into the next.
constexpr char separator = '\x01';

// Writes one code point as UTF-8: the lead byte tells the length, each later byte carries six
// bits. Full-width a, U+FF41, becomes EF BD 81.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

// The text case-folded as QString::toCaseFolded() folds it (one code point
// at a time), straight from UTF-8; false for bytes that are not UTF-8,
// which the caller then folds through a QString.
bool appendFolded(QByteArray& out, QByteArrayView utf8)
{
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            // Only A to Z move, by 32; the other ASCII bytes are their own folded form.
            out += char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
            ++p;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        if ((b & 0xe0) == 0xc0) {
            length = 2;
            c = b & 0x1f;
        } else if ((b & 0xf0) == 0xe0) {
            length = 3;
            c = b & 0x0f;
        } else if ((b & 0xf8) == 0xf0) {
            length = 4;
            c = b & 0x07;
        } else {
            // A continuation byte (80 to BF) where a character should start, or a byte from F8 up.
            return false;
        }
        // A sequence cut off by the end of the text must not be read past it.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            // For C3 89 the lead byte leaves 3 and the next one 9, so c is 3 * 64 + 9 = 0xC9,
            // which folds to 0xE9.
            c = (c << 6) | (p[i] & 0x3f);
        }
        // Overlong forms, surrogates and beyond Unicode read otherwise through QString.
        if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) ||
            (length == 4 && (c < 0x10000 || c > 0x10ffff)) || (c >= 0xd800 && c < 0xe000))
            return false;
        const char32_t folded = QChar::toCaseFolded(c);
        if (folded == c)
            out.append(reinterpret_cast<const char*>(p), length);
        else
            appendUtf8(out, folded);
        // Steps by the length read, since the folded form may take a different number of bytes.
        p += length;
    }
    return true;
}

} // namespace

// --- Keys ----------------------------------------------------------------------------

void RowFilterModel::Keys::clear()
{
    m_bytes.clear();
    m_refs.clear();
    m_refs.shrink_to_fit();
}

// Both ends are included, and last may lie beyond the keys made so far: with five keys, erasing 3
// to 9 drops keys 3 and 4. The caller makes sure that first is below size(). Only the references
// go; the bytes stay in their blocks until clear().
void RowFilterModel::Keys::erase(int first, int last)
{
    m_refs.erase(m_refs.begin() + first, m_refs.begin() + qMin(int(m_refs.size()), last + 1));
}

RowFilterModel::RowFilterModel(RowTableModel* rows, QObject* parent)
    : QAbstractProxyModel(parent), m_rows(rows)
{
    // The base class must know the source as well, for sourceModel() and what it builds on that.
    QAbstractProxyModel::setSourceModel(rows);
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsRemoved(first, last); });
    connect(rows, &QAbstractItemModel::dataChanged, this, &RowFilterModel::sourceDataChanged);
    // Opens the reset that sourceReset() closes; the two signals must come as a pair.
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows, &QAbstractItemModel::modelReset, this, &RowFilterModel::sourceReset);
    connect(rows, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
    rebuild();
}

// --- Filter ------------------------------------------------------------------------

void RowFilterModel::setFilterFields(const QStringList& fields, Match match)
{
    // Collected apart, so that an unknown field throws before anything in the model has changed.
    QList<int> columns;
    for (const QString& field : fields) {
        const int c = m_rows->fieldIndex(field);
        if (c < 0)
            throw std::invalid_argument("no filter column " + field.toStdString());
        columns << c;
    }
    m_fields = columns;
    m_match = match;
    // The old keys were made from other columns.
    m_keys.clear();
    ensureKeys(m_rows->rowCount());
    if (!m_text.isEmpty()) {
        relayout();
        emit filterApplied();
    }
}

void RowFilterModel::setFilterText(const QString& text)
{
    // The same text again must not lay out anew, or an edited row that no longer matches would
    // vanish.
    if (text == m_text)
        return;
    m_text = text;
    // Folded and encoded like the keys, so that accepts() can compare plain bytes.
    m_needle = text.toCaseFolded().toUtf8();
    relayout();
    emit filterApplied();
}

// Columns holding "Ab" and "C" give \x01ab\x01c: "b" is found, "bc" is not. Without filter columns
// the key is empty, and no text matches it.
void RowFilterModel::keyOf(int sourceRow, QByteArray& key) const
{
    key.clear();
    for (const int c : m_fields) {
        const GridColumn& column = m_rows->column(c);
        key += separator;
        QByteArrayView text;
        // Plain text columns are folded from their stored bytes, which saves making a QString per
        // cell. A column of another type, or with its own displayText, is searched by its display
        // text instead.
        if (column.type == CellType::Text && !column.displayText &&
            m_rows->textBytes(sourceRow, c, &text) && appendFolded(key, text))
            continue;
        key += cellDisplayText(column, m_rows->value(sourceRow, c)).toCaseFolded().toUtf8();
    }
}

// Keys cover the rows from 0 without gaps, so their number tells where to go on. Called from const
// methods, hence the mutable cache; rowCount must not exceed the source's rows.
void RowFilterModel::ensureKeys(int rowCount) const
{
    if (m_keys.size() >= rowCount)
        return;
    m_keys.reserve(size_t(m_rows->rowCount()));
    QByteArray key;
    for (int r = m_keys.size(); r < rowCount; ++r) {
        keyOf(r, key);
        m_keys.append(key);
    }
}

bool RowFilterModel::accepts(int sourceRow) const
{
    // Answered before any key is made: without a text the rows need none.
    if (m_text.isEmpty())
        return true;
    ensureKeys(sourceRow + 1);
    const QByteArrayView key = m_keys.at(sourceRow);
    if (m_match == Match::Contains)
        return key.indexOf(m_needle) >= 0;
    // A column starts right after a separator.
    for (qsizetype at = key.indexOf(separator); at >= 0; at = key.indexOf(separator, at + 1))
        if (key.sliced(at + 1).startsWith(m_needle))
            return true;
    return false;
}

// --- Mapping -----------------------------------------------------------------------

void RowFilterModel::renumber()
{
    // The inverse of m_shown: with four source rows and m_shown {2, 0} it becomes {1, -1, 0, -1}.
    m_position.assign(size_t(m_rows->rowCount()), -1);
    for (size_t i = 0; i < m_shown.size(); ++i)
        m_position[size_t(m_shown[i])] = int(i);
}

// Emits nothing itself: once views are attached, the caller must wrap it in layout or reset
// signals.
void RowFilterModel::rebuild()
{
    const int count = m_rows->rowCount();
    m_shown.clear();
    m_shown.reserve(size_t(count));
    if (!m_text.isEmpty())
        ensureKeys(count);
    // Going through the source in order leaves m_shown in reading order, which sortShown() relies
    // on for ties and for having no sort column.
    for (int r = 0; r < count; ++r)
        if (accepts(r))
            m_shown.push_back(r);
    sortShown();
    renumber();
}

void RowFilterModel::sortShown()
{
    if (m_sortColumn < 0)
        return;
    // The rows hold their values packed: each is made once, not per comparison.
    std::vector<QVariant> values(size_t(m_rows->rowCount()));
    for (const int r : m_shown)
        values[size_t(r)] = m_rows->value(r, m_sortColumn);
    // Nulls come before every value, and two nulls are equal. Decimals compare as numbers and
    // strings without regard to case.
    auto less = [&values](int a, int b) {
        const QVariant& x = values[size_t(a)];
        const QVariant& y = values[size_t(b)];
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        if (x.metaType() == QMetaType::fromType<Decimal>() && y.metaType() == x.metaType())
            return x.value<Decimal>() < y.value<Decimal>();
        if (x.metaType().id() == QMetaType::QString)
            return QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive) < 0;
        return QVariant::compare(x, y) == QPartialOrdering::Less;
    };
    // Descending order swaps the arguments instead of negating the result: equal rows would
    // otherwise count as less than each other, which a sort must not be told. Ties keep the
    // reading order both ways.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_shown.begin(), m_shown.end(), less);
    else
        std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) { return less(b, a); });
}

// A new set of rows shown: the views keep their current cell when its row
// stays shown.
void RowFilterModel::relayout()
{
    // The order matters: the persistent indexes are turned into source rows while the old maps
    // still hold, then rebuild() replaces the maps, and the source rows are looked up in the new
    // ones. An index whose row is no longer shown becomes invalid.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<QPair<int, int>> sources;
    sources.reserve(before.size());
    for (const QModelIndex& i : before)
        sources.append({i.isValid() ? sourceRowOf(i.row()) : -1, i.column()});
    rebuild();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& [row, column] : sources) {
        const int shown = shownRowOf(row);
        after << (shown < 0 ? QModelIndex() : createIndex(shown, column));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void RowFilterModel::sort(int column, Qt::SortOrder order)
{
    // Remembered, so that later rebuilds, after a new text or a reset, keep the order.
    m_sortColumn = column;
    m_sortOrder = order;
    relayout();
}

int RowFilterModel::sourceRowOf(int shownRow) const
{
    if (shownRow < 0 || shownRow >= int(m_shown.size()))
        return -1;
    return m_shown[size_t(shownRow)];
}

int RowFilterModel::shownRowOf(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= int(m_position.size()))
        return -1;
    return m_position[size_t(sourceRow)];
}

QModelIndex RowFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    // The model is flat: no index has children, and only rows shown have an index.
    if (parent.isValid() || row < 0 || row >= int(m_shown.size()) || column < 0 ||
        column >= m_rows->columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RowFilterModel::parent(const QModelIndex&) const
{
    return {};
}

int RowFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int RowFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows->columnCount();
}

QModelIndex RowFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    // Filtering and sorting move rows only; the column number is the same on both sides.
    return m_rows->index(sourceRowOf(proxyIndex.row()), proxyIndex.column());
}

QModelIndex RowFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int shown = shownRowOf(sourceIndex.row());
    return shown < 0 ? QModelIndex() : createIndex(shown, sourceIndex.column());
}

QVariant RowFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered by their place on screen, from 1, whatever their source row.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    return m_rows->headerData(section, orientation, role);
}

// --- Following the rows ------------------------------------------------------------

void RowFilterModel::sourceRowsInserted(int first, int last)
{
    const int count = last - first + 1;
    // m_position still has the size from before the insertion, so first equals it exactly when the
    // rows came at the end.
    if (first != int(m_position.size())) {
        // Rows in the middle: every number after them moves.
        m_keys.clear();
        relayout();
        return;
    }
    // Rows read or appended at the end: those the text lets through follow
    // the rows shown. A row appended by hand is shown whatever the text.
    // Their keys are made now, while the rows come in, so that the first
    // keystroke after loading costs what the later ones cost.
    if (!m_fields.isEmpty() && m_keys.size() == first)
        ensureKeys(last + 1);
    std::vector<int> added;
    const bool byHand = !m_rows->isLoading();
    for (int r = first; r <= last; ++r)
        if (byHand || accepts(r))
            added.push_back(r);
    // Grown even when no new row is shown; otherwise the next batch would look like an insertion
    // in the middle.
    m_position.resize(m_position.size() + size_t(count), -1);
    if (added.empty())
        return;
    // New rows go after those shown even when a sort is set. With five shown and two added, views
    // are told of rows 5 to 6 before m_shown grows.
    const int at = int(m_shown.size());
    beginInsertRows({}, at, at + int(added.size()) - 1);
    for (const int r : added) {
        // Taken before the push, when the size is still the new row's number.
        m_position[size_t(r)] = int(m_shown.size());
        m_shown.push_back(r);
    }
    endInsertRows();
}

void RowFilterModel::sourceRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    // Keys may cover fewer rows than the source has; then there may be none to drop.
    if (m_keys.size() > first)
        m_keys.erase(first, last);
    // The shown rows of the removed ones, from the end so positions hold.
    std::vector<int> gone;
    for (int r = first; r <= last && r < int(m_position.size()); ++r)
        if (m_position[size_t(r)] >= 0)
            gone.push_back(m_position[size_t(r)]);
    // After a sort, neighbours in the source can be shown far apart and in any order.
    std::sort(gone.begin(), gone.end());
    // Each pass removes one unbroken run, as beginRemoveRows() takes a single range. Positions {2,
    // 3, 7} go as 7 to 7, then 2 to 3, which the first removal has not moved.
    while (!gone.empty()) {
        int low = gone.back();
        gone.pop_back();
        const int high = low;
        while (!gone.empty() && gone.back() == low - 1) {
            low = gone.back();
            gone.pop_back();
        }
        beginRemoveRows({}, low, high);
        m_shown.erase(m_shown.begin() + low, m_shown.begin() + high + 1);
        endRemoveRows();
    }
    // Rows after the gap move up: with 3 and 4 removed, source row 7 becomes 5.
    for (int& r : m_shown)
        if (r > last)
            r -= count;
    renumber();
}

void RowFilterModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid())
        return;
    QByteArray key;
    // The key is renewed but the row is not tested again, so an edit hides or shows nothing until
    // the next layout. Rows without a key yet get theirs from ensureKeys().
    for (int r = topLeft.row(); r <= bottomRight.row() && r < m_keys.size(); ++r) {
        keyOf(r, key);
        m_keys.replace(r, key);
    }
    if (m_shown.empty())
        return;
    if (topLeft.row() == bottomRight.row()) {
        const int shown = shownRowOf(topLeft.row());
        if (shown >= 0)
            emit dataChanged(index(shown, topLeft.column()), index(shown, bottomRight.column()));
        return;
    }
    // Changed source rows may be scattered over the view, so all rows shown are reported rather
    // than a range for each.
    emit dataChanged(index(0, topLeft.column()),
                     index(int(m_shown.size()) - 1, bottomRight.column()));
}

void RowFilterModel::sourceReset()
{
    m_keys.clear();
    if (!m_fields.isEmpty())
        ensureKeys(m_rows->rowCount());
    // The maps must match the new rows before the reset ends, as views read the model again then.
    rebuild();
    endResetModel();
}
