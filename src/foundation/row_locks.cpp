#include "foundation/row_locks.h"

#include "foundation/store.h"

namespace row_locks {

bool isApprovedFlag(const QVariant& flag)
{
    const QString text = flag.toString().trimmed();
    return !(text.isEmpty() || text == QLatin1String("F"));
}

StoredState lockDocument(Store& store, const QString& headerTable, const QString& number,
                         const QString& flagColumn)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(flagColumn, headerTable);
    if (store.engine() == StoreEngine::Postgresql)
        sql += QStringLiteral(" FOR UPDATE");
    QSqlQuery q = store.exec(sql, {number});
    if (!q.next())
        return StoredState::Missing;
    return isApprovedFlag(q.value(0)) ? StoredState::Approved : StoredState::Open;
}

void lockInOrder(Store& store, const QString& table, const QString& keyColumn, QStringList keys)
{
    if (store.engine() != StoreEngine::Postgresql)
        return;
    keys.removeAll(QString());
    keys.removeDuplicates();
    if (keys.isEmpty())
        return;
    // One statement, so that the store's own order (ORDER BY is applied
    // before the locks are taken) is the order for the whole set; the
    // server takes up to 65,535 parameters.
    constexpr int MaxKeys = 60000;
    keys.sort();
    for (int from = 0; from < keys.size(); from += MaxKeys) {
        const QStringList part = keys.mid(from, MaxKeys);
        QVariantList params;
        params.reserve(part.size());
        for (const QString& key : part)
            params << key;
        QStringList marks(part.size(), QStringLiteral("?"));
        store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3) ORDER BY %1 FOR UPDATE")
                       .arg(keyColumn, table, marks.join(u',')),
                   params);
    }
}

} // namespace row_locks
