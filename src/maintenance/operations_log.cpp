/*
 * Reads the log table GG_RZ for a date range and offers the rows for viewing, filtering, export
 * and printing. query() loads m_rows from the store, and m_shown filters those loaded rows without
 * asking the store again. Export and print take m_shown, so they give what the filter leaves.
 * check() does not use the loaded rows: it has the audit trail verified in the store itself.
 */
#include "maintenance/operations_log.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "reports/rows_dataset.h"

#include <QSqlQuery>

namespace {

const QString kTitle = QStringLiteral("提示");

QList<GridColumn> logColumns()
{
    // The nine fields are the ones query() selects, in the same order; a change to one list
    // belongs in the other too.
    auto c = [](const char* field, int width) {
        return GridColumn::of(QStringLiteral("GG_RZ"), QLatin1String(field)).withWidth(width);
    };
    return {c("XH", 60),  c("SJ", 140),   c("YGBM", 70), c("YGMC", 80), c("GZZ", 110),
            c("LX", 80),  c("DJLX", 100), c("DJ_ID", 130), c("NR", 420)};
}

} // namespace

OperationsLog::OperationsLog(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs),
      m_rows(std::make_unique<RowTableModel>(dataModule.store(), logColumns())),
      m_shown(std::make_unique<RowFilterModel>(m_rows.get()))
{
    m_rows->setTable(QStringLiteral("GG_RZ"), QStringLiteral("XH"),
                     RowTableModel::EditMode::ReadOnly);
    // The row number, the time and the employee code are not searched by the filter text.
    m_shown->setFilterFields({QStringLiteral("YGMC"), QStringLiteral("LX"), QStringLiteral("DJLX"),
                              QStringLiteral("DJ_ID"), QStringLiteral("NR"), QStringLiteral("GZZ")});
}

// The constructor does not check this, so a caller has to ask here before it opens the log.
bool OperationsLog::mayOpen(TDM_CS& dataModule, UserDialogs& dialogs)
{
    if (dataModule.login().employeeCode == QLatin1String("000"))
        return true;
    dialogs.inform(QStringLiteral("本功能仅管理员可用！"), kTitle);
    return false;
}

QStringList OperationsLog::employees()
{
    QStringList names;
    try {
        // The names come from the log's own rows, so each one offered has entries to find. A store
        // error gives an empty list without a message.
        QSqlQuery q = m_dm.store().exec(QStringLiteral(
            "SELECT DISTINCT YGMC FROM GG_RZ WHERE YGMC IS NOT NULL ORDER BY YGMC"));
        while (q.next())
            names << q.value(0).toString();
    } catch (const StoreError&) {
    }
    return names;
}

bool OperationsLog::query(const QDate& from, const QDate& to, const QString& employee,
                          const QString& kind)
{
    // SJ is "yyyy-MM-dd hh:mm:ss": a whole day runs up to the next day's start.
    QString sql = QStringLiteral("SELECT XH, SJ, YGBM, YGMC, GZZ, LX, DJLX, DJ_ID, NR FROM GG_RZ "
                                 "WHERE SJ >= ? AND SJ < ?");
    // The bounds compare as text: with both dates on the 5th they are the 5th and the 6th without
    // a time, so 23:59:59 on the 5th is inside and 00:00:00 on the 6th is not.
    QVariantList params{from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
    if (!employee.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND YGMC = ?");
        params << employee.trimmed();
    }
    // The entry for all kinds is a label of the box, not a value of LX; as a condition it would
    // look for rows of that very name.
    if (!kind.isEmpty() && kind != allKinds()) {
        sql += QStringLiteral(" AND LX = ?");
        params << kind;
    }
    sql += QStringLiteral(" ORDER BY XH");
    BusyCursor busy;
    try {
        m_rows->load(sql, params);
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

bool OperationsLog::exportRows()
{
    return m_dm.ExportToSpreadsheet(*m_shown, caption(), QStringLiteral("黑体"), 18, m_dialogs);
}

void OperationsLog::print()
{
    m_dm.PrintTable(caption(), QString(), QString(), 1, 1, true, 9,
                    datasetFromRows(QStringLiteral("GG_RZ"), *m_shown));
}

audit_trail::ChainCheck OperationsLog::check()
{
    audit_trail::ChainCheck result;
    BusyCursor busy;
    try {
        result = audit_trail::verify(m_dm.store());
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        // On a store error only the reason is filled in and firstBroken keeps its initial value,
        // so a caller has to look at the reason too before it takes the log for whole.
        result.reason = e.message();
        return result;
    }
    busy.release();
    if (result.firstBroken)
        m_dialogs.message(QStringLiteral("操作日志已被改动：") + result.reason, kTitle,
                          UserDialogs::Icon::Warning);
    else
        m_dialogs.inform(QStringLiteral("操作日志完整，共 %1 条记录。").arg(result.rows), kTitle);
    return result;
}
