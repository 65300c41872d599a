/*
 * Appends events to the hash-chained log table GG_RZ and checks that chain. record() reads the
 * last row's number and hash, then stores the new row with rowHash() over its fields; verify()
 * recomputes those hashes in number order, so both sides depend on the same field order and
 * starting value. For events that move money, readBalances() taken before and after the change
 * feeds describeChange(), whose text can serve as the event's details.
 */
#include "foundation/audit_trail.h"

#include "foundation/data_module.h"
#include "foundation/sodium_support.h"
#include "foundation/store.h"

#include <QHostInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sodium.h>

namespace audit_trail {

namespace {

// The advisory lock that lines up the writers of the log on PostgreSQL, so
// that no two rows take the same predecessor. SQLite's writers are already
// in line (BEGIN IMMEDIATE).
// One lock per schema, so studios sharing a server do not wait for each other.
constexpr int kLogLock = 0x51484c47;

// The formatted text itself is both stored and hashed, so the time is kept to whole seconds.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

// The list is written out by hand: a kind added to the header has to be added here as well.
QStringList kinds()
{
    return {kind::login,          kind::failedLogin,    kind::approve,  kind::unapprove,
            kind::deleteDocument, kind::priceTyped,     kind::cashDrawer, kind::permissions,
            kind::password,       kind::initialization, kind::import,   kind::cashUp,
            kind::pointsAdjustment, kind::restore,      kind::complete, kind::uncomplete};
}

QString workstationName()
{
    // The dash keeps the workstation from being blank when the system reports no host name.
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QStringLiteral("-") : name;
}

Actor actorOf(const TDM_CS& dataModule)
{
    return {dataModule.login().employeeCode, dataModule.login().employeeName, workstationName()};
}

QString firstPreviousHash()
{
    // As long as a hex SHA-256 digest. record() and verify() both start from it, so changing it
    // would break existing logs at their first row.
    return QString(64, u'0');
}

QString rowHash(const QString& previousHash, qint64 sequence, const QString& time,
                const Actor& actor, const Event& event)
{
    sodium_support::require();
    // Unit separators keep "ab"+"c" apart from "a"+"bc".
    const QStringList fields{previousHash,       QString::number(sequence), time,
                             actor.employeeCode, actor.employeeName,        actor.workstation,
                             event.kind,         event.documentType,        event.documentNumber,
                             event.details};
    const QByteArray bytes = fields.join(QChar(0x1f)).toUtf8();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

void record(Store& store, const Actor& actor, const Event& event, const QDateTime& at)
{
    // Opened only when the caller has no transaction; otherwise the row is committed or rolled
    // back with the caller's work.
    std::optional<Transaction> own;
    if (store.transactionDepth() == 0)
        own.emplace(store);
    // Has to come before the last row is read. The lock is held until the transaction ends, so the
    // next writer reads its predecessor only after this row is committed or gone.
    if (store.engine() == StoreEngine::Postgresql)
        store.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?, hashtext(current_schema()))"),
                   {kLogLock});
    const auto last =
        store.firstRow(QStringLiteral("SELECT XH, HX FROM GG_RZ ORDER BY XH DESC LIMIT 1"));
    // After a last row numbered 41 the new one gets 42 and takes row 41's HX as its QH; in an
    // empty table it gets 1. verify() relies on this numbering without gaps.
    const qint64 sequence = last ? last->value(0).toLongLong() + 1 : 1;
    const QString previous = last ? last->value(1).toString() : firstPreviousHash();
    const QString time = at.toString(kTimeFormat);
    // The texts are cut to their columns before hashing, so the stored row
    // hashes to what was written.
    Event cut = event;
    cut.details = cut.details.left(255);
    cut.documentType = cut.documentType.left(50);
    cut.documentNumber = cut.documentNumber.left(50);
    Actor who = actor;
    who.workstation = who.workstation.left(100);
    store.execute(QStringLiteral("INSERT INTO GG_RZ (XH, SJ, YGBM, YGMC, GZZ, LX, DJLX, DJ_ID, NR, "
                                 "QH, HX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {sequence, time, who.employeeCode, who.employeeName, who.workstation, cut.kind,
                   cut.documentType, cut.documentNumber, cut.details, previous,
                   rowHash(previous, sequence, time, who, cut)});
    // A caller's transaction stays open here; committing it is the caller's business.
    if (own)
        own->commit();
}

void record(TDM_CS& dataModule, const Event& event)
{
    record(dataModule.store(), actorOf(dataModule), event);
}

// An unknown table, an empty code or a code without a row gives a result without values, which
// describeChange() turns into an empty text.
Balances readBalances(Store& store, const QString& table, const QString& code)
{
    Balances b{table, code, {}};
    QList<std::pair<QString, QString>> columns;
    // The order matters: describeChange() matches before and after by position, not by label.
    if (table.compare(QLatin1String("BM_KH"), Qt::CaseInsensitive) == 0)
        columns = {{QStringLiteral("欠款"), QStringLiteral("ZHQK")},
                   {QStringLiteral("余额"), QStringLiteral("ZHYE")},
                   {QStringLiteral("累计消费"), QStringLiteral("LJXF")},
                   {QStringLiteral("可用积分"), QStringLiteral("SYJF")}};
    else if (table.compare(QLatin1String("BM_GHS"), Qt::CaseInsensitive) == 0)
        columns = {{QStringLiteral("应付"), QStringLiteral("ZHQK")},
                   {QStringLiteral("累计进货"), QStringLiteral("LJJE")}};
    if (columns.isEmpty() || code.isEmpty())
        return b;
    QStringList names;
    for (const auto& column : columns)
        names << column.second;
    // Table and columns are fixed above; only the code is the caller's.
    const auto row = store.firstRow(
        QStringLiteral("SELECT %1 FROM %2 WHERE BM = ?").arg(names.join(u','), table), {code});
    if (!row)
        return b;
    // The SELECT lists the columns in this same order, so index i finds both the label and its
    // amount.
    for (int i = 0; i < columns.size(); ++i)
        b.values.append({columns[i].first, Decimal::fromVariant(row->value(i))});
    return b;
}

QString describeChange(const Balances& before, const Balances& after)
{
    if (after.values.isEmpty())
        return {};
    QStringList parts;
    for (int i = 0; i < after.values.size(); ++i) {
        // When there was no row before the event, as for a newly added member, the old amount is a
        // default Decimal.
        const Decimal was = i < before.values.size() ? before.values[i].second : Decimal();
        parts << QStringLiteral("%1 %2→%3")
                     .arg(after.values[i].first, was.format(QStringLiteral("0.00")),
                          after.values[i].second.format(QStringLiteral("0.00")));
    }
    const QString who = after.table.compare(QLatin1String("BM_GHS"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("供货商")
                            : QStringLiteral("客户");
    return QStringLiteral("%1 %2：%3").arg(who, after.code, parts.join(QStringLiteral("，")));
}

// Stops at the first broken row, so the row count then includes that row but none after it.
ChainCheck verify(Store& store)
{
    ChainCheck check;
    QSqlQuery q = store.exec(QStringLiteral("SELECT XH, SJ, YGBM, YGMC, GZZ, LX, DJLX, DJ_ID, NR, "
                                            "QH, HX FROM GG_RZ ORDER BY XH"));
    QString previous = firstPreviousHash();
    // With rows 1, 2 and 4, the third pass expects 3 and finds 4, so 4 is reported as the row
    // whose predecessor is gone.
    qint64 expected = 1;
    while (q.next()) {
        ++check.rows;
        const qint64 sequence = q.value(0).toLongLong();
        // Null columns are read as empty texts, which is how rowHash() treats them.
        const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
        if (sequence != expected) {
            check.firstBroken = sequence;
            check.reason = QStringLiteral("第%1条之前的记录被删除了").arg(sequence);
            return check;
        }
        const Actor actor{text(2), text(3), text(4)};
        const Event event{text(5), text(6), text(7), text(8)};
        // The first test ties the row to its predecessor, the second to its own fields. If row 5's
        // details are edited, row 5 fails the second; if its HX is rewritten to fit, row 6 fails
        // the first, because its QH still holds the old hash.
        if (text(9) != previous ||
            text(10) != rowHash(previous, sequence, text(1), actor, event)) {
            check.firstBroken = sequence;
            check.reason = QStringLiteral("第%1条记录被修改了").arg(sequence);
            return check;
        }
        // The stored hash has just been found equal to the recomputed one, so either could be
        // carried on to the next row.
        previous = text(10);
        ++expected;
    }
    return check;
}

} // namespace audit_trail
