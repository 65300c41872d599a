#include "maintenance/other_workstations.h"

#include "foundation/store.h"

namespace other_workstations {

int count(const Store& store)
{
    if (store.engine() != StoreEngine::Postgresql)
        return store.openedSpec().sharedFolder ? -1 : 0;
    try {
        // Each workstation holds one connection named after the program and
        // the account set's schema, as this one is.
        const QVariant count = store.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
            "AND application_name = current_setting('application_name') "
            "AND pid <> pg_backend_pid()"));
        return count.isValid() ? count.toInt() : -1;
    } catch (const StoreError&) {
        return -1;
    }
}

QString sentence(int count)
{
    if (count > 0)
        return QStringLiteral("现在还有 %1 台其他工作站连接着这个数据库，请先让它们退出本软件。")
            .arg(count);
    if (count == 0)
        return QStringLiteral("现在没有其他工作站连接着这个数据库。");
    return QStringLiteral("无法知道是否还有其他工作站连接着这个数据库。");
}

} // namespace other_workstations
