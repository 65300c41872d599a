// The photo order's prints and its cash drawer through a real print
// service (a CUPS service of the test's own, with raw queues): "打印成功"
// only for a job the printer took, the reason when it did not, the ticket
// and the drawer's pulse on the printer named for them, and the drawer in
// the operations log only when its pulse left.
#include "foundation/audit_trail.h"
#include "foundation/settings.h"
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_printing.h"
#include "photoorders/photo_order_stages.h"
#include "reports/print_templates.h"
#include "reports/ui/widget_report_presenter.h"
#include "setup/installer.h"
#include "support/decimal_text.h"
#include "support/modal_answerer.h"
#include "support/own_cups_server.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using testsupport::dec;

class PhotoOrderPrintServiceTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<OwnCupsServer> cups;
    std::unique_ptr<StudioFixture> f;
    PhotoOrderRules* m_rules = nullptr;

    void setting(const SettingKey& key, const QString& value)
    {
        QVERIFY(f->context().settings.setValue(key, value));
    }
    std::unique_ptr<DocumentForm> savedOrder()
    {
        auto form = PhotoOrderRules::createForm(f->dm(), f->dialogs, &m_rules);
        if (!m_rules->newOrder(*form) || !form->addProductLine(QStringLiteral("A01")) ||
            !form->bc())
            qWarning("the order could not be made");
        f->dialogs.clear();
        return form;
    }
    int drawerRows()
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM GG_RZ WHERE LX = ?"),
                    {audit_trail::kind::cashDrawer})
            .toInt();
    }
    int successes() { return int(f->dialogs.texts().count(QStringLiteral("打印成功"))); }

private slots:
    void init()
    {
        cups = std::make_unique<OwnCupsServer>();
        QINGHE_REQUIRE_CUPS(*cups);
        for (const char* queue : {"a4", "till", "till-stopped", "till-refusing"})
            QVERIFY(cups->addQueue(QString::fromLatin1(queue)));
        QVERIFY(cups->stopQueue(QStringLiteral("till-stopped")));
        QVERIFY(cups->rejectJobs(QStringLiteral("till-refusing")));
        QVERIFY(cups->setDefault(QStringLiteral("a4")));

        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        QVERIFY(QDir().mkpath(f->folder().printFormatFolder()));
        QVERIFY(!installPrintTemplates(f->folder().printFormatFolder()).isEmpty());
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-16,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-16,"));
        addProduct(f->store(), QStringLiteral("A01"), QStringLiteral("相册"), QString(),
                   {{QStringLiteral("LSJ"), dbValue(dec("17.5"))}});
        setting(keys::XsdDrawerPort, QStringLiteral("打印机驱动"));
    }
    void cleanup()
    {
        if (f)
            f->dm().setReportPresenter(nullptr);
        f.reset();
        cups.reset();
    }

    // "打开钱箱" is logged for a pulse the printer took, and for no other:
    // a stopped or refusing queue, or a printer that is not there, gets
    // nothing, and the clerk is told why.
    void theDrawerIsLoggedOnlyWhenItsPulseLeft_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("logged");
        QTest::addColumn<QString>("text");
        QTest::newRow("ready") << "till" << 1 << QString();
        QTest::newRow("stopped") << "till-stopped" << 0 << QStringLiteral("已暂停");
        QTest::newRow("refusing") << "till-refusing" << 0 << QStringLiteral("不接受打印任务");
        QTest::newRow("not there") << "gone" << 0 << QStringLiteral("系统中没有打印机“gone”");
    }
    void theDrawerIsLoggedOnlyWhenItsPulseLeft()
    {
        QFETCH(QString, printer);
        QFETCH(int, logged);
        QFETCH(QString, text);
        setting(keys::XsdReceiptPrinter, printer);
        auto form = savedOrder();
        PhotoOrderStages::environmentOf(*form).openCashDrawer();
        QCOMPARE(drawerRows(), logged);
        if (logged) {
            QVERIFY(f->dialogs.entries.isEmpty());
            QCOMPARE(cups->waitForPrinted(printer, 1).size(), 1);
            QCOMPARE(cups->printed(printer).first().title, QStringLiteral("钱箱"));
        } else {
            QCOMPARE(f->dialogs.entries.size(), 1);
            QVERIFY2(f->dialogs.last().text.startsWith(QStringLiteral("钱箱没有打开：")) &&
                         f->dialogs.last().text.contains(text),
                     qPrintable(f->dialogs.last().text));
            QCOMPARE(cups->waiting(printer), 0);
        }
        QVERIFY(cups->printed(QStringLiteral("a4")).isEmpty());
    }

    // The ticket as a raw job "小票" to the printer named for it, not to the
    // A4 default; "打印成功" once the printer took it.
    void theTicketGoesToItsPrinter()
    {
        QFile piv(QDir(f->folder().printFormatFolder()).filePath(QStringLiteral("xpjlt.piv")));
        QVERIFY(piv.open(QIODevice::WriteOnly));
        piv.write("[Title]\nCount=1\nT0=[id]\n[Data]\nCount=1\nD0=[spbm,4]|[je]\n");
        piv.close();
        setting(keys::XsdFixedReceipt, QStringLiteral("T"));
        setting(keys::XsdReceiptPort, QStringLiteral("打印机驱动"));
        setting(keys::XsdReceiptPrinter, QStringLiteral("till"));
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        QVERIFY(printing.fullPrint());
        QCOMPARE(successes(), 1);
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        const QList<OwnCupsServer::Job> jobs = cups->waitForPrinted(QStringLiteral("till"), 1);
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().title, QStringLiteral("小票"));
        QCOMPARE(jobs.first().bytes, QByteArray("\x1C\x26", 2) + form->number().toLatin1() +
                                         "\r\nA01 |17.50\r\n" + QByteArray("\x1C\x2E", 2));
        QVERIFY(cups->printed(QStringLiteral("a4")).isEmpty());
    }

    // A ticket that cannot be printed says why, one cause from another,
    // and sends nothing; no "打印成功".
    void theTicketsFailureSaysItsCause_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("text");
        QTest::newRow("no printer at all")
            << "" << false << QStringLiteral("小票没有打印：系统没有设置默认打印机");
        QTest::newRow("stopped") << "till-stopped" << true
                                 << QStringLiteral("小票没有打印：打印机“till-stopped”已暂停");
        QTest::newRow("refusing") << "till-refusing" << true
                                  << QStringLiteral(
                                         "小票没有打印：打印机“till-refusing”不接受打印任务");
        QTest::newRow("not there")
            << "gone" << true << QStringLiteral("小票没有打印：系统中没有打印机“gone”");
    }
    void theTicketsFailureSaysItsCause()
    {
        QFETCH(QString, printer);
        QFETCH(bool, withDefault);
        QFETCH(QString, text);
        if (!withDefault) {
            // A service without a default printer: one of its own.
            cups.reset();
            cups = std::make_unique<OwnCupsServer>();
            QINGHE_REQUIRE_CUPS(*cups);
        }
        setting(keys::XsdFixedReceipt, QStringLiteral("T"));
        setting(keys::XsdReceiptPort, QStringLiteral("打印机驱动"));
        setting(keys::XsdReceiptPrinter, printer);
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        QVERIFY(!printing.fullPrint());
        QCOMPARE(successes(), 0);
        QCOMPARE(f->dialogs.entries.size(), 1);
        QVERIFY2(f->dialogs.last().text.startsWith(text), qPrintable(f->dialogs.last().text));
        if (!printer.isEmpty() && printer != u"gone")
            QCOMPARE(cups->waiting(printer), 0);
    }

    // "不预览直接打印": a default printer that refuses the order says so and
    // no "打印成功" follows; once it accepts, the order's PDF reaches it.
    void printingDirectlySaysWhatThePrinterDid()
    {
        WidgetReportPresenter presenter;
        f->dm().setReportPresenter(&presenter);
        setting(keys::XsdPrintWithoutPreview, QStringLiteral("T"));
        QVERIFY(cups->rejectJobs(QStringLiteral("a4")));
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        {
            ModalAnswerer boxes({QMessageBox::Ok});
            QVERIFY(!printing.fullPrint());
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(
                boxes.seen.first().startsWith(QStringLiteral("没有打印：打印机“a4”不接受打印任务")),
                qPrintable(boxes.seen.first()));
        }
        QCOMPARE(successes(), 0);
        QCOMPARE(cups->waiting(QStringLiteral("a4")), 0);

        QVERIFY(cups->acceptJobs(QStringLiteral("a4")));
        f->dialogs.clear();
        QVERIFY(printing.fullPrint());
        QCOMPARE(successes(), 1);
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        const QList<OwnCupsServer::Job> jobs = cups->waitForPrinted(QStringLiteral("a4"), 1);
        QCOMPARE(jobs.size(), 1);
        QVERIFY(jobs.first().bytes.startsWith("%PDF"));
        QCOMPARE(jobs.first().title, QStringLiteral("照相取件单"));
    }
};

QINGHE_TEST(PhotoOrderPrintServiceTest)
#include "tst_photo_order_print_service.moc"
