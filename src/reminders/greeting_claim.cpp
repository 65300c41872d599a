#include "reminders/greeting_claim.h"

#include "foundation/store.h"

namespace greetingclaim {

namespace {
// A row of the counter table that no employee can own: employee codes are never empty.
const QString Owner = QStringLiteral("");
const QString Kind = QStringLiteral("SRZF");
} // namespace

bool claim(Store& store, QDate day)
{
    const QString text = day.toString(QStringLiteral("yyyyMMdd"));
    Transaction transaction(store);
    // The claims of all workstations take turns: SQLite's transaction holds
    // the file's write lock already; on PostgreSQL the company row is the
    // one lock they share, so that two first-ever claims cannot both insert
    // the row (the counter table has no unique key to refuse the second).
    if (store.engine() == StoreEngine::Postgresql)
        store.exec(QStringLiteral("SELECT GSMC FROM BM_GSXX FOR UPDATE"));
    // Only one of two workstations that run this at once changes the row:
    // the other one waits for the first to commit, then finds the day taken.
    const int changed = store.execute(
        QStringLiteral("UPDATE GG_XZ SET RQ = ? WHERE YGBM = ? AND DJLX = ? AND RQ <> ?"),
        {text, Owner, Kind, text});
    if (changed == 1) {
        transaction.commit();
        return true;
    }
    if (store
            .scalar(QStringLiteral("SELECT COUNT(*) FROM GG_XZ WHERE YGBM = ? AND DJLX = ?"),
                    {Owner, Kind})
            .toLongLong() > 0)
        return false;
    store.execute(QStringLiteral("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, 0)"),
                  {Owner, Kind, text});
    transaction.commit();
    return true;
}

} // namespace greetingclaim
