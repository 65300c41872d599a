#pragma once

#include "foundation/decimal.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <utility>
#include <QString>
#include <optional>

class Store;
class TDM_CS;

/// The operations log ("操作日志"): an append-only table GG_RZ whose rows are
/// chained by SHA-256, each hash over the previous row's hash and the row's
/// own fields, so that an edited or removed row breaks the chain from there
/// on. A row is written in the transaction of the event it records.
namespace audit_trail {

/// The kinds of events, as the log window shows them.
namespace kind {
inline const QString login = QStringLiteral("登录");
inline const QString failedLogin = QStringLiteral("登录失败");
inline const QString approve = QStringLiteral("审核");
inline const QString unapprove = QStringLiteral("取消审核");
inline const QString deleteDocument = QStringLiteral("删除单据");
inline const QString priceTyped = QStringLiteral("改价");
inline const QString cashDrawer = QStringLiteral("打开钱箱");
inline const QString permissions = QStringLiteral("修改权限");
inline const QString password = QStringLiteral("修改密码");
inline const QString initialization = QStringLiteral("初始化");
inline const QString import = QStringLiteral("导入数据");
inline const QString cashUp = QStringLiteral("交班结账");
inline const QString pointsAdjustment = QStringLiteral("修改积分");
inline const QString restore = QStringLiteral("恢复数据");
inline const QString complete = QStringLiteral("完成");
inline const QString uncomplete = QStringLiteral("取消完成");
} // namespace kind

/// Every kind, in the order the log window offers them.
QStringList kinds();

struct Event
{
    QString kind;
    QString documentType;   ///< "照相取件单", empty for events without a document
    QString documentNumber;
    QString details;        ///< amounts before and after, the field typed over …
};

/// Who and where: the logged-in employee and this workstation's name.
struct Actor
{
    QString employeeCode;
    QString employeeName;
    QString workstation;
};
Actor actorOf(const TDM_CS& dataModule);
/// The name this workstation is logged under (the host name).
QString workstationName();

/// Appends the event. Inside an open transaction the row belongs to it
/// (call this last, after the event's own writes and locks: on PostgreSQL it
/// waits for the other writers of the log); outside one it runs in its own.
/// Throws StoreError.
void record(Store& store, const Actor& actor, const Event& event,
            const QDateTime& at = QDateTime::currentDateTime());
void record(TDM_CS& dataModule, const Event& event);

/// The hash of a row: hex SHA-256 of the previous hash and the fields.
QString rowHash(const QString& previousHash, qint64 sequence, const QString& time,
                const Actor& actor, const Event& event);
/// The previous hash of the first row.
QString firstPreviousHash();

/// The balances of a member (BM_KH) or a supplier (BM_GHS), for the amounts
/// before and after an event; other tables have none.
struct Balances
{
    QString table;
    QString code;
    QList<std::pair<QString, Decimal>> values; ///< label, amount
};
Balances readBalances(Store& store, const QString& table, const QString& code);
/// "客户 001：欠款 100.00→200.00，余额 50.00→50.00 …"; empty without balances.
QString describeChange(const Balances& before, const Balances& after);

struct ChainCheck
{
    qint64 rows = 0;
    /// The first row that was altered, or the first whose predecessor is
    /// missing; nullopt when the chain is whole.
    std::optional<qint64> firstBroken;
    QString reason;
};
/// Walks the chain in order. Throws StoreError.
ChainCheck verify(Store& store);

} // namespace audit_trail
