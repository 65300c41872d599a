// The photo order's entry and pricing on both engines: lines filled from
// products at the customer's price level and discount, the change rules,
// packages, the customer, the totals and the points.
#include "photoorders/photo_order.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

Decimal dec(const QString& text)
{
    const auto v = Decimal::parse(text);
    if (!v)
        qFatal("not a number: %s", qPrintable(text));
    return *v;
}

QVariant value(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant::fromValue(dec(text));
}

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

struct Product
{
    const char* code;
    const char* retail = "0";
    const char* level2 = "0";
    const char* average = "0";
    const char* purchase = "0";
    bool discount = true;
    bool points = true;
    const char* rule = "";
    const char* area = "0";
};

} // namespace

class PhotoOrderTest : public QObject
{
    Q_OBJECT
public:
    explicit PhotoOrderTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    PhotoOrderRules* m_rules = nullptr;

    void login(const char* rights)
    {
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"),
                           {QString::fromLatin1(rights)});
        f->loginAs(QStringLiteral("001"), text("张经理"), QString::fromLatin1(rights));
    }
    std::unique_ptr<DocumentForm> order()
    {
        return PhotoOrderRules::createForm(f->dm(), f->dialogs, &m_rules);
    }
    void addProduct(const Product& p)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, TXM, LSJ, SJ2, CBJJ, JJ, TDZ, TJF, "
                           "JFGZ, MJ, SLHS, KCSL, KCJE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, 0, 0)"),
            {QString::fromLatin1(p.code), QString(text("相册") + QString::fromLatin1(p.code)),
             QString(QStringLiteral("XC") + QString::fromLatin1(p.code)),
             QString(QStringLiteral("69") + QString::fromLatin1(p.code)),
             dbValue(dec(QString::fromLatin1(p.retail))),
             dbValue(dec(QString::fromLatin1(p.level2))),
             dbValue(dec(QString::fromLatin1(p.average))),
             dbValue(dec(QString::fromLatin1(p.purchase))), p.discount, p.points,
             QString::fromLatin1(p.rule), dbValue(dec(QString::fromLatin1(p.area))), true});
    }
    void addMember(const char* code, const char* name, const char* priceName, const char* discount,
                   const char* phone = "")
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JP, DH, JG, ZK, ZHYE, ZHQK, ZJF, DXJF, "
                           "SYJF, LJXF) VALUES (?, ?, 'HY', ?, ?, ?, 120.5, 30, 0, 0, 0, 0)"),
            {QString::fromLatin1(code), text(name), QString::fromLatin1(phone), text(priceName),
             *discount ? dbValue(dec(QString::fromLatin1(discount))) : QVariant()});
    }
    void company(const char* storeDiscount, const char* yuanPerPoint)
    {
        f->store().execute(
            QStringLiteral("UPDATE BM_GSXX SET TZK = ?, XJF = ?"),
            {*storeDiscount ? dbValue(dec(QString::fromLatin1(storeDiscount))) : QVariant(),
             dbValue(dec(QString::fromLatin1(yuanPerPoint)))});
    }
    Decimal line(DocumentForm& form, int row, const char* field)
    {
        const QVariant v = form.lines().value(row, QString::fromLatin1(field));
        return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
    }
    // An order for the member (or the walk-in customer) with its first line.
    std::unique_ptr<DocumentForm> orderFor(const char* member, const char* product)
    {
        auto form = order();
        if (!m_rules->newOrder(*form))
            return form;
        if (QByteArray(member) != "999")
            m_rules->customerPicked(*form, QString::fromLatin1(member));
        if (*product)
            form->addProductLine(QString::fromLatin1(product));
        return form;
    }
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', '')"));
        login("QX-10,12,14,");
    }
    void cleanup() { f.reset(); }

    void fillsALineFromTheProduct_data()
    {
        QTest::addColumn<QString>("storeDiscount");
        QTest::addColumn<QString>("priceName");
        QTest::addColumn<QString>("memberDiscount");
        QTest::addColumn<bool>("allowsDiscount");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("ZQDJ");
        QTest::addColumn<QString>("ZK");
        QTest::addColumn<QString>("DJ");
        QTest::addColumn<QString>("JE");
        QTest::addColumn<QString>("JJ");
        QTest::addColumn<QString>("ML");
        // level 2 prices are the retail price + 100 in these rows
        QTest::newRow("no discount keeps 1") << "1"
                                             << "原价"
                                             << "0.8" << false << "50"
                                             << "20"
                                             << "0"
                                             << "50"
                                             << "1"
                                             << "50"
                                             << "50"
                                             << "20"
                                             << "30";
        QTest::newRow("member lower than store") << "0.9"
                                                 << "原价"
                                                 << "0.8" << true << "50"
                                                 << "20"
                                                 << "0"
                                                 << "50"
                                                 << "0.8"
                                                 << "40"
                                                 << "40"
                                                 << "20"
                                                 << "20";
        QTest::newRow("store lower than member") << "0.7"
                                                 << "原价"
                                                 << "0.8" << true << "50"
                                                 << "20"
                                                 << "0"
                                                 << "50"
                                                 << "0.7"
                                                 << "35"
                                                 << "35"
                                                 << "20"
                                                 << "15";
        QTest::newRow("member without own discount") << "0.9"
                                                     << "原价"
                                                     << "" << true << "50"
                                                     << "20"
                                                     << "0"
                                                     << "50"
                                                     << "0.9"
                                                     << "45"
                                                     << "45"
                                                     << "20"
                                                     << "25";
        QTest::newRow("store discount null means 1") << ""
                                                     << "原价"
                                                     << "" << true << "50"
                                                     << "20"
                                                     << "0"
                                                     << "50"
                                                     << "1"
                                                     << "50"
                                                     << "50"
                                                     << "20"
                                                     << "30";
        QTest::newRow("average cost 0 costs at purchase") << "1"
                                                          << "原价"
                                                          << "1" << true << "50"
                                                          << "0"
                                                          << "30"
                                                          << "50"
                                                          << "1"
                                                          << "50"
                                                          << "50"
                                                          << "30"
                                                          << "20";
        QTest::newRow("price level from the member") << "1"
                                                     << "售价二"
                                                     << "1" << true << "50"
                                                     << "20"
                                                     << "0"
                                                     << "150"
                                                     << "1"
                                                     << "150"
                                                     << "150"
                                                     << "20"
                                                     << "130";
        QTest::newRow("cent rounding up") << "1"
                                          << "原价"
                                          << "0.9" << true << "12.35"
                                          << "0"
                                          << "0"
                                          << "12.35"
                                          << "0.9"
                                          << "11.12"
                                          << "11.12"
                                          << "0"
                                          << "11.12";
        QTest::newRow("negative amount a further cent lower") << "1"
                                                              << "原价"
                                                              << "0.9" << true << "-12.35"
                                                              << "0"
                                                              << "0"
                                                              << "-12.35"
                                                              << "0.9"
                                                              << "-11.11"
                                                              << "-11.12"
                                                              << "0"
                                                              << "-11.11";
    }
    void fillsALineFromTheProduct()
    {
        QFETCH(QString, storeDiscount);
        QFETCH(QString, priceName);
        QFETCH(QString, memberDiscount);
        QFETCH(bool, allowsDiscount);
        QFETCH(QString, retail);
        QFETCH(QString, average);
        QFETCH(QString, purchase);
        company(storeDiscount.toLatin1().constData(), "1");
        addMember("0001", "李四", priceName.toUtf8().constData(),
                  memberDiscount.toLatin1().constData());
        const QByteArray r = retail.toLatin1(),
                         level2 =
                             dec(retail).plus(dec(QStringLiteral("100")))->toString().toLatin1(),
                         a = average.toLatin1(), p = purchase.toLatin1();
        addProduct({"0101", r.constData(), level2.constData(), a.constData(), p.constData(),
                    allowsDiscount});
        auto form = orderFor("0001", "0101");
        QCOMPARE(form->lines().rowCount(), 1);
        QCOMPARE(line(*form, 0, "SL"), dec(QStringLiteral("1")));
        QTEST(line(*form, 0, "ZQDJ").toString(), "ZQDJ");
        QTEST(line(*form, 0, "ZK").toString(), "ZK");
        QTEST(line(*form, 0, "DJ").toString(), "DJ");
        QTEST(line(*form, 0, "JE").toString(), "JE");
        QTEST(line(*form, 0, "JJ").toString(), "JJ");
        QTEST(line(*form, 0, "ML").toString(), "ML");
    }

    void theChangeRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("DJ");
        QTest::addColumn<QString>("JE");
        QTest::addColumn<QString>("ML");
        QTest::addColumn<QString>("MJ");
        QTest::addColumn<QString>("MXJF");
        // The line: ZQDJ 20, ZK 1, DJ 20, SL 1, JJ 7.5, area 1.25, 2 yuan a point.
        QTest::newRow("quantity") << "SL"
                                  << "3"
                                  << "20"
                                  << "60"
                                  << "37.5"
                                  << "3.75"
                                  << "30";
        QTest::newRow("discount cascades to price and amount") << "ZK"
                                                               << "0.85"
                                                               << "17"
                                                               << "17"
                                                               << "9.5"
                                                               << "1.25"
                                                               << "8.5";
        QTest::newRow("price") << "DJ"
                               << "12.35"
                               << "12.35"
                               << "12.35"
                               << "4.85"
                               << "1.25"
                               << "6.175";
        QTest::newRow("negative price") << "DJ"
                                        << "-12.35"
                                        << "-12.35"
                                        << "-12.35"
                                        << "-19.84"
                                        << "1.25"
                                        << "-6.175";
        QTest::newRow("negative, rounded toward zero") << "DJ"
                                                       << "-12.344"
                                                       << "-12.344"
                                                       << "-12.34"
                                                       << "-19.83"
                                                       << "1.25"
                                                       << "-6.17";
        QTest::newRow("negative, rounded away") << "DJ"
                                                << "-12.346"
                                                << "-12.346"
                                                << "-12.35"
                                                << "-19.84"
                                                << "1.25"
                                                << "-6.175";
        QTest::newRow("price beyond cents") << "DJ"
                                            << "12.346"
                                            << "12.346"
                                            << "12.35"
                                            << "4.85"
                                            << "1.25"
                                            << "6.175";
        QTest::newRow("amount typed") << "JE"
                                      << "18.5"
                                      << "20"
                                      << "18.5"
                                      << "11"
                                      << "1.25"
                                      << "9.25";
    }
    void theChangeRules()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        company("1", "1");
        addProduct({"0101", "20", "0", "7.5", "0", true, true, "2", "1.25"});
        auto form = orderFor("999", "0101");
        QCOMPARE(line(*form, 0, "MJ"), dec(QStringLiteral("1.25")));
        QVERIFY(form->editLine(0, field, value(typed)));
        QTEST(line(*form, 0, "DJ").toString(), "DJ");
        QTEST(line(*form, 0, "JE").toString(), "JE");
        QTEST(line(*form, 0, "ML").toString(), "ML");
        QTEST(line(*form, 0, "MJ").toString(), "MJ");
        QTEST(line(*form, 0, "MXJF").toString(), "MXJF");
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), line(*form, 0, "JE"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZMJ")), line(*form, 0, "MJ"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZML")), line(*form, 0, "ML"));
        // The walk-in customer earns no points, whatever the lines carry.
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), Decimal());
    }
};

QINGHE_STORE_TEST(PhotoOrderTest)
#include "tst_photo_order.moc"
