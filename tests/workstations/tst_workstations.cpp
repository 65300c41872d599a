// Several workstations as processes of their own on one SQLite file and on
// one PostgreSQL database, saving, approving and cancelling for the same
// members and products at once: no update is lost, no document is half
// there, and one that waits for the other's lock is told so in time.
#include "support/studio_fixture.h"
#include "support/test_registry.h"
#include "workstations/workstation_run.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>
#include <QTest>

using namespace workstations;

namespace {

const QString kBusy = QStringLiteral("数据正被其他工作站使用，请稍后再试");

QString targetOf(StudioFixture& f)
{
    return f.engine() == testsupport::Engine::Sqlite ? f.folder().defaultDataFile()
                                                     : f.context().settings.value(keys::DbPath);
}

int rounds()
{
    const int n = qEnvironmentVariableIntValue("QINGHE_WORKSTATION_ROUNDS");
    return n > 0 ? n : 4;
}

} // namespace

class WorkstationsTest : public QObject
{
    Q_OBJECT
public:
    explicit WorkstationsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        addMasterData(f->store());
    }
    void cleanup() { f.reset(); }

    void workstationsAtOnceLoseNothing()
    {
        const QString target = targetOf(*f);
        const QStringList round = QStringLiteral("--rounds %1").arg(rounds()).split(u' ');
        // Every document, on the same members, products and supplier: a
        // receipt that a voucher settled refuses its cancel, a top-up whose
        // value a voucher spent refuses its cancel, a settled order refuses
        // its shooting's cancel.
        const QList<QStringList> plans{
            {"receipt:0102:3:4:cancel", "topup:0001:7:cancel", "receipt:0101:1:5",
             "order:0001:0101:1:unpick", "stocktake:0102:5"},
            {"return:0101:1:5", "topup:0002:5", "receipt:0102:2:4", "topup:0001:3",
             "salesreturn:0002:0102:1:cancel", "income:12.5", "redeem:0001:J01:2:cancel"},
            {"receipt:0101:2:5", "topup:0001:10", "return:0102:1:4", "order:0002:0102:2:unshoot",
             "expense:8", "collect:0001:stored"},
            {"payment:001", "receipt:0101:1:5", "payment:001:cancel", "collect:0002:cancel",
             "redeem:0002:J01:1", "stocktake:0101:3:cancel", "order:0001:0102:1"},
        };
        std::vector<std::unique_ptr<Workstation>> stations;
        for (const QStringList& plan : plans)
            stations.push_back(std::make_unique<Workstation>(target, QStringList{"--go-on-input"}
                                                                         << round << plan));
        for (auto& s : stations)
            QVERIFY2(s->waitForLogin(), s->log().constData());
        for (auto& s : stations)
            s->go();

        QList<Outcome> all;
        for (auto& s : stations) {
            QVERIFY2(s->finish(), "a workstation froze");
            QVERIFY2(!s->crashed(), s->errors());
            all << s->outcomes();
        }
        // A step that failed did so only because the other held the data, and
        // said so, or because the stored documents refused it: a voucher's
        // document settled or cancelled meanwhile, a document a voucher
        // settled, a top-up whose value was spent, points or gifts gone, a
        // payment for an order settled meanwhile.
        const QStringList refusals{
            QStringLiteral("本次结算只能在"), QStringLiteral("结算，请先取消"),
            QStringLiteral("不能取消审核"),   QStringLiteral("可兑换积分不足"),
            QStringLiteral("不足以兑换"),     QStringLiteral("请重新收款")};
        int approvals = 0;
        QSet<QString> kinds;
        QMap<QString, int> seen;
        for (const Outcome& o : all) {
            const bool refused =
                std::any_of(refusals.begin(), refusals.end(),
                            [&](const QString& r) { return o.messages.join(u'|').contains(r); });
            if (!o.ok)
                ++seen[o.step + u' ' + o.kind + u' ' +
                       (refused ? o.messages.join(u'|').left(12) : QStringLiteral("busy"))];
            if (!o.ok && !refused)
                QVERIFY2(!o.messages.isEmpty() && o.messages.last() == kBusy,
                         qPrintable(o.step + u' ' + o.kind + u' ' + o.number + u' ' +
                                    o.messages.join(u'|')));
            else if (o.ok)
                kinds.insert(o.kind);
            if (o.ok && (o.step == QLatin1String("approve") || o.step == QLatin1String("shoot")))
                ++approvals;
        }
        QVERIFY(approvals > 0);
        QStringList refused;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            refused << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
        qInfo("refused: %s", qPrintable(refused.join(QStringLiteral("; "))));
        // Every kind of document got through at least once.
        for (const char* kind : {"receipt", "return", "topup", "payment", "collect", "order",
                                 "salesreturn", "stocktake", "income", "expense", "redeem"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
        // Every document is stored as its workstation last left it.
        const auto last = lastStates(all);
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            const QVariant sh = f->store().scalar(
                QStringLiteral("SELECT COALESCE(SH, 'F') FROM %1 WHERE ID = ?").arg(it.key().first),
                {it.key().second});
            QStringList steps;
            for (const Outcome& o : all)
                if (o.number == it.key().second && headerTableOf(o.kind) == it.key().first)
                    steps << o.step + u' ' + o.kind +
                                 (o.ok ? QStringLiteral(" ok ") : QStringLiteral(" failed ")) +
                                 o.messages.join(u'|');
            const QString seen = it.key().first + u' ' + it.key().second + u':' + steps.join(u';');
            QVERIFY2(sh.isValid(), qPrintable(seen));
            QVERIFY2(sh.toString() == it.value(), qPrintable(seen));
        }
        QCOMPARE(partialDocuments(f->store()), QString());
        QCOMPARE(ledgerDifferences(f->store()), QString());
    }

    // The other workstation keeps the product (or, on SQLite, the file) past
    // the lock-wait limit: this one gives up after the limit with the
    // failure and the busy message, and never waits on for the other.
    void aWaitingWorkstationIsToldInTime_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("held");
        QTest::newRow("purchase receipt") << "receipt:0101:1:5"
                                          << "product:0101";
        QTest::newRow("member top-up") << "topup:0001:10"
                                       << "member:0001";
    }
    void aWaitingWorkstationIsToldInTime()
    {
        QFETCH(QString, action);
        QFETCH(QString, held);
        const QString target = targetOf(*f);
        Workstation waiting(target, {"--go-on-input", "--lock-wait-ms", "1000", action});
        QVERIFY2(waiting.waitForLogin(), waiting.log().constData());
        Workstation holder(target, {QStringLiteral("hold:%1:6000").arg(held)});
        QVERIFY2(holder.waitForLine("hold hold " + held.section(u':', 1).toLatin1() + " ok"),
                 holder.log().constData());
        QElapsedTimer timer;
        timer.start();
        waiting.go();
        QVERIFY2(waiting.finish(20000), "the waiting workstation froze");
        QVERIFY2(timer.elapsed() < 4500, qPrintable(QString::number(timer.elapsed())));
        const QList<Outcome> outcomes = waiting.outcomes();
        const auto failed =
            std::find_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return !o.ok; });
        QVERIFY2(failed != outcomes.end(), waiting.output());
        // The failure first, then why.
        QVERIFY2(failed->messages.size() >= 2, waiting.output());
        QCOMPARE(failed->messages.last(), kBusy);
        QVERIFY2(failed->milliseconds >= 900, waiting.output());
        // The holder changed nothing; it need not be waited for.
        holder.killHard();
        QCOMPARE(partialDocuments(f->store()), QString());
        QCOMPARE(ledgerDifferences(f->store()), QString());
    }
};

QINGHE_STORE_TEST(WorkstationsTest)

#include "tst_workstations.moc"
