// A workstation killed (SIGKILL) at random moments while it saves, approves
// and cancels in a loop on a SQLite file: after every kill the file passes
// its integrity check, holds no half-written document, every balance equals
// the sum over the approved documents, and whatever the workstation was told
// was saved or approved is still so. QINGHE_KILL_POINTS sets how many kills
// (100 by default), QINGHE_KILL_SEED the seed.
#include "support/studio_fixture.h"
#include "support/test_registry.h"
#include "workstations/workstation_run.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace workstations;

namespace {

// Several files at once, each with its own workstation, to keep the run short.
constexpr int kLanes = 4;
// Kills land this long (at most) after the login: within the first few documents.
constexpr int kLatestKillMs = 250;

QString whatIsLost(Store& store, const QList<Outcome>& outcomes)
{
    QStringList lost;
    const auto last = lastStates(outcomes);
    // The step after the last line told was under way at the kill: it may
    // have been committed without being told, and it is about that document
    // (or a new one).
    std::optional<std::pair<QString, QString>> underWay;
    if (!outcomes.isEmpty())
        underWay = std::make_pair(headerTableOf(outcomes.last().kind), outcomes.last().number);
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        if (it.key() == underWay)
            continue;
        const QVariant sh = store.scalar(
            QStringLiteral("SELECT COALESCE(SH, 'F') FROM %1 WHERE ID = ?").arg(it.key().first),
            {it.key().second});
        if (!sh.isValid() || sh.toString() != it.value())
            lost << QStringLiteral("%1 %2 (told %3, stored %4)")
                        .arg(it.key().first, it.key().second, it.value(),
                             sh.isValid() ? sh.toString() : QStringLiteral("nothing"));
    }
    return lost.join(u' ');
}

} // namespace

class KillPointsTest : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomMomentsLeavesTheFileWhole()
    {
        const int points = qEnvironmentVariableIntValue("QINGHE_KILL_POINTS") > 0
                               ? qEnvironmentVariableIntValue("QINGHE_KILL_POINTS")
                               : 100;
        const quint32 seed = qEnvironmentVariableIsSet("QINGHE_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("QINGHE_KILL_SEED"))
                                 : 20261221u;
        qInfo("kill points %d, seed %u (QINGHE_KILL_POINTS, QINGHE_KILL_SEED)", points, seed);
        QRandomGenerator random(seed);

        std::vector<std::unique_ptr<StudioFixture>> files;
        for (int lane = 0; lane < kLanes; ++lane) {
            files.push_back(std::make_unique<StudioFixture>(testsupport::Engine::Sqlite));
            QINGHE_REQUIRE_FIXTURE(files.back());
            addMasterData(files.back()->store());
        }
        const QStringList plan{"--rounds",           "100000",        "receipt:0101:2:5",
                               "return:0102:1:4",    "topup:0001:10", "receipt:0102:1:4:cancel",
                               "topup:0002:3:cancel"};
        int killed = 0;
        while (killed < points) {
            const int lanes = std::min(kLanes, points - killed);
            std::vector<std::unique_ptr<Workstation>> stations;
            std::vector<std::pair<int, int>> delays; // when, lane
            for (int lane = 0; lane < lanes; ++lane) {
                stations.push_back(std::make_unique<Workstation>(
                    files[lane]->folder().defaultDataFile(), QStringList{"--go-on-input"} << plan));
                delays.emplace_back(int(random.bounded(kLatestKillMs)), lane);
            }
            for (auto& s : stations)
                QVERIFY2(s->waitForLogin(), s->log().constData());
            for (auto& s : stations)
                s->go();
            std::sort(delays.begin(), delays.end());
            QElapsedTimer timer;
            timer.start();
            for (const auto& [when, lane] : delays) {
                const qint64 left = when - timer.elapsed();
                if (left > 0)
                    QThread::msleep(left);
                stations[lane]->killHard();
            }
            for (const auto& [when, lane] : delays) {
                const QString where = QStringLiteral("kill %1 (seed %2, %3 ms after the start): ")
                                          .arg(killed + lane + 1)
                                          .arg(seed)
                                          .arg(when);
                Store& store = files[lane]->store();
                QCOMPARE(store.scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                         QStringLiteral("ok"));
                const QString partial = partialDocuments(store);
                QVERIFY2(partial.isEmpty(), qPrintable(where + partial));
                const QString ledger = ledgerDifferences(store);
                QVERIFY2(ledger.isEmpty(), qPrintable(where + ledger));
                const QString lost = whatIsLost(store, stations[lane]->outcomes());
                QVERIFY2(lost.isEmpty(), qPrintable(where + QStringLiteral("lost ") + lost));
            }
            killed += lanes;
        }
        int documents = 0;
        for (auto& f : files)
            documents += f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM RKD_ZB")).toInt();
        qInfo("%d kills, %d purchase receipts made", killed, documents);
        QVERIFY(documents > 0);
    }
};

QINGHE_TEST(KillPointsTest)

#include "tst_kill_points.moc"
