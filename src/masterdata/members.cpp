/*
 * Keeps the member list in two layers: m_rows holds the rows read and their unsaved edits, and
 * m_shown filters them. Both the grid and the SELECT are built from columns(), so their fields
 * stay in step. open() raises m_countsDue, and the loadFinished handler then fills the count box
 * once; save() counts again afterwards. Methods that replace the rows on request, queryRecent()
 * and reloadAt(), settle pending edits first. The current row is a row number of m_rows, while
 * positions in m_shown must go through sourceRowOf() before m_rows is read or written.
 */
#include "masterdata/members.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/progress.h"
#include "foundation/user_dialogs.h"
#include "masterdata/list_saving.h"
#include "masterdata/member_code_check.h"
#include "masterdata/member_codes.h"

#include <QRegularExpression>
#include <map>
#include <QSqlQuery>

namespace {

const QString Table = QStringLiteral("BM_KH");

const QStringList PriceTiers{QStringLiteral("原价"),   QStringLiteral("售价一"),
                             QStringLiteral("售价二"), QStringLiteral("售价三"),
                             QStringLiteral("售价四"), QStringLiteral("售价五")};

} // namespace

QStringList Members::priceTiers()
{
    return PriceTiers;
}

// Reads the names in BM order and skips empty ones, so the drop-down offers no blank choice. The
// constructor calls this while its members are being built; catching StoreError here keeps a
// failed level query from ending the construction.
QStringList Members::levelNames(Store& store)
{
    QStringList names;
    try {
        QSqlQuery q = store.exec(QStringLiteral("SELECT MC FROM BM_KHJB ORDER BY BM"));
        while (q.next())
            if (const QString name = q.value(0).toString(); !name.isEmpty())
                names << name;
    } catch (const StoreError&) {
        // The list then opens without choices; reading the members reports the store.
    }
    return names;
}

// m_shown receives the address of m_rows, so m_rows has to stay declared before it in the class:
// members are built in declaration order and destroyed in reverse.
Members::Members(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_rows(dataModule.store(), columns(levelNames(dataModule.store()))), m_shown(&m_rows)
{
    // BM is the key by which changed rows are written back. Cached mode is what keeps edits and
    // deletions pending until save().
    m_rows.setTable(Table, QStringLiteral("BM"), RowTableModel::EditMode::Cached);
    m_rows.setEditCheck([this](int row, int column, const QVariant& value) {
        return checkEdit(row, column, value);
    });
    m_shown.setFilterFields(filterFields());
    // The index is captured by value in the handler below, which works because the column list is
    // fixed when m_rows is built.
    const int code = m_rows.fieldIndex(QStringLiteral("BM"));
    connect(&m_rows, &RowTableModel::cellEdited, this, [this, code](int row, int column) {
        if (column == code)
            codeChanged(row);
    });
    // The counts wait for the list: counting the levels costs as much as
    // the first screen, and on PostgreSQL a statement run while the list
    // streams would first take the rest of it.
    connect(&m_rows, &RowTableModel::loadFinished, this, [this] {
        if (!m_countsDue)
            return;
        // Lowered before counting, so a later load, such as a recent-members query, does not count
        // again, and a failed count is reported once and not repeated.
        m_countsDue = false;
        try {
            countListedLevels();
        } catch (const StoreError& e) {
            m_dialogs.error(e.message());
        }
    });
}

// The order here is both the order of the grid and, through listSql(), the order of the SELECT. A
// field added here is therefore read from BM_KH too and must exist in that table. Columns marked
// read-only are shown but not typed into.
QList<GridColumn> Members::columns(const QStringList& levels)
{
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    auto c = [&](const char* field) { return GridColumn::of(Table, QLatin1String(field)); };
    return {
        c("BM").withWidth(70),
        c("MC").withWidth(80),
        c("KH").withWidth(90),
        c("LJ"),
        c("XB"),
        c("DH").withWidth(100),
        c("QTDH").withWidth(100),
        c("QQ").withTitle(QStringLiteral("QQ")).withWidth(90),
        c("SR").withGroup(birthday).withWidth(90),
        c("SRBAK").withGroup(birthday).withWidth(90),
        c("HQ").withWidth(90),
        c("DW").withWidth(120),
        c("DZ").withWidth(160),
        c("JB").withDropDown(levels).withWidth(80),
        c("RQ").withWidth(90),
        c("ZJLX"),
        c("ZJ").withWidth(140),
        c("JSR"),
        c("JP"),
        c("JG").withDropDown(PriceTiers),
        c("ZK").withWidth(80),
        c("ZJF").asReadOnly(),
        c("DXJF").asReadOnly(),
        c("SYJF").asReadOnly(),
        c("JSRJF").withWidth(90),
        c("LJXF").asReadOnly().withFormat(QStringLiteral("0.00")).withWidth(90),
        c("ZHYE").asReadOnly().withFormat(QStringLiteral("0.00")).withWidth(90),
        c("ZHQK").asReadOnly().withFormat(QStringLiteral("0.00")).withWidth(90),
        c("BZ").withWidth(120),
        c("ZJRQ").withWidth(90),
        c("TSJ"),
    };
}

QStringList Members::filterFields()
{
    return {QStringLiteral("BM"),   QStringLiteral("MC"), QStringLiteral("KH"),
            QStringLiteral("QTDH"), QStringLiteral("JP"), QStringLiteral("DH")};
}

// The condition is put into the statement as it stands, so callers pass fixed text with ? marks
// and hand the values to load() separately.
QString Members::listSql(const QString& condition)
{
    QStringList fields;
    // Only the field names are used here, so the level choices can be left empty and no level
    // query is needed.
    for (const GridColumn& c : columns({}))
        fields << c.field;
    return QStringLiteral("SELECT %1 FROM BM_KH WHERE %2 ORDER BY BM")
        .arg(fields.join(QStringLiteral(", ")), condition);
}

void Members::open()
{
    try {
        // Raised before load(), so that it is already set whenever loadFinished arrives. The
        // failure branch lowers it again, or the next successful load of another list would be
        // counted in its place.
        m_countsDue = true;
        m_rows.load(listSql(QStringLiteral("BM <> ?")), {WalkInCode});
    } catch (const StoreError& e) {
        m_countsDue = false;
        m_dialogs.error(e.message());
    }
}

// Counts in the store, so only saved rows are included. A StoreError passes to the caller: save()
// and the loadFinished handler both show it.
void Members::refreshCounts()
{
    m_levelCounts.clear();
    // An empty level and no level are the same to the studio. Every member
    // is in one level, so the levels' counts add up to the member count.
    QSqlQuery q = m_dm.store().exec(
        QStringLiteral("SELECT COALESCE(JB, ''), COUNT(*) FROM BM_KH GROUP BY COALESCE(JB, '') "
                       "ORDER BY 1"));
    qint64 members = 0;
    while (q.next()) {
        const qint64 count = q.value(1).toLongLong();
        members += count;
        // The count is filled in before the name, so a percent sign inside a level name is not
        // taken for a placeholder.
        m_levelCounts << QStringLiteral("有%1个%2").arg(count).arg(q.value(0).toString());
    }
    m_countText = QString::number(members);
    emit countsChanged();
}

void Members::countListedLevels()
{
    // On SQLite the levels group and sort by their bytes (COALESCE keeps no
    // collation), so the list just read, which holds every member but the
    // walk-in customer, gives the counts without reading the table again.
    // PostgreSQL groups and sorts them by its collation: it counts them.
    if (m_dm.store().engine() != StoreEngine::Sqlite) {
        refreshCounts();
        return;
    }
    // The map sorts its keys by bytes, which gives the same order as the SQLite statement in
    // refreshCounts(). With 12 listed members in 金卡 and a walk-in customer without a level, the
    // entries are "有1个" and then "有12个金卡", and the total is 13.
    std::map<QByteArray, qint64> levels;
    // The list leaves the walk-in customer out, so that row is fetched by itself and added to its
    // level. If it does not exist, nothing is added.
    if (const auto walkIn = m_dm.store().firstRow(
            QStringLiteral("SELECT COALESCE(JB, '') FROM BM_KH WHERE BM = ?"), {WalkInCode}))
        ++levels[walkIn->value(0).toString().toUtf8()];
    const int level = m_rows.fieldIndex(QStringLiteral("JB"));
    QByteArrayView text;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        // textBytes() gives the cell's text without building a QString for each row. Where it
        // returns false the value is converted the long way; both branches must yield UTF-8, or
        // one level would be split over two keys.
        if (m_rows.textBytes(r, level, &text))
            ++levels[text.toByteArray()];
        else
            ++levels[m_rows.value(r, level).toString().toUtf8()];
    }
    qint64 members = 0;
    m_levelCounts.clear();
    for (const auto& [name, count] : levels) {
        members += count;
        m_levelCounts << QStringLiteral("有%1个%2").arg(count).arg(QString::fromUtf8(name));
    }
    m_countText = QString::number(members);
    emit countsChanged();
}

// Works out the number of days first, so bad input is refused before the user is asked about
// pending edits. A text that IsNumberText() refuses leaves days empty, which selects the full list
// below.
bool Members::queryRecent(const QString& daysText)
{
    const QString text = daysText.trimmed();
    std::optional<qint64> days;
    if (TDM_CS::IsNumberText(text)) {
        // IsNumberText() may accept more than plain digits, such as a decimal part. Those texts
        // stop here with an error and the rows stay as they are.
        static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
        if (!whole.match(text).hasMatch()) {
            m_dialogs.error(QStringLiteral("“%1”不是有效的整数，请输入天数！").arg(text));
            return false;
        }
        bool ok = false;
        // With digits only, the conversion can fail only by overflow: a text of twenty nines sets
        // ok to false and counts as 1000000. The cap also keeps the date arithmetic below within
        // the range of QDate.
        const qint64 n = text.toLongLong(&ok);
        // Beyond a million days every member has joined.
        days = ok ? qMin<qint64>(n, 1000000) : 1000000;
    }
    if (!listsaving::settle(m_rows, m_dialogs, false))
        return false;
    try {
        if (days) {
            // The clock is read once, so both ends of the range belong to the same day.
            const QDate today = m_dm.context().clock.today();
            // The range is half open, so a joining time later today still counts. For 3 days on
            // the 10th it runs from the 8th up to, but not including, the 11th; 0 days gives an
            // empty range.
            m_rows.load(listSql(QStringLiteral("RQ >= ? AND RQ < ?")),
                        {today.addDays(1 - *days), today.addDays(1)});
        } else {
            m_rows.load(listSql(QStringLiteral("BM <> ?")), {WalkInCode});
        }
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

// Only the code column has a rule; edits of other columns pass. Returning false refuses the typed
// value.
bool Members::checkEdit(int, int column, const QVariant& value)
{
    if (column != m_rows.fieldIndex(QStringLiteral("BM")))
        return true;
    return membercodes::acceptTypedCode(m_dm, m_dialogs, this, value.toString());
}

void Members::codeChanged(int row)
{
    membercodes::startAtRetail(m_rows, row);
}

int Members::appendMember()
{
    return membercodes::appendMember(m_rows, m_shown);
}

bool Members::deleteCurrent()
{
    const int row = m_rows.currentRow();
    return row >= 0 && m_rows.removeRows(row, 1);
}

// A failed count after the save is shown but does not change the result, because the rows are
// already written by then.
bool Members::save()
{
    if (!listsaving::save(m_rows, m_dialogs))
        return false;
    try {
        refreshCounts();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    return true;
}

bool Members::confirmClose()
{
    return listsaving::settle(m_rows, m_dialogs, false);
}

// Returns false when no row is shown, when the answer is not Yes, and after a store error. The new
// initials are edits like typed ones and still need save().
bool Members::makeInitials(Progress& progress)
{
    // The list is read in parts, so the rest is fetched first; otherwise rows not yet read would
    // be left out of the count and keep their old initials.
    m_rows.fetchAll();
    const int count = m_shown.rowCount();
    if (count == 0)
        return false;
    if (m_dialogs.ask(QStringLiteral("您确定要重新生成简拼吗？"), QStringLiteral("提示"),
                      UserDialogs::Buttons::YesNo, UserDialogs::Icon::Question,
                      UserDialogs::Answer::No) != UserDialogs::Answer::Yes)
        return false;
    BusyCursor busy;
    // The row numbers are collected before the first write. JP is one of the filter fields, so
    // writing it can change which rows are shown, and positions looked up during the loop could
    // shift.
    QList<int> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows << m_shown.sourceRowOf(i);
    const int name = m_rows.fieldIndex(QStringLiteral("MC"));
    const int initials = m_rows.fieldIndex(QStringLiteral("JP"));
    try {
        progress.setRange(1, count);
        RowTableModel::BulkEdit bulk(m_rows);
        for (int i = 0; i < count; ++i) {
            m_rows.setValue(rows[i], initials,
                            m_dm.PinyinInitials(m_rows.value(rows[i], name).toString()));
            progress.setPosition(i + 1);
        }
    } catch (const StoreError& e) {
        // The progress is run to its end and the busy cursor released before the error box opens,
        // so neither stays in the way of it.
        progress.setPosition(count);
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

bool Members::exportRows()
{
    return m_dm.ExportToSpreadsheet(m_shown, Title, QStringLiteral("黑体"), 18, m_dialogs);
}

// Without a current row the result is nullopt and no message is shown.
std::optional<QString> Members::pointsAdjustmentMember()
{
    if (!m_dm.HasPermission(QStringLiteral("15"))) {
        m_dialogs.inform(QStringLiteral("您没有权操作，请联系管理员！"), QStringLiteral("提示："));
        return std::nullopt;
    }
    const int row = m_rows.currentRow();
    if (row < 0)
        return std::nullopt;
    // Taken before the edits are settled, since settling can change the rows and with them what
    // the row number stands for.
    const QString code = m_rows.value(row, QStringLiteral("BM")).toString();
    // The list is read again after the adjustment; unsaved edits must not
    // vanish with it.
    if (!listsaving::settle(m_rows, m_dialogs, true))
        return std::nullopt;
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

// Settling comes first because reload() replaces the rows; if the user cancels, the list stays as
// it is.
void Members::reloadAt(const QString& memberCode)
{
    if (!listsaving::settle(m_rows, m_dialogs, false))
        return;
    try {
        m_rows.reload();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return;
    }
    // The member may lie beyond the part read so far, so the whole list is needed for the search.
    m_rows.fetchAll();
    const int code = m_rows.fieldIndex(QStringLiteral("BM"));
    // Codes are compared without regard to case and the first match wins. If the member is no
    // longer in the list, the loop sets no current row.
    for (int r = 0; r < m_rows.rowCount(); ++r)
        if (m_rows.value(r, code).toString().compare(memberCode, Qt::CaseInsensitive) == 0) {
            m_rows.setCurrentRow(r);
            break;
        }
}
