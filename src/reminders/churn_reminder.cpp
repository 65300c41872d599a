/*
 * Lists the members of BM_KH whose ZJRQ lies outside the last N days and counts them. query()
 * turns the box text into two date bounds, has the base class load the rows, then counts with the
 * same condition and values and hands the result to setCount(). checkDays() serves the day box
 * while its text changes and touches no rows.
 */
#include "reminders/churn_reminder.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

namespace {

const QString Table = QStringLiteral("BM_KH");

// Both bounds inclusive; an empty date compares true neither way, so a
// member who never bought stays out.
const QString OutsideRange = QStringLiteral("NOT (ZJRQ >= ? AND ZJRQ <= ?)");

} // namespace

ChurnReminder::ChurnReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MemberReminderList(dataModule, dialogs, columns(), parent)
{
}

// Static, because the constructor calls it for the base class's argument, before any member
// exists. load() selects these fields in this order.
QList<GridColumn> ChurnReminder::columns()
{
    auto c = [](const char* field, const char* title) {
        return GridColumn::of(Table, QLatin1String(field)).withTitle(QString::fromUtf8(title));
    };
    const QString money = QStringLiteral("#0.00");
    return {
        c("BM", "编码").withWidth(70),
        c("MC", "名称").withWidth(90),
        c("ZK", "适用折扣"),
        c("ZJF", "总积分"),
        c("RQ", "办卡日期").withWidth(90),
        c("ZJRQ", "最后消费").withWidth(90),
        c("JSR", "介绍人"),
        c("JB", "级别"),
        c("SYJF", "剩余积分"),
        c("LJXF", "累计消费").withFormat(money).withWidth(90),
        c("ZHQK", "账户欠款").withFormat(money).withWidth(90),
        c("ZHYE", "账户余额").withFormat(money).withWidth(90),
        c("BZ", "备注").withWidth(140),
    };
}

dayrange::Check ChurnReminder::checkDays(const QString& text)
{
    return dayrange::check(text, MaxDays, m_dialogs);
}

bool ChurnReminder::query(const QString& daysText)
{
    const int n = dayrange::days(daysText);
    const QDate today = m_dm.context().clock.today();
    // With N = 30 on 31 March the bounds are 1 March and 31 March: a last purchase on 28 February
    // is listed, one on 1 March is not.
    const QVariantList bounds{today.addDays(-n), today};
    QString count;
    try {
        load(OutsideRange, bounds);
        count =
            m_dm.store()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE ") + OutsideRange, bounds)
                .toString();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    // Reached only when both statements succeeded; after a StoreError the count box keeps its
    // earlier text.
    setCount(count);
    return true;
}
