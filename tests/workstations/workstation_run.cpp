/*
 * Runs workstation programs as child processes, reads the lines they print, and checks with SQL
 * what they left in the store. A Workstation collects its child's standard output in one buffer,
 * which the waiting methods search. parseOutcomes() turns such output into outcomes, and
 * lastStates() reduces these to the approval flag each document should have. ledgers() relies on
 * the codes and opening balances of addMasterData(), which therefore has to run before any
 * document is made. Both ledgerDifferences() and partialDocuments() return an empty string when
 * they find nothing wrong.
 */
#include "workstations/workstation_run.h"

#include "support/studio_fixture.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSqlQuery>

namespace workstations {

// A line reads step, kind, number, result, milliseconds, then the messages. "approve receipt 17 ok
// 35 A b | C" gives a successful approval of receipt 17 in 35 ms with the messages "A b" and "C".
QList<Outcome> parseOutcomes(const QByteArray& output)
{
    QList<Outcome> all;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QStringList parts = line.split(u' ');
        // Blank lines and other short output are passed over. A longer line is taken as an outcome
        // whatever it says.
        if (parts.size() < 5)
            continue;
        Outcome o;
        o.step = parts.at(0);
        o.kind = parts.at(1);
        o.number = parts.at(2);
        // Any word but "ok" counts as a failure.
        o.ok = parts.at(3) == QLatin1String("ok");
        o.milliseconds = parts.at(4).toLongLong();
        // Messages may contain spaces themselves, so the pieces are joined again before the split
        // at " | ". With no text left the list stays empty and does not hold one empty message.
        const QString rest = parts.mid(5).join(u' ');
        if (!rest.isEmpty())
            o.messages = rest.split(QStringLiteral(" | "));
        all << o;
    }
    return all;
}

// An unknown kind gives an empty string, not an error, so a new kind of document needs its entry
// here before lastStates() can name its table.
QString headerTableOf(const QString& kind)
{
    static const QHash<QString, QString> tables{
        {QStringLiteral("receipt"), QStringLiteral("RKD_ZB")},
        {QStringLiteral("return"), QStringLiteral("THD_ZB")},
        {QStringLiteral("payment"), QStringLiteral("FKD_ZB")},
        {QStringLiteral("collect"), QStringLiteral("SKD_ZB")},
        {QStringLiteral("order"), QStringLiteral("XSD_ZB")},
        {QStringLiteral("salesreturn"), QStringLiteral("XTD_ZB")},
        {QStringLiteral("stocktake"), QStringLiteral("PDD_ZB")},
        {QStringLiteral("income"), QStringLiteral("SRD_ZB")},
        {QStringLiteral("expense"), QStringLiteral("ZCD_ZB")},
        {QStringLiteral("redeem"), QStringLiteral("DJF_ZB")},
        {QStringLiteral("topup"), QStringLiteral("CZD_ZB")}};
    return tables.value(kind);
}

// Later outcomes overwrite earlier ones, so the outcomes of one document must come in the order
// they happened. A save, an approval and a failed cancel leave 'T'. The key includes the table
// because two kinds of document may use the same number.
QHash<std::pair<QString, QString>, QString> lastStates(const QList<Outcome>& outcomes)
{
    // The approval flag (SH) each step leaves: a photo order is approved by
    // its shooting and stays so through its pickup and the pickup's reversal.
    static const QHash<QString, QString> flagAfter{
        {QStringLiteral("save"), QStringLiteral("F")},
        {QStringLiteral("approve"), QStringLiteral("T")},
        {QStringLiteral("cancel"), QStringLiteral("F")},
        {QStringLiteral("appoint"), QStringLiteral("F")},
        {QStringLiteral("shoot"), QStringLiteral("T")},
        {QStringLiteral("pickup"), QStringLiteral("T")},
        {QStringLiteral("unpick"), QStringLiteral("T")},
        {QStringLiteral("unshoot"), QStringLiteral("F")}};
    QHash<std::pair<QString, QString>, QString> last;
    for (const Outcome& o : outcomes) {
        // A failed step should have changed nothing, so the flag of the last successful one
        // stands. Steps that leave no flag, such as a login, are skipped as well.
        if (!o.ok || !flagAfter.contains(o.step))
            continue;
        // Income and expense documents have no approval.
        if (o.kind == QLatin1String("income") || o.kind == QLatin1String("expense"))
            continue;
        last[{headerTableOf(o.kind), o.number}] = flagAfter.value(o.step);
    }
    return last;
}

Workstation::Workstation(const QString& target, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the password through its environment, so it does not show among its
    // arguments.
    env.insert(QStringLiteral("QINGHE_WORKSTATION_PASSWORD"),
               QString::fromLatin1(StudioFixture::adminPassword));
    // Keeps a child built with AddressSanitizer from ending with a leak report. This replaces any
    // ASAN_OPTIONS inherited from the test's own environment.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_process.setProcessEnvironment(env);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readMore(); });
    // Does not wait for the start. If the program cannot be started, waitForLine() finds the
    // process not running and returns false.
    m_process.start(QStringLiteral(QINGHE_TEST_WORKSTATION), QStringList{target} << arguments);
}

// Ends a child that is still running, for instance when a failed check left the test early, so
// that it does not go on holding the store. The wait is limited to 5 seconds.
Workstation::~Workstation()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Reading takes the bytes out of the process, so calling this both from the signal and directly
// adds no byte twice.
void Workstation::readMore()
{
    m_output += m_process.readAllStandardOutput();
}

// Searches everything printed so far, so a line that came before the call counts too. The output
// is read before the state is checked, which lets the last line of a child that has ended still be
// found. A limit of 0 returns false without looking.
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
        // Short waits of 20 ms let the loop notice the time limit and the child's end soon after
        // they occur.
        m_process.waitForReadyRead(20);
    }
    return false;
}

bool Workstation::waitForLogin(int milliseconds)
{
    // The same fields that parseOutcomes() reads: step, kind, a dash in the place of the number,
    // and the result. The milliseconds vary, so the prefix stops before them.
    return waitForLine("login sa - ok", milliseconds);
}

// After a timeout the child goes on running, until killHard() or the destructor ends it. What it
// printed last is collected in either case.
bool Workstation::finish(int milliseconds)
{
    const bool done = m_process.waitForFinished(milliseconds);
    readMore();
    return done;
}

// The child gets no chance to run its own cleanup, so an open transaction is left for the store to
// undo.
void Workstation::killHard()
{
    m_process.kill(); // SIGKILL
    m_process.waitForFinished(5000);
    readMore();
}

// Pairs the query for each kept balance with one that works it out again from approved documents.
// A sum over no rows is NULL, which COALESCE turns into 0. One arg() call fills all the places
// marked %1.
QList<Ledger> ledgers()
{
    // Stock: receipts in, purchase returns out, stock-takes by their gains,
    // shot photo orders out (the products keep a stock count), sales returns in.
    const QString stock = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(L.SL) FROM RKD_MX L JOIN RKD_ZB H ON H.ID = L.ID "
        "WHERE H.SH = 'T' AND L.SPBM = '%1'), 0) - COALESCE((SELECT SUM(L.SL) FROM THD_MX L "
        "JOIN THD_ZB H ON H.ID = L.ID WHERE H.SH = 'T' AND L.SPBM = '%1'), 0) + "
        "COALESCE((SELECT SUM(L.YKSL) FROM PDD_MX L JOIN PDD_ZB H ON H.ID = L.ID "
        "WHERE H.SH = 'T' AND L.SPBM = '%1'), 0) - COALESCE((SELECT SUM(L.SL) FROM XSD_MX L "
        "JOIN XSD_ZB H ON H.ID = L.ID WHERE H.SH = 'T' AND L.SPBM = '%1'), 0) + "
        "COALESCE((SELECT SUM(L.SL) FROM XTD_MX L JOIN XTD_ZB H ON H.ID = L.ID "
        "WHERE H.SH = 'T' AND L.SPBM = '%1'), 0)");
    // Here %1 is a column: ZJE is summed for LJJE and QK for ZHQK. There is no opening term, so
    // both balances of 001 have to start at 0.
    const QString supplier = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(%1) FROM RKD_ZB WHERE SH = 'T' AND GHSBM = '001'), 0) - "
        "COALESCE((SELECT SUM(%1) FROM THD_ZB WHERE SH = 'T' AND GHSBM = '001'), 0)");
    // Stored value: top-ups in; vouchers and stage payments from it out.
    const QString storedValue = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(ZJE) FROM CZD_ZB WHERE SH = 'T' AND KHBM = '%1'), 0) - "
        "COALESCE((SELECT SUM(CS) FROM SKD_ZB WHERE SH = 'T' AND KHBM = '%1'), 0) - "
        "COALESCE((SELECT SUM(YYSK) FROM XSD_ZB WHERE YYSH = 'T' AND YYSK_FS = '充值抵扣' AND "
        "KHBM = '%1'), 0) - COALESCE((SELECT SUM(SS) FROM XSD_ZB WHERE SH = 'T' AND "
        "SS_FS = '充值抵扣' AND KHBM = '%1'), 0) - COALESCE((SELECT SUM(QXSK) FROM XSD_ZB "
        "WHERE QX = 'T' AND QXSK_FS = '充值抵扣' AND KHBM = '%1'), 0)");
    // Arrears: what the shot orders still owe less what the approved returns still owe.
    const QString arrears = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(QK) FROM XSD_ZB WHERE SH = 'T' AND KHBM = '%1'), 0) - "
        "COALESCE((SELECT SUM(QK) FROM XTD_ZB WHERE SH = 'T' AND KHBM = '%1'), 0)");
    // Points: the opening 1000, the shot orders' less the approved returns',
    // the redemptions' taken off what is left.
    const QString points = QStringLiteral(
        "SELECT 1000 + COALESCE((SELECT SUM(JF) FROM XSD_ZB WHERE SH = 'T' AND KHBM = '%1'), 0) - "
        "COALESCE((SELECT SUM(JF) FROM XTD_ZB WHERE SH = 'T' AND KHBM = '%1'), 0) - "
        "COALESCE((SELECT SUM(BCJF) FROM DJF_ZB WHERE SH = 'T' AND KHBM = '%1'), 0)");
    // 500 is the opening count that addMasterData() stores, and the two have to change together.
    // Approved redemptions of 2 and 1 leave 497.
    const QString gifts = QStringLiteral(
        "SELECT 500 - COALESCE((SELECT SUM(L.SL) FROM DJF_MX L JOIN DJF_ZB H ON H.ID = L.ID "
        "WHERE H.SH = 'T' AND L.SPBM = '%1'), 0)");
    QList<Ledger> all;
    // Two products, two supplier balances, three balances for each of two members and one gift
    // make 11 ledgers. Codes not listed here are not checked.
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
    for (const char* code : {"0001", "0002"}) {
        const QString c = QLatin1String(code);
        all << Ledger{QStringLiteral("ZHYE of %1").arg(c),
                      QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = '%1'").arg(c),
                      storedValue.arg(c)};
        all << Ledger{QStringLiteral("ZHQK of %1").arg(c),
                      QStringLiteral("SELECT ZHQK FROM BM_KH WHERE BM = '%1'").arg(c),
                      arrears.arg(c)};
        all << Ledger{QStringLiteral("SYJF of %1").arg(c),
                      QStringLiteral("SELECT SYJF FROM BM_KH WHERE BM = '%1'").arg(c),
                      points.arg(c)};
    }
    all << Ledger{QStringLiteral("KCSL of gift J01"),
                  QStringLiteral("SELECT KCSL FROM BM_JFSP WHERE BM = 'J01'"),
                  gifts.arg(QStringLiteral("J01"))};
    return all;
}

// Each pair is read by two separate queries, so no workstation may be writing meanwhile, or a
// change between them would look like a difference. The values have to be equal, with no
// tolerance: a stock of 10 against receipts of 14 is reported with both numbers.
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
        // The check for missing lines is needed beside the sums: a header with a total of 0 and no
        // lines would match its empty sum.
        const QString sql =
            QStringLiteral("SELECT H.ID FROM %1_ZB H WHERE NOT EXISTS (SELECT 1 FROM %1_MX L "
                           "WHERE L.ID = H.ID) OR H.ZJE <> (SELECT COALESCE(SUM(L.JE), 0) FROM "
                           "%1_MX L WHERE L.ID = H.ID) OR H.ZSL <> (SELECT COALESCE(SUM(L.SL), 0) "
                           "FROM %1_MX L WHERE L.ID = H.ID)")
                .arg(QLatin1String(kind));
        QSqlQuery q = store.exec(sql);
        while (q.next())
            found << q.value(0).toString();
        // Lines without a header do not show up in a query that starts from the headers, so they
        // are looked for from the other side and marked as lines.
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
    // Sales documents: their totals are their lines'; a stock-take's gains
    // are its lines'; a receipt voucher's money is what its lines settle.
    for (const char* kind : {"XSD", "XTD"}) {
        // These two are compared by amount alone, not by quantity as the purchase documents above
        // are.
        QSqlQuery q = store.exec(
            QStringLiteral("SELECT H.ID FROM %1_ZB H WHERE NOT EXISTS (SELECT 1 FROM %1_MX L "
                           "WHERE L.ID = H.ID) OR H.ZJE <> (SELECT COALESCE(SUM(L.JE), 0) FROM "
                           "%1_MX L WHERE L.ID = H.ID)")
                .arg(QLatin1String(kind)));
        while (q.next())
            found << q.value(0).toString();
    }
    // Compares with the sum of the differences found, YKSL, and not with the quantities counted.
    QSqlQuery takes = store.exec(QStringLiteral(
        "SELECT H.ID FROM PDD_ZB H WHERE NOT EXISTS (SELECT 1 FROM PDD_MX L WHERE L.ID = H.ID) "
        "OR H.ZSL <> (SELECT COALESCE(SUM(L.YKSL), 0) FROM PDD_MX L WHERE L.ID = H.ID)"));
    while (takes.next())
        found << takes.value(0).toString();
    // Money may stand in either column: 30 in SS and 20 in CS have to match lines of 50. Without
    // COALESCE a NULL in one of them would make the comparison NULL, and a wrong voucher would not
    // be listed.
    QSqlQuery collected = store.exec(QStringLiteral(
        "SELECT H.ID FROM SKD_ZB H WHERE NOT EXISTS (SELECT 1 FROM SKD_MX L WHERE L.ID = H.ID) "
        "OR COALESCE(H.SS, 0) + COALESCE(H.CS, 0) <> (SELECT COALESCE(SUM(L.BCSK), 0) FROM "
        "SKD_MX L WHERE L.ID = H.ID)"));
    while (collected.next())
        found << collected.value(0).toString();
    QSqlQuery redeemed = store.exec(QStringLiteral(
        "SELECT H.ID FROM DJF_ZB H WHERE NOT EXISTS (SELECT 1 FROM DJF_MX L WHERE L.ID = H.ID) "
        "OR H.BCJF <> (SELECT COALESCE(SUM(L.JF), 0) FROM DJF_MX L WHERE L.ID = H.ID)"));
    while (redeemed.next())
        found << redeemed.value(0).toString();
    // A top-up is one row: its total is its amount and bonus.
    QSqlQuery q = store.exec(QStringLiteral("SELECT ID FROM CZD_ZB WHERE ZJE <> COALESCE(JE, 0) + "
                                            "COALESCE(ZS, 0) OR KHBM IS NULL"));
    while (q.next())
        found << q.value(0).toString();
    return found.join(u' ');
}

// The opening values are part of the checks. KCSL, ZHYE and ZHQK start at 0 because their ledgers
// add no opening amount, while SYJF starts at the 1000 that the points ledger begins with.
void addMasterData(Store& store)
{
    // Stock-counted products that earn points; members with points to
    // redeem; a gift.
    store.execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, KCSL, KCJE, CBJJ, JJ, LSJ, SLHS, "
                                 "TDZ, TJF) VALUES "
                                 "('0101', '相框', 'XK', 0, 0, 0, 5, 30, TRUE, FALSE, TRUE), "
                                 "('0102', '相册', 'XC', 0, 0, 0, 4, 60, TRUE, FALSE, TRUE)"));
    store.execute(QStringLiteral(
        "INSERT INTO BM_KH (BM, KH, MC, JP, DH, JG, ZHYE, ZHQK, ZJF, DXJF, SYJF, TSJ) VALUES "
        "('0001', 'K100', '张三', 'ZS', '13912345678', '原价', 0, 0, 1000, 0, 1000, FALSE), "
        "('0002', 'K200', '李四', 'LS', '13822221111', '原价', 0, 0, 1000, 0, 1000, FALSE)"));
    store.execute(QStringLiteral("INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES "
                                 "('J01', '相框', '个', 30, 500)"));
    // Has no WHERE, so it sets the values in whatever rows the table already has; it adds none.
    store.execute(QStringLiteral("UPDATE BM_GSXX SET TZK = 1, XJF = 10"));
}

} // namespace workstations
