// The print service through the platform layer, against a CUPS service of
// the test's own: a queue's state, and a job that goes only into a queue
// that is enabled and accepting, under its name, with its bytes unchanged.
#include "foundation/platform/print_queue.h"
#include "support/own_cups_server.h"
#include "support/test_registry.h"

#include <QTest>
#include <memory>

using Status = platform::PrintQueueState::Status;

// Qt Test calls init() and cleanup() around each test function and each data row, so every row
// gets a fresh server and no default printer or stopped queue carries over.
class PrintQueueTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<OwnCupsServer> cups;

private slots:
    void init()
    {
        cups = std::make_unique<OwnCupsServer>();
        QINGHE_REQUIRE_CUPS(*cups);
        // All four queues start out alike, then two are changed: one no longer prints, the other
        // no longer takes jobs. No default is set here, because one row needs a server without
        // any.
        for (const char* queue : {"till", "a4", "stopped", "refusing"})
            QVERIFY(cups->addQueue(QString::fromLatin1(queue)));
        QVERIFY(cups->stopQueue(QStringLiteral("stopped")));
        QVERIFY(cups->rejectJobs(QStringLiteral("refusing")));
    }
    // Runs after a failed check too, so the server goes away even when a test returned early.
    void cleanup() { cups.reset(); }

    void queueStates_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("text");
        QTest::newRow("ready") << "till" << true << Status::Ready << "till"
                               << "";
        // The state must carry the name of the queue that was found, a4, so that messages can name
        // it.
        QTest::newRow("the default") << "" << true << Status::Ready << "a4"
                                     << "";
        QTest::newRow("no default")
            << "" << false << Status::NoDefault << "" << QStringLiteral("系统没有设置默认打印机");
        QTest::newRow("stopped") << "stopped" << true << Status::Stopped << "stopped"
                                 << QStringLiteral("打印机“stopped”已暂停");
        QTest::newRow("refusing") << "refusing" << true << Status::Refusing << "refusing"
                                  << QStringLiteral("打印机“refusing”不接受打印任务");
        QTest::newRow("unknown") << "nosuch" << true << Status::Unknown << "nosuch"
                                 << QStringLiteral("系统中没有打印机“nosuch”");
        // A leading dash or a blank makes a name invalid before it is looked up: the answer is
        // BadName, not Unknown as for "nosuch".
        QTest::newRow("an option for a name") << "-E" << true << Status::BadName << "-E"
                                              << QStringLiteral("“-E”不是有效的打印机名称");
        QTest::newRow("a name with a blank")
            << "a b" << true << Status::BadName << "a b" << QStringLiteral("不是有效的打印机名称");
    }
    void queueStates()
    {
        QFETCH(QString, printer);
        QFETCH(bool, withDefault);
        QFETCH(Status, status);
        QFETCH(QString, named);
        QFETCH(QString, text);
        // Ready must not be reported for a bad or unknown name just because a default exists, so
        // those rows run with one set.
        if (withDefault)
            QVERIFY(cups->setDefault(QStringLiteral("a4")));
        const platform::PrintQueueState state = platform::printQueueState(printer);
        QCOMPARE(state.status, status);
        QCOMPARE(state.printer, named);
        // Only part of the message has to match, which lets a row give a fragment, as the one for
        // the blank does.
        QVERIFY2(state.describe().contains(text), qPrintable(state.describe()));
        QCOMPARE(state.ready(), status == Status::Ready);
    }

    // A raw job reaches the named printer byte for byte, under its name.
    void rawJobToTheNamedPrinter()
    {
        // A different queue is the default, so a job that ignored its printer name would turn up
        // there; the last check makes sure that it did not.
        QVERIFY(cups->setDefault(QStringLiteral("a4")));
        // The length is given because the third byte is 0. Without it the array would end after
        // two bytes.
        const QByteArray pulse("\x1B\x70\x00\x80\x80", 5);
        platform::PrintJob job;
        job.printer = QStringLiteral("till");
        job.title = QStringLiteral("钱箱");
        job.raw = true;
        const platform::PrintJobResult result = platform::submitPrintJob(job, pulse);
        QVERIFY2(result.accepted, qPrintable(result.failure));
        QVERIFY(result.jobId.startsWith(QStringLiteral("till-")));
        // Accepted only means that the queue took the job, so the test waits until it has been
        // printed before it compares bytes and title.
        const QList<OwnCupsServer::Job> jobs = cups->waitForPrinted(QStringLiteral("till"), 1);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().bytes, pulse);
        QCOMPARE(jobs.first().title, QStringLiteral("钱箱"));
        QVERIFY(cups->printed(QStringLiteral("a4")).isEmpty());
    }

    // A queue that would hold the job, or refuse it, gets nothing; the
    // failure says why, and nothing turns up when the queue is started.
    void nothingGoesToAQueueThatIsNotReady_data()
    {
        // Each text is a fragment of the reason, which must differ by cause so that the user knows
        // what to do.
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << "stopped" << QStringLiteral("已暂停");
        QTest::newRow("refusing") << "refusing" << QStringLiteral("不接受打印任务");
        QTest::newRow("unknown") << "nosuch" << QStringLiteral("没有打印机");
    }
    void nothingGoesToAQueueThatIsNotReady()
    {
        QFETCH(QString, printer);
        QFETCH(QString, text);
        platform::PrintJob job;
        job.printer = printer;
        job.title = QStringLiteral("小票");
        job.raw = true;
        const platform::PrintJobResult result = platform::submitPrintJob(job, "ticket");
        QVERIFY(!result.accepted);
        QVERIFY2(result.failure.contains(text), qPrintable(result.failure));
        // Nothing may be left waiting in the queue, not even for a name the server does not know.
        QCOMPARE(cups->waiting(printer), 0);
        // A job held by a stopped queue would print once the queue starts. Nothing signals that a
        // job is not coming, so the test allows half a second before it looks.
        if (printer == u"stopped") {
            QVERIFY(cups->startQueue(printer));
            QTest::qWait(500);
            QVERIFY(cups->printed(printer).isEmpty());
        }
    }

    void noPrintServiceIsSaid()
    {
        // The variable tells the CUPS client which server to use and applies to the whole process.
        // It is put back before the checks, because a failed QVERIFY returns at once and would
        // leave later tests pointing at a socket that does not exist.
        const QByteArray saved = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArrayLiteral("/nonexistent/cups.sock"));
        const platform::PrintJobResult result = platform::submitPrintJob(
            platform::PrintJob{QString(), QStringLiteral("钱箱"), true}, "x");
        qputenv("CUPS_SERVER", saved);
        QVERIFY(!result.accepted);
        QVERIFY2(result.failure.contains(QStringLiteral("打印服务（CUPS）没有运行")),
                 qPrintable(result.failure));
    }
};

QINGHE_TEST(PrintQueueTest)
#include "tst_print_queue.moc"
