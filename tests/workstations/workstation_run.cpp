#include "workstations/workstation_run.h"

#include "support/studio_fixture.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSqlQuery>

namespace workstations {

QList<Outcome> parseOutcomes(const QByteArray& output)
{
    QList<Outcome> all;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QStringList parts = line.split(u' ');
        if (parts.size() < 5)
            continue;
        Outcome o;
        o.step = parts.at(0);
        o.kind = parts.at(1);
        o.number = parts.at(2);
        o.ok = parts.at(3) == QLatin1String("ok");
        o.milliseconds = parts.at(4).toLongLong();
        const QString rest = parts.mid(5).join(u' ');
        if (!rest.isEmpty())
            o.messages = rest.split(QStringLiteral(" | "));
        all << o;
    }
    return all;
}

QString headerTableOf(const QString& kind)
{
    if (kind == QLatin1String("receipt"))
        return QStringLiteral("RKD_ZB");
    if (kind == QLatin1String("return"))
        return QStringLiteral("THD_ZB");
    if (kind == QLatin1String("payment"))
        return QStringLiteral("FKD_ZB");
    return QStringLiteral("CZD_ZB");
}

QHash<std::pair<QString, QString>, QString> lastStates(const QList<Outcome>& outcomes)
{
    QHash<std::pair<QString, QString>, QString> last;
    for (const Outcome& o : outcomes) {
        if (!o.ok || o.step == QLatin1String("login") || o.step == QLatin1String("hold"))
            continue;
        last[{headerTableOf(o.kind), o.number}] =
            o.step == QLatin1String("approve") ? QStringLiteral("T") : QStringLiteral("F");
    }
    return last;
}

Workstation::Workstation(const QString& target, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QINGHE_WORKSTATION_PASSWORD"),
               QString::fromLatin1(StudioFixture::adminPassword));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_process.setProcessEnvironment(env);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readMore(); });
    m_process.start(QStringLiteral(QINGHE_TEST_WORKSTATION), QStringList{target} << arguments);
}

Workstation::~Workstation()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void Workstation::readMore()
{
    m_output += m_process.readAllStandardOutput();
}

bool Workstation::waitForLine(const QByteArray& prefix, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        readMore();
        for (const QByteArray& line : m_output.split('\n'))
            if (line.startsWith(prefix))
                return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(20);
    }
    return false;
}

bool Workstation::waitForLogin(int milliseconds)
{
    return waitForLine("login sa - ok", milliseconds);
}

bool Workstation::finish(int milliseconds)
{
    const bool done = m_process.waitForFinished(milliseconds);
    readMore();
    return done;
}

void Workstation::killHard()
{
    m_process.kill(); // SIGKILL
    m_process.waitForFinished(5000);
    readMore();
}

QList<Ledger> ledgers()
{
    // Receipts put stock in and raise what is owed to the supplier; returns
    // the opposite; top-ups credit the member's stored value.
    const QString stock = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(L.SL) FROM RKD_MX L JOIN RKD_ZB H ON H.ID = L.ID "
        "WHERE H.SH = 'T' AND L.SPBM = '%1'), 0) - COALESCE((SELECT SUM(L.SL) FROM THD_MX L "
        "JOIN THD_ZB H ON H.ID = L.ID WHERE H.SH = 'T' AND L.SPBM = '%1'), 0)");
    const QString supplier = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(%1) FROM RKD_ZB WHERE SH = 'T' AND GHSBM = '001'), 0) - "
        "COALESCE((SELECT SUM(%1) FROM THD_ZB WHERE SH = 'T' AND GHSBM = '001'), 0)");
    const QString member =
        QStringLiteral("SELECT COALESCE(SUM(ZJE), 0) FROM CZD_ZB WHERE SH = 'T' AND KHBM = '%1'");
    QList<Ledger> all;
    for (const char* product : {"0101", "0102"})
        all << Ledger{
            QStringLiteral("KCSL of %1").arg(QLatin1String(product)),
            QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = '%1'").arg(QLatin1String(product)),
            stock.arg(QLatin1String(product))};
    all << Ledger{QStringLiteral("LJJE of 001"),
                  QStringLiteral("SELECT LJJE FROM BM_GHS WHERE BM = '001'"),
                  supplier.arg(QStringLiteral("ZJE"))};
    all << Ledger{QStringLiteral("ZHQK of 001"),
                  QStringLiteral("SELECT ZHQK FROM BM_GHS WHERE BM = '001'"),
                  supplier.arg(QStringLiteral("QK"))};
    for (const char* code : {"0001", "0002"})
        all << Ledger{
            QStringLiteral("ZHYE of %1").arg(QLatin1String(code)),
            QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = '%1'").arg(QLatin1String(code)),
            member.arg(QLatin1String(code))};
    return all;
}

QString ledgerDifferences(Store& store)
{
    QStringList differences;
    for (const Ledger& l : ledgers()) {
        const Decimal stored = Decimal::fromVariant(store.scalar(l.stored));
        const Decimal computed = Decimal::fromVariant(store.scalar(l.fromDocuments));
        if (stored != computed)
            differences << QStringLiteral("%1: stored %2, documents %3")
                               .arg(l.label, stored.toString(), computed.toString());
    }
    return differences.join(QStringLiteral("; "));
}

QString partialDocuments(Store& store)
{
    QStringList found;
    for (const char* kind : {"RKD", "THD"}) {
        const QString sql =
            QStringLiteral("SELECT H.ID FROM %1_ZB H WHERE NOT EXISTS (SELECT 1 FROM %1_MX L "
                           "WHERE L.ID = H.ID) OR H.ZJE <> (SELECT COALESCE(SUM(L.JE), 0) FROM "
                           "%1_MX L WHERE L.ID = H.ID) OR H.ZSL <> (SELECT COALESCE(SUM(L.SL), 0) "
                           "FROM %1_MX L WHERE L.ID = H.ID)")
                .arg(QLatin1String(kind));
        QSqlQuery q = store.exec(sql);
        while (q.next())
            found << q.value(0).toString();
        QSqlQuery orphans = store.exec(
            QStringLiteral("SELECT DISTINCT L.ID FROM %1_MX L WHERE NOT EXISTS (SELECT 1 FROM "
                           "%1_ZB H WHERE H.ID = L.ID)")
                .arg(QLatin1String(kind)));
        while (orphans.next())
            found << QStringLiteral("lines of ") + orphans.value(0).toString();
    }
    // A payment voucher's total is what its lines settle.
    QSqlQuery vouchers = store.exec(
        QStringLiteral("SELECT H.ID FROM FKD_ZB H WHERE NOT EXISTS (SELECT 1 FROM FKD_MX L WHERE "
                       "L.ID = H.ID) OR H.SS <> (SELECT COALESCE(SUM(L.BCSK), 0) FROM FKD_MX L "
                       "WHERE L.ID = H.ID)"));
    while (vouchers.next())
        found << vouchers.value(0).toString();
    // A top-up is one row: its total is its amount and bonus.
    QSqlQuery q = store.exec(QStringLiteral("SELECT ID FROM CZD_ZB WHERE ZJE <> COALESCE(JE, 0) + "
                                            "COALESCE(ZS, 0) OR KHBM IS NULL"));
    while (q.next())
        found << q.value(0).toString();
    return found.join(u' ');
}

void addMasterData(Store& store)
{
    store.execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, KCSL, KCJE, CBJJ, JJ) VALUES "
                                 "('0101', '相框', 'XK', 0, 0, 0, 5), "
                                 "('0102', '相册', 'XC', 0, 0, 0, 4)"));
    store.execute(
        QStringLiteral("INSERT INTO BM_KH (BM, KH, MC, JP, DH, ZHYE, ZJF, DXJF, SYJF, TSJ) VALUES "
                       "('0001', 'K100', '张三', 'ZS', '13912345678', 0, 0, 0, 0, FALSE), "
                       "('0002', 'K200', '李四', 'LS', '13822221111', 0, 0, 0, 0, FALSE)"));
}

} // namespace workstations
