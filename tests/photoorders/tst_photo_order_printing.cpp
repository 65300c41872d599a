// The photo order's prints on both engines: the full print with its right,
// its approval setting, the template or the ticket and the extra copies;
// the stage sheets; a template row or file that is missing.
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_printing.h"
#include "support/decimal_text.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include "foundation/settings.h"
#include "reports/engine/prepared_report.h"
#include "reports/print_templates.h"
#include "reports/report_presenter.h"
#include "setup/installer.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

using testsupport::dec;

namespace {

// Takes the place of a real presenter: it keeps the reports handed to it and answers from two
// flags, so a test can see which route a print took, preview or direct, and play the clerk's or
// the printer's answer.
class Recorder : public ReportPresenter
{
public:
    // As a clerk who presses 打印 in the preview (printsFromPreview) or
    // closes it without printing.
    bool preview(const PreparedReport& report) override
    {
        // Recorded before the answer is given, so a preview the clerk closes still counts as
        // shown.
        previewed.append(report);
        return printsFromPreview;
    }
    bool printDirectly(const PreparedReport& report) override
    {
        // A refused report is recorded too: printed lists what was sent to the printer, not what
        // it took.
        printed.append(report);
        return printerAccepts;
    }
    QList<PreparedReport> previewed;
    QList<PreparedReport> printed;
    bool printsFromPreview = true;
    bool printerAccepts = true;
};

// Joins the element texts page by page with '|', so a test can ask whether a text stands anywhere
// in the report without knowing its page or place.
QString texts(const PreparedReport& report)
{
    QStringList all;
    for (const PreparedPage& page : report.pages)
        for (const PreparedElement& e : page.elements)
            all << e.text;
    return all.join(u'|');
}

// The ticket template is written in GBK and the ticket's bytes are compared in GBK, where a
// Chinese character takes two bytes. Column widths count those bytes: the four characters of 普通客户
// fill 8 of [khmc,10], and two spaces follow.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    // encode() gives a lazy result that does its work when turned into the QByteArray returned
    // here, while the encoder still exists. Returning that result as auto would leave it pointing
    // at a dead encoder.
    return encoder.encode(text);
}

} // namespace

class PhotoOrderPrintingTest : public QObject
{
    Q_OBJECT
public:
    // The engine stays the same for the life of the object; init() makes a new store on it before
    // each test function.
    explicit PhotoOrderPrintingTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    Recorder presenter;
    // Set by createForm() through its last argument, so it goes with the form made last. A test
    // that makes a second form must not use it for the first.
    PhotoOrderRules* m_rules = nullptr;

    QString printFormat(const QString& file) const
    {
        return QDir(f->folder().printFormatFolder()).filePath(file);
    }
    void setting(const SettingKey& key, const QString& value)
    {
        QVERIFY(f->context().settings.setValue(key, value));
    }
    // A saved order of the walk-in customer with two lines.
    std::unique_ptr<DocumentForm> savedOrder()
    {
        auto form = PhotoOrderRules::createForm(f->dm(), f->dialogs, &m_rules);
        // The steps stop at the first that fails. This function returns a form, and QVERIFY can
        // only leave a void function, so a failure is a warning here and the calling test goes on.
        if (!m_rules->newOrder(*form) || !form->addProductLine(QStringLiteral("A01")) ||
            !form->addProductLine(QStringLiteral("B02")) || !form->bc())
            qWarning("the order could not be made");
        // Drops whatever was said while the order was made, so that tests can count dialogs from
        // zero and expect exactly one.
        f->dialogs.clear();
        return form;
    }
    // The stored order again, as a window shows it after a stage.
    std::unique_ptr<DocumentForm> reopened(const QString& number)
    {
        auto form = PhotoOrderRules::createForm(f->dm(), f->dialogs, &m_rules);
        form->setNumber(number);
        return form;
    }
    // last() needs an entry to return, so no dialog at all reads as an empty text and a comparison
    // fails in the ordinary way.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }
    int successes()
    {
        int n = 0;
        // Each comparison adds 0 or 1. The text must be equal, so a longer message that contains
        // 打印成功 is not counted.
        for (const auto& e : f->dialogs.entries)
            n += e.text == QStringLiteral("打印成功");
        return n;
    }

private slots:
    void init()
    {
        // Qt Test runs the test functions on one object, so reports and flags left by the function
        // or data row before would otherwise carry over.
        presenter = Recorder();
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        QVERIFY(QDir().mkpath(f->folder().printFormatFolder()));
        // The folder has to exist before the templates go into it. missingTemplate() later removes
        // one of these files, and the other tests print from them.
        QVERIFY(!installPrintTemplates(f->folder().printFormatFolder()).isEmpty());
        f->dm().setReportPresenter(&presenter);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', '')"));
        // The right stands both in the employee's row and in the login below.
        // toolbarPrintNeedsRight16() changes just the row and expects the right to be gone.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-16,' WHERE BM = '001'"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-16,"));
        addProduct(f->store(), QStringLiteral("A01"), QStringLiteral("相册"), QString(),
                   {{QStringLiteral("LSJ"), dbValue(dec("17.5"))}});
        // The two prices are chosen to add up to a total the ticket test can check: 17.50 +
        // 1234.50 = 1252.00, with a quantity of 1 on both lines.
        addProduct(f->store(), QStringLiteral("B02"), QStringLiteral("放大照片"), QString(),
                   {{QStringLiteral("LSJ"), dbValue(dec("1234.5"))}});
    }
    void cleanup()
    {
        // The fixture can be null when init() stopped early. The presenter is taken away first, so
        // that nothing reaches it while the fixture is torn down.
        if (f)
            f->dm().setReportPresenter(nullptr);
        f.reset();
    }

    // "未审核单据禁止打印": only an order with neither stage approved is refused.
    void approvalSetting_data()
    {
        QTest::addColumn<bool>("dyqx");
        QTest::addColumn<QString>("SH");
        QTest::addColumn<QString>("YYSH");
        QTest::addColumn<bool>("prints");
        QTest::newRow("setting off, nothing approved") << false << "F"
                                                       << "F" << true;
        // The empty YYSH is stored as NULL, not as "F", so this row also shows that NULL counts as
        // not approved.
        QTest::newRow("nothing approved") << true << "F"
                                          << "" << false;
        QTest::newRow("only the appointment approved") << true << "F"
                                                       << "T" << true;
        QTest::newRow("shooting approved") << true << "T"
                                           << "F" << true;
    }
    void approvalSetting()
    {
        QFETCH(bool, dyqx);
        QFETCH(QString, SH);
        QFETCH(QString, YYSH);
        QFETCH(bool, prints);
        setting(keys::XsdForbidUnapprovedPrint, flagText(dyqx));
        const QString number = savedOrder()->number();
        // Written straight to the table, so the order gets the exact pair of values of the data
        // row without going through a stage. An empty YYSH becomes a null QVariant, hence NULL.
        f->store().execute(QStringLiteral("UPDATE XSD_ZB SET SH = ?, YYSH = ? WHERE ID = ?"),
                           {SH, YYSH.isEmpty() ? QVariant() : QVariant(YYSH), number});
        // Opened after the UPDATE: the form that saved the order was made before these values were
        // in the table.
        auto form = reopened(number);
        PhotoOrderPrinting printing(*form);
        f->dialogs.clear();
        QCOMPARE(printing.fullPrint(), prints);
        QCOMPARE(presenter.previewed.size(), prints ? 1 : 0);
        if (prints) {
            QCOMPARE(lastText(), QStringLiteral("打印成功"));
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
            QVERIFY(texts(presenter.previewed.first()).contains(QStringLiteral("放大照片")));
        } else {
            QCOMPARE(f->dialogs.entries.size(), 1);
            QCOMPARE(lastText(), QStringLiteral("本单据未审核，不能打印！"));
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        }
        // The stage sheets never ask for an approval, nor say they printed.
        f->dialogs.clear();
        QVERIFY(printing.printSheet(PhotoOrderPrinting::Sheet::Appointment));
        QVERIFY(f->dialogs.entries.isEmpty());
        // The sheet adds one preview to those of the full print: 1 + 1 when that printed, 0 + 1
        // when it was refused.
        QCOMPARE(presenter.previewed.size(), prints ? 2 : 1);
        QVERIFY(texts(presenter.previewed.last()).contains(QStringLiteral("照相预约单")));
    }

    // "打印成功" only after a print the printer took: not after a preview
    // closed without printing, nor after a direct print the printer refused
    // (the presenter said why), the extra copies included.
    void printedOnlyWhenThePrinterTookIt_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("printsFromPreview");
        QTest::addColumn<bool>("printerAccepts");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("successes");
        QTest::newRow("preview, printed from it") << false << true << true << true << 1;
        // A closed preview is not a failure: fullPrint() returns true, but no 打印成功 follows. A
        // refused direct print differs in returning false.
        QTest::newRow("preview closed") << false << false << true << true << 0;
        QTest::newRow("direct, accepted") << true << true << true << true << 1;
        QTest::newRow("direct, refused") << true << true << false << false << 0;
    }
    void printedOnlyWhenThePrinterTookIt()
    {
        QFETCH(bool, direct);
        QFETCH(bool, printsFromPreview);
        QFETCH(bool, printerAccepts);
        QFETCH(bool, result);
        QFETCH(int, successes);
        presenter.printsFromPreview = printsFromPreview;
        presenter.printerAccepts = printerAccepts;
        setting(keys::XsdPrintWithoutPreview, flagText(direct));
        // With an extra copy switched on there are two reports to print, which shows that 打印成功
        // comes once for the whole print and not once per copy.
        setting(keys::XsdExtraCopy1, QStringLiteral("T"));
        setting(keys::XsdExtraCopy1File, QStringLiteral("XSD_Q.json"));
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        QCOMPARE(printing.fullPrint(), result);
        // The fetched variable successes hides the method of the same name, so the method needs
        // this->.
        QCOMPARE(this->successes(), successes);
        // The order and its extra copy make two reports, even when the clerk closes the previews.
        // A refused direct print ends after the first, so the extra copy is not sent.
        QCOMPARE(presenter.previewed.size() + presenter.printed.size(),
                 direct && !printerAccepts ? 1 : 2);
    }

    void customerAndLinesChecked()
    {
        auto form = PhotoOrderRules::createForm(f->dm(), f->dialogs, &m_rules);
        QVERIFY(m_rules->newOrder(*form));
        PhotoOrderPrinting printing(*form);
        QVERIFY(!printing.fullPrint());
        QCOMPARE(lastText(), QStringLiteral("请先选择商品！"));
        QVERIFY(form->addProductLine(QStringLiteral("A01")));
        // The new order starts with a customer, as the first refusal was about products. Emptying
        // the name now leaves the customer as the one thing missing.
        QVERIFY(form->setHeader(QStringLiteral("KHMC"), QString()));
        QVERIFY(!printing.fullPrint());
        QCOMPARE(lastText(), QStringLiteral("请输入客户编码和姓名!"));
        QVERIFY(!printing.printSheet(PhotoOrderPrinting::Sheet::Pickup));
        QVERIFY(presenter.previewed.isEmpty());
        // The refusals come before anything is stored: newOrder() and the three print attempts
        // leave the table empty.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB")).toInt(), 0);
    }

    void directPrintAndExtraCopies()
    {
        auto form = savedOrder();
        setting(keys::XsdPrintWithoutPreview, QStringLiteral("T"));
        setting(keys::XsdExtraCopy1, QStringLiteral("T"));
        setting(keys::XsdExtraCopy1File, QStringLiteral("XSD_Q.json"));
        // A file name alone prints nothing. The switch of the second copy is still off, so two
        // reports are expected below and not three.
        setting(keys::XsdExtraCopy2File, QStringLiteral("XSD_L.json")); // dyld2 off
        PhotoOrderPrinting printing(*form);
        QVERIFY(printing.fullPrint());
        QVERIFY(presenter.previewed.isEmpty());
        QCOMPARE(presenter.printed.size(), 2);
        QVERIFY(texts(presenter.printed[0]).contains(QStringLiteral("照相取件单")));
        QVERIFY(texts(presenter.printed[1]).contains(QStringLiteral("取件单")));
        QCOMPARE(successes(), 1);

        // An extra copy whose file is not there is reported, and nothing claims success.
        setting(keys::XsdExtraCopy2, QStringLiteral("T"));
        // Changed after the printing object was made, and the next fullPrint() on that same object
        // follows it: the copy settings are read at each print, unlike the ticket template.
        setting(keys::XsdExtraCopy2File, QStringLiteral("不存在.json"));
        f->dialogs.clear();
        QVERIFY(!printing.fullPrint());
        QCOMPARE(successes(), 0);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY(lastText().contains(QStringLiteral("不存在.json")));
    }

    void missingTemplate_data()
    {
        QTest::addColumn<QString>("code");
        // Both ways of losing a template use the same code: it is the DM of the row in GG_DJ and,
        // with .json added, the file name. The error must therefore name the code in either case.
        QTest::addColumn<bool>("rowGone"); // else the file is gone
        QTest::newRow("order row") << "xsd" << true;
        QTest::newRow("order file") << "xsd" << false;
        QTest::newRow("process sheet row") << "XSD_L" << true;
        QTest::newRow("pickup sheet file") << "XSD_Q" << false;
    }
    void missingTemplate()
    {
        QFETCH(QString, code);
        QFETCH(bool, rowGone);
        if (rowGone)
            f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = ?"), {code});
        else
            QVERIFY(QFile::remove(printFormat(code + QStringLiteral(".json"))));
        auto form = savedOrder();
        // Changed but not saved by the test. Finding it in the table at the end proves that the
        // print stores the order before it looks for its template.
        form->setHeader(QStringLiteral("BZ"), QStringLiteral("改过"));
        PhotoOrderPrinting printing(*form);
        // The code picks the call: xsd is the full print, XSD_L the process sheet, and what
        // remains, XSD_Q, the pickup sheet.
        const bool printed = code == QLatin1String("xsd")
                                 ? printing.fullPrint()
                                 : printing.printSheet(code == QLatin1String("XSD_L")
                                                           ? PhotoOrderPrinting::Sheet::Process
                                                           : PhotoOrderPrinting::Sheet::Pickup);
        QVERIFY(!printed);
        QVERIFY(presenter.previewed.isEmpty());
        QCOMPARE(successes(), 0);
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY2(lastText().contains(code), qPrintable(lastText()));
        // The order was saved before.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT BZ FROM XSD_ZB WHERE ID = ?"), {form->number()})
                     .toString(),
                 QStringLiteral("改过"));
    }

    void fixedFormatPrintsTheTicket()
    {
        QFile piv(printFormat(QStringLiteral("xpjlt.piv")));
        QVERIFY(piv.open(QIODevice::WriteOnly));
        // D0 and D1 are repeated for each order line, so two lines give four rows between title
        // and footer. The quotes round D1 keep its three leading spaces.
        piv.write(
            gbk(QStringLiteral("[Title]\r\nCount=1\r\nT0=[id] [khmc,10]|[spmc]\r\n"
                               "[Data]\r\nCount=2\r\nD0=[spmc,10][sl,3]\r\nD1=\"   [je,8]\"\r\n"
                               "[Footer]\r\nCount=1\r\nF0=[zje]/[QK]/[czybm]/[now]\r\n")));
        piv.close();
        // An ordinary file plays the printer port. It is created empty beforehand because a port
        // whose device does not exist is an error, as ticketFailuresAreReported() shows.
        const QString device = f->folder().filePath(QStringLiteral("lp0"));
        QFile port(device);
        QVERIFY(port.open(QIODevice::WriteOnly));
        port.close();
        QVERIFY(f->context().installation.setValue(install::PortLpt1, device));
        setting(keys::XsdFixedReceipt, QStringLiteral("T"));

        auto form = savedOrder();
        // [spmc] in the title has no line of its own and takes the current one. Row 1 is the
        // second line, so the title shows 放大照片, while the data rows still begin with 相册.
        form->lines().setCurrentRow(1);
        PhotoOrderPrinting printing(*form); // reads the ticket template
        QCOMPARE(printing.ticketTemplate().data.size(), 2);
        QVERIFY(printing.fullPrint());
        QVERIFY(presenter.previewed.isEmpty());
        QCOMPARE(lastText(), QStringLiteral("打印成功"));
        QFile written(device);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString now =
            f->context().clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The whole file is compared, so a missing or additional byte fails. The two-byte marks
        // before and after the text stay outside gbk() and go out as they are.
        QCOMPARE(written.readAll(), QByteArray("\x1C\x26", 2) +
                                        gbk(form->number() +
                                            QStringLiteral(" 普通客户  |放大照片\r\n"
                                                           "相册        1\r\n"
                                                           "   17.50\r\n"
                                                           "放大照片    1\r\n"
                                                           "   1234.50\r\n"
                                                           "1252.00/0.00/001/") +
                                            now + QStringLiteral("\r\n")) +
                                        QByteArray("\x1C\x2E", 2));
    }

    void ticketFailuresAreReported()
    {
        QFile piv(printFormat(QStringLiteral("xpjlt.piv")));
        QVERIFY(piv.open(QIODevice::WriteOnly));
        // The width abc is not a number. Making the printing object raises no dialog the test
        // relies on; it is fullPrint() that must fail and quote the bad width.
        piv.write("[Title]\nCount=1\nT0=[id,abc]\n");
        piv.close();
        setting(keys::XsdFixedReceipt, QStringLiteral("T"));
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        QVERIFY(!printing.fullPrint());
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY(lastText().contains(QStringLiteral("abc")));
        QCOMPARE(successes(), 0);

        // A port without its device.
        QVERIFY(piv.open(QIODevice::WriteOnly));
        piv.write("[Title]\nCount=1\nT0=[id]\n");
        piv.close();
        QVERIFY(f->context().installation.setValue(
            install::PortLpt1, f->folder().filePath(QStringLiteral("no-such-port"))));
        // The template is read when the object is made; the earlier object would still hold the
        // faulty one and never get as far as the port.
        PhotoOrderPrinting again(*form);
        f->dialogs.clear();
        QVERIFY(!again.fullPrint());
        QCOMPARE(f->dialogs.entries.size(), 1);
        // The clerk is told the port's name, LPT1, whatever path is set for it.
        QVERIFY(lastText().contains(QStringLiteral("LPT1")));
    }

    void toolbarPrintNeedsRight16()
    {
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        QVERIFY(printing.mayUseToolbarPrint());
        QVERIFY(printing.toolbarPrint());
        QCOMPARE(presenter.previewed.size(), 1);
        // No new login follows, so the right has to be looked up in the store when asked for. The
        // same printing object loses its toolbar print at once.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-10,' WHERE BM = '001'"));
        QVERIFY(!printing.mayUseToolbarPrint());
        QVERIFY(!printing.toolbarPrint());
        QCOMPARE(presenter.previewed.size(), 1);
        // "照相打印" and the print after approval do not need it.
        QVERIFY(printing.fullPrint());
        QCOMPARE(presenter.previewed.size(), 2);
    }

    void designCodes()
    {
        auto form = savedOrder();
        PhotoOrderPrinting printing(*form);
        QCOMPARE(printing.designCodes(),
                 QStringList({QStringLiteral("xsd"), QStringLiteral("XSD_L"),
                              QStringLiteral("XSD_Y"), QStringLiteral("XSD_Q")}));
        // The template settings window shows these rows of GG_DJ.
        QStringList names;
        // Looks the codes up as stored rows, so a code without its row in GG_DJ would show as a
        // missing name.
        for (const PrintTemplateRow& row :
             PrintTemplates(f->store(), f->folder()).rows(printing.designCodes()))
            names << row.name;
        // Both lists are sorted because the order in which rows() returns them does not matter
        // here; the order of the codes themselves was checked above.
        names.sort();
        QStringList expected{QStringLiteral("照相单打印格式"), QStringLiteral("婚纱摄影流程单"),
                             QStringLiteral("照相预约单"), QStringLiteral("取件单")};
        expected.sort();
        QCOMPARE(names, expected);
    }
};
QINGHE_STORE_TEST(PhotoOrderPrintingTest)

#include "tst_photo_order_printing.moc"
