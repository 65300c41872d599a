// The photo order's entry and pricing on both engines: lines filled from
// products at the customer's price level and discount, the change rules,
// packages, the customer, the totals and the points.
#include "photoorders/photo_order.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include "foundation/settings.h"

#include <QTest>
#include <tuple>

namespace {

// A number that does not parse ends the whole run through qFatal, so a typing error in the test
// data cannot pass as a zero.
Decimal dec(const QString& text)
{
    const auto v = Decimal::parse(text);
    if (!v)
        qFatal("not a number: %s", qPrintable(text));
    return *v;
}

// Turns a cell of test data into what editLine takes: empty text becomes a null variant, anything
// else a Decimal. Text that is no number stops the run in dec.
QVariant value(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant::fromValue(dec(text));
}

// For literals with Chinese characters, which fromLatin1 would turn into one wrong character per
// byte. Codes and numbers are plain ASCII and can use either.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// An aggregate filled by position, so the order of the fields matters: {"0101", "50", "0", "20"}
// means retail 50, level 2 price 0 and average cost 20, with defaults for the rest. The text
// fields are bare pointers; whoever builds them from a QString must keep the bytes alive until
// addProduct returns.
struct Product
{
    const char* code;
    const char* retail = "0";
    const char* level2 = "0";
    // The cost a line is filled with. When it is 0 the line takes the purchase price instead.
    const char* average = "0";
    const char* purchase = "0";
    // When false, the line is filled with a discount of 1 whatever the store and the member have,
    // and a discount typed into it is refused.
    bool discount = true;
    bool points = true;
    // Yuan per point for this product alone. Empty text, or text that is no number, falls back to
    // the store's rate; "0" is a number and means that the product earns nothing.
    const char* rule = "";
    // The area of one piece. A line carries it times the quantity in MJ, so 1.25 at a quantity of
    // 3 gives 3.75.
    const char* area = "0";
};

} // namespace

// Most tests run in the same steps: set the store, the members and the products, make a form with
// order or orderFor, act on it through the form or m_rules, then compare line fields and header
// totals. The setup has to come first, because a line copies its prices, discount and cost when
// the product is added. Qt Test pairs a slot with the one of the same name ending in _data and
// runs it once per row, with init and cleanup around each row.
class PhotoOrderTest : public QObject
{
    Q_OBJECT
public:
    explicit PhotoOrderTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Not owned here. The call in order() points it at the rules of the form just made, so a test
    // may use it only after order() or orderFor() and only while that form lives.
    PhotoOrderRules* m_rules = nullptr;

    // Writes the rights to the user's row and to the session, so that both agree. A test that
    // needs other rights calls this again before it makes its form.
    void login(const char* rights)
    {
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"),
                           {QString::fromLatin1(rights)});
        f->loginAs(QStringLiteral("001"), text("张经理"), QString::fromLatin1(rights));
    }
    // The form is handed the fixture's data module and dialogs, so it has to end before cleanup
    // resets f. The tests keep it in a local variable, which does.
    std::unique_ptr<DocumentForm> order()
    {
        return PhotoOrderRules::createForm(f->dm(), f->dialogs, &m_rules);
    }
    // The search texts are derived from the code: product 0101 gets the initials XC0101 and the
    // barcode 690101. The quick select rows rely on this, since "XC01" then matches both 0101 and
    // 0102. Stock starts at 0 with tracking on.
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
    // An empty discount is stored as null, which differs from 1: such a member gets the store's
    // discount. All members share the initials HY, so that typing them finds several, and all
    // start with a balance of 120.5 and arrears of 30.
    void addMember(const char* code, const char* name, const char* priceName, const char* discount,
                   const char* phone = "")
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JP, DH, JG, ZK, ZHYE, ZHQK, ZJF, DXJF, "
                           "SYJF, LJXF) VALUES (?, ?, 'HY', ?, ?, ?, 120.5, 30, 0, 0, 0, 0)"),
            {QString::fromLatin1(code), text(name), QString::fromLatin1(phone), text(priceName),
             *discount ? dbValue(dec(QString::fromLatin1(discount))) : QVariant()});
    }
    // An empty store discount is stored as null, while yuanPerPoint has to be a number. Tests call
    // this before the form is made.
    void company(const char* storeDiscount, const char* yuanPerPoint)
    {
        f->store().execute(
            QStringLiteral("UPDATE BM_GSXX SET TZK = ?, XJF = ?"),
            {*storeDiscount ? dbValue(dec(QString::fromLatin1(storeDiscount))) : QVariant(),
             dbValue(dec(QString::fromLatin1(yuanPerPoint)))});
    }
    // A cell that holds no Decimal, such as a null one, reads as 0 here. Tests that must tell null
    // from 0 look at the cell itself, as they do for TJFJE.
    Decimal line(DocumentForm& form, int row, const char* field)
    {
        const QVariant v = form.lines().value(row, QString::fromLatin1(field));
        return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
    }
    // An order for the member (or the walk-in customer) with its first line.
    std::unique_ptr<DocumentForm> orderFor(const char* member, const char* product)
    {
        auto form = order();
        // Without a new order the form goes back with no line, and the caller's own checks fail on
        // it.
        if (!m_rules->newOrder(*form))
            return form;
        // A new order already stands on the walk-in customer 999, so only a member has to be
        // picked. This comes before the product, because the line is priced at the customer's
        // level and discount.
        if (QByteArray(member) != "999")
            m_rules->customerPicked(*form, QString::fromLatin1(member));
        if (*product)
            form->addProductLine(QString::fromLatin1(product));
        return form;
    }
    // Empty when no dialog was shown, so a test can compare with "" to prove silence. Earlier
    // messages count too, which is why tests clear the entries before the step they check.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', '')"));
        // The usual rights let a test change prices and see costs but not change the order's
        // points, for which "15" would be needed.
        login("QX-10,12,14,");
    }
    void cleanup() { f.reset(); }

    // The first seven columns are the setup and the last six the expected line. The expected ones
    // are named after the line's fields, and QTEST finds them by that name.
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
        // The lower of the two discounts wins, here the member's 0.8 over the store's 0.9: 50 x
        // 0.8 = 40, less the cost of 20 leaves a profit of 20.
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
        // The same rule the other way round: 50 x 0.7 = 35, and 35 - 20 = 15.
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
        // A null member discount leaves the store's 0.9 in force: 50 x 0.9 = 45, profit 25.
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
        // With both discounts null nothing is taken off, rather than the price being multiplied by
        // 0.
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
        // The average cost of 0 is not used as a cost; the purchase price of 30 is, so the profit
        // is 20 and not 50.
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
        // The member's price name selects the level 2 price, 50 + 100 = 150, and that is both the
        // price before discount and, at a discount of 1, the price charged. The cost does not
        // depend on the level.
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
        // 12.35 x 0.9 = 11.115 lies exactly between two cents and goes up to 11.12. The sales
        // return rounds such halves to the even cent, see theReturnSharesTheArithmetic.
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
        // Below zero the half cent goes upwards for the price, -11.115 to -11.11, while the amount
        // is expected one cent lower at -11.12. The profit agrees with the price here, not with
        // the amount.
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
        // Product holds only pointers, so the converted texts are kept in named arrays until
        // addProduct has read them. Pointers into temporaries would be dead by the next statement.
        const QByteArray r = retail.toLatin1(),
                         level2 =
                             dec(retail).plus(dec(QStringLiteral("100")))->toString().toLatin1(),
                         a = average.toLatin1(), p = purchase.toLatin1();
        addProduct({"0101", r.constData(), level2.constData(), a.constData(), p.constData(),
                    allowsDiscount});
        auto form = orderFor("0001", "0101");
        QCOMPARE(form->lines().rowCount(), 1);
        QCOMPARE(line(*form, 0, "SL"), dec(QStringLiteral("1")));
        // The texts are compared, not the values, so the way a number is written counts as well:
        // 50 must not come out as 50.00.
        QTEST(line(*form, 0, "ZQDJ").toString(), "ZQDJ");
        QTEST(line(*form, 0, "ZK").toString(), "ZK");
        QTEST(line(*form, 0, "DJ").toString(), "DJ");
        QTEST(line(*form, 0, "JE").toString(), "JE");
        QTEST(line(*form, 0, "JJ").toString(), "JJ");
        QTEST(line(*form, 0, "ML").toString(), "ML");
    }

    // A row types one value into one field of the same starting line and lists what the line holds
    // afterwards. The points in MXJF are half of the amount, because the product's rule is 2 yuan
    // a point.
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
        // The discount works down the chain: 20 x 0.85 = 17 for the price, 17 for the amount, 17 -
        // 7.5 = 9.5 for the profit and 17 / 2 = 8.5 points.
        QTest::newRow("discount cascades to price and amount") << "ZK"
                                                               << "0.85"
                                                               << "17"
                                                               << "17"
                                                               << "9.5"
                                                               << "1.25"
                                                               << "8.5";
        // A typed price does not touch the area, and the points of a line are not rounded: 12.35 /
        // 2 stays 6.175.
        QTest::newRow("price") << "DJ"
                               << "12.35"
                               << "12.35"
                               << "12.35"
                               << "4.85"
                               << "1.25"
                               << "6.175";
        // In the three rows with a negative price the expected profit lies one cent above the
        // amount less the cost: -12.35 - 7.5 would be -19.85, and the line shows -19.84.
        QTest::newRow("negative price") << "DJ"
                                        << "-12.35"
                                        << "-12.35"
                                        << "-12.35"
                                        << "-19.84"
                                        << "1.25"
                                        << "-6.175";
        // The price keeps its three decimals and only the amount goes to cents. The points follow
        // the rounded amount: -12.34 / 2 = -6.17.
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
        // The rounded amount is what the other fields build on: 12.35 - 7.5 = 4.85, where the
        // unrounded price would give 4.846.
        QTest::newRow("price beyond cents") << "DJ"
                                            << "12.346"
                                            << "12.346"
                                            << "12.35"
                                            << "4.85"
                                            << "1.25"
                                            << "6.175";
        // A typed amount is not worked back into the price, which stays 20. Profit and points do
        // follow it: 18.5 - 7.5 = 11 and 18.5 / 2 = 9.25.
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
        // The store's rate of 1 yuan a point is set differently from the product's rule of 2 on
        // purpose of the check: the points expected in the rows come out only if the product's own
        // rule is used.
        addProduct({"0101", "20", "0", "7.5", "0", true, true, "2", "1.25"});
        auto form = orderFor("999", "0101");
        QCOMPARE(line(*form, 0, "MJ"), dec(QStringLiteral("1.25")));
        QVERIFY(form->editLine(0, field, value(typed)));
        QTEST(line(*form, 0, "DJ").toString(), "DJ");
        QTEST(line(*form, 0, "JE").toString(), "JE");
        QTEST(line(*form, 0, "ML").toString(), "ML");
        QTEST(line(*form, 0, "MJ").toString(), "MJ");
        QTEST(line(*form, 0, "MXJF").toString(), "MXJF");
        // With a single line the order's totals must equal that line's fields, so these three show
        // that the header is recalculated after an edit.
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), line(*form, 0, "JE"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZMJ")), line(*form, 0, "MJ"));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZML")), line(*form, 0, "ML"));
        // The walk-in customer earns no points, whatever the lines carry.
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), Decimal());
    }

    void aTypedDiscountNeedsAProductThatAllowsIt_data()
    {
        QTest::addColumn<bool>("allowsDiscount");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }
    // The member's 0.8 is applied on filling only if the product allows it. After that 0.5 is
    // typed into the same cell, which must be taken or refused by the same flag.
    void aTypedDiscountNeedsAProductThatAllowsIt()
    {
        QFETCH(bool, allowsDiscount);
        addMember("0001", "李四", "原价", "0.8");
        addProduct({"0101", "50", "0", "20", "0", allowsDiscount});
        auto form = orderFor("0001", "0101");
        QCOMPARE(line(*form, 0, "ZK"),
                 dec(allowsDiscount ? QStringLiteral("0.8") : QStringLiteral("1")));
        // The value is typed through the model's setData, the way a grid cell is edited, and its
        // result tells whether the edit was taken.
        RowTableModel& lines = form->lines();
        const QModelIndex cell = lines.index(0, lines.fieldIndex(QStringLiteral("ZK")));
        // Only a message caused by this edit may be seen by the checks below.
        f->dialogs.entries.clear();
        QCOMPARE(lines.setData(cell, QStringLiteral("0.5")), allowsDiscount);
        if (allowsDiscount) {
            QCOMPARE(line(*form, 0, "DJ"), dec(QStringLiteral("25")));
            QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec(QStringLiteral("25")));
            QVERIFY(f->dialogs.entries.isEmpty());
        } else {
            QCOMPARE(lastText(), text("该商品不允许打折！"));
            QCOMPARE(f->dialogs.last().title, text("提示："));
            // A refused discount leaves the line as it was: no discount and the full price of 50.
            QCOMPARE(line(*form, 0, "ZK"), dec(QStringLiteral("1")));
            QCOMPARE(line(*form, 0, "DJ"), dec(QStringLiteral("50")));
        }
    }

    // From the rows, "14" in the rights text is what allows price changes and "10" what shows
    // costs. They are independent of each other, so all four combinations are tried.
    void pricesAndCostsFollowTheRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("changesPrices");
        QTest::addColumn<bool>("seesCosts");
        QTest::newRow("both") << "QX-10,14," << true << true;
        QTest::newRow("prices only") << "QX-14," << true << false;
        QTest::newRow("costs only") << "QX-10," << false << true;
        QTest::newRow("neither") << "QX-12," << false << false;
    }
    void pricesAndCostsFollowTheRights()
    {
        QFETCH(QString, rights);
        QFETCH(bool, changesPrices);
        QFETCH(bool, seesCosts);
        login(rights.toLatin1().constData());
        addProduct({"0101", "50", "0", "20"});
        auto form = orderFor("999", "0101");
        RowTableModel& lines = form->lines();
        for (const char* field : {"ZQDJ", "ZK", "DJ", "JE"}) {
            const QModelIndex cell = lines.index(0, lines.fieldIndex(QString::fromLatin1(field)));
            // QCOMPARE needs both sides to have the same type, hence the conversion of the flags
            // to bool. The flag and the setData below have to agree: a cell that looks locked must
            // refuse a value as well.
            QCOMPARE(bool(lines.flags(cell) & Qt::ItemIsEditable), changesPrices);
            QCOMPARE(lines.setData(cell, QStringLiteral("1")), changesPrices);
        }
        // Costs are not locked but withheld, which is a mark on the column and not on a cell. The
        // profit has to go with the cost, since amount less profit would give the cost away.
        for (const char* field : {"JJ", "ML"})
            QCOMPARE(lines.column(lines.fieldIndex(QString::fromLatin1(field))).withheld,
                     !seesCosts);
        // Quantities are for everyone.
        QVERIFY(lines.setData(lines.index(0, lines.fieldIndex(QStringLiteral("SL"))),
                              QStringLiteral("2")));
    }

    // A typed number counts as the quantity only while the line still has a quantity of 1 and the
    // number is at most 100. Otherwise the text is left for the product search.
    void quickSelectTakesSmallNumbersAsTheQuantity_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("3 on a quantity of 1") << "1"
                                              << "3" << true;
        QTest::newRow("3 on a quantity of 2") << "2"
                                              << "3" << false;
        QTest::newRow("100") << "1"
                             << "100" << true;
        // The first whole number past the limit; 100 itself is still a quantity.
        QTest::newRow("101") << "1"
                             << "101" << false;
        QTest::newRow("150") << "1"
                             << "150" << false;
        QTest::newRow("a part") << "1"
                                << "2.5" << true;
        QTest::newRow("not a number") << "1"
                                      << "xc" << false;
        // Its value of 0.5 would fit, but the two zeros in front make it the beginning of a code.
        QTest::newRow("two leading zeros") << "1"
                                           << "00.5" << false;
    }
    void quickSelectTakesSmallNumbersAsTheQuantity()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        addProduct({"0101", "10"});
        auto form = orderFor("999", "0101");
        // Sets the starting quantity first, because whether the typed number is taken depends on
        // it.
        QVERIFY(form->editLine(0, QStringLiteral("SL"), value(current)));
        QCOMPARE(m_rules->quickQuantity(*form, 0, typed), taken);
        // A text that is not taken must leave the quantity alone. In those rows dec(typed) is not
        // evaluated, which matters for "xc", as it would stop the run.
        QCOMPARE(line(*form, 0, "SL"), taken ? dec(typed) : dec(current));
        // At a price of 10 the total is ten times the quantity, for example 25 for 2.5, so the new
        // quantity has to pass through the amount into the header.
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")),
                 line(*form, 0, "SL") * dec(QStringLiteral("10")));
    }

    // Points are worked out per line without rounding, added up, and only the sum is cut to a
    // whole number: 36 / 10 + 27 / 10 = 6.3 gives 6.
    void orderPoints_data()
    {
        QTest::addColumn<QString>("yuanPerPoint");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("earns");
        QTest::addColumn<QString>("firstPoints");
        QTest::addColumn<QString>("orderPoints");
        // Two lines of 36 and 27 yuan.
        QTest::newRow("3.6 + 2.7 is 6") << "10"
                                        << "" << true << "3.6"
                                        << "6";
        // The product's 4 replaces the store's 10: 36 / 4 = 9 and 27 / 4 = 6.75. The sum of 15.75
        // becomes 15, which shows that it is cut and not rounded.
        QTest::newRow("the product's own rule") << "10"
                                                << "4" << true << "9"
                                                << "15";
        // Text that is no number is treated like an empty rule, so the store's 10 applies.
        QTest::newRow("a rule that is no number") << "10"
                                                  << "abc" << true << "3.6"
                                                  << "6";
        // Only the second line counts, and its 2.7 is cut to 2.
        QTest::newRow("no points product") << "10"
                                           << "" << false << "0"
                                           << "2";
        // A rate of 0 must give 0 points and not a division by zero.
        QTest::newRow("0 yuan a point earns nothing") << "0"
                                                      << "" << true << "0"
                                                      << "0";
        // Unlike "abc", a rule of "0" is taken as given and does not fall back to the store's 10.
        QTest::newRow("a rule of 0 earns nothing") << "10"
                                                   << "0" << true << "0"
                                                   << "0";
        // A rule without a leading zero is still a number: 36 / 0.5 = 72 and 27 / 0.5 = 54,
        // together 126.
        QTest::newRow("a rule of .5") << "10"
                                      << ".5" << true << "72"
                                      << "126";
    }
    void orderPoints()
    {
        QFETCH(QString, yuanPerPoint);
        QFETCH(QString, rule);
        QFETCH(bool, earns);
        company("1", yuanPerPoint.toLatin1().constData());
        addMember("0001", "李四", "原价", "1");
        const QByteArray r = rule.toLatin1();
        addProduct({"0101", "36", "0", "0", "0", true, earns, r.constData()});
        // The second product earns points in all rows; only the first one follows the earns
        // column. Both have the same rule.
        addProduct({"0102", "27", "0", "0", "0", true, true, r.constData()});
        auto form = orderFor("0001", "0101");
        QVERIFY(form->addProductLine(QStringLiteral("0102")));
        QTEST(line(*form, 0, "MXJF").toString(), "firstPoints");
        // Null in TJFJE marks a line that earns nothing because of its product. A rule or rate of
        // 0 is a different case: the points are 0 but the field is filled.
        QCOMPARE(form->lines().value(0, QStringLiteral("TJFJE")).isNull(), !earns);
        QTEST(form->headerDecimal(QStringLiteral("JF")).toString(), "orderPoints");
        // The walk-in customer earns none; back to the member, the points return.
        QVERIFY(m_rules->customerEntered(*form, QStringLiteral("999")).result ==
                SalesLineRules::CustomerLookup::Result::Found);
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), Decimal());
        // The lines were not touched in between, so the points can come back only by being worked
        // out again for the new customer.
        m_rules->customerPicked(*form, QStringLiteral("0001"));
        QTEST(form->headerDecimal(QStringLiteral("JF")).toString(), "orderPoints");
    }

    // With the right "15" the order's points double and halve as often as
    // pressed and take what is typed; without it they are read-only and go
    // no further than twice what the lines earn, and halving stops there.
    void doubleAndHalvePoints_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("mayChange");
        QTest::addColumn<QString>("doubled"); // after pressing "双倍积分" 16 times
        QTest::addColumn<QString>("halved");  // then "取消双倍" 16 times
        // 16 doublings of the 3 points earned give 3 x 65536 = 196608, and 16 halvings lead back
        // to 3. Without the right the points stop at 2 x 3 = 6 going up and at 3 going down.
        QTest::newRow("with the points right") << "QX-10,12,14,15," << true << "196608"
                                               << "3";
        QTest::newRow("without it") << "QX-10,12,14," << false << "6"
                                    << "3";
    }
    void doubleAndHalvePoints()
    {
        QFETCH(QString, rights);
        QFETCH(bool, mayChange);
        QFETCH(QString, doubled);
        QFETCH(QString, halved);
        // The rights have to be in place before the form and its rules are made.
        login(rights.toLatin1().constData());
        company("1", "1");
        addMember("0001", "李四", "原价", "1");
        addProduct({"0101", "3"});
        auto form = orderFor("0001", "0101");
        QCOMPARE(m_rules->mayChangePoints(), mayChange);
        // A price of 3 at 1 yuan a point gives the 3 points that the expected values build on.
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), dec(QStringLiteral("3")));
        // The first doubling is open to everyone. The second, from 6 to 12, goes through only with
        // the right, and the return value says so.
        QVERIFY(m_rules->doublePoints(*form));
        QVERIFY(m_rules->doublePoints(*form) == mayChange);
        if (!mayChange)
            QCOMPARE(lastText(), text("您没有修改积分权，本单积分最多为计算积分的两倍！"));
        // Two presses are done already, so this loop adds 14 to make the 16 that the expected
        // value stands for.
        for (int i = 2; i < 16; ++i)
            m_rules->doublePoints(*form);
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), dec(doubled));
        // Saving must store the changed points as they stand, not the 3 that the lines would give.
        // The halving further down then goes on from the saved order.
        QVERIFY(form->save());
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT JF FROM XSD_ZB WHERE ID = ?"), {form->number()})),
                 dec(doubled));
        for (int i = 0; i < 16; ++i)
            m_rules->halvePoints(*form);
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), dec(halved));
        if (!mayChange)
            QCOMPARE(lastText(), text("您没有修改积分权，本单积分不能少于计算的积分！"));
        // Typed points need the right too.
        QCOMPARE(m_rules->typePoints(*form, QStringLiteral("500")), mayChange);
        // Without the right the typed 500 is dropped and the points stay where the halving left
        // them.
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")),
                 mayChange ? dec(QStringLiteral("500")) : dec(halved));
        if (!mayChange)
            QCOMPARE(lastText(), text("您没有修改积分权，不能修改本单积分！"));
    }

    // Covers an order with one ordinary line to which a package of two products is added. The
    // package has its own prices, which differ from the retail prices of 50 and 30, and the store
    // discount of 0.8 shows where a discount is applied and where it is not.
    void aPackageIsChargedItsOwnPrice()
    {
        company("0.8", "1");
        addProduct({"0101", "50", "0", "20"});
        addProduct({"0102", "30", "0", "5", "0", false});
        f->store().execute(QStringLiteral("INSERT INTO BM_TXLB (BM, MC) VALUES ('01', ?)"),
                           {text("婚纱套系")});
        // The two items are entered with 0102 ahead of 0101, and the lines are expected in that
        // order too, so sorting them by code would fail the checks.
        for (const auto& [code, quantity, price] :
             {std::tuple{"0102", "2", "12.5"}, std::tuple{"0101", "1", "40"}})
            f->store().execute(
                QStringLiteral("INSERT INTO BM_TX (BM, MC, SL, DJ, LB) VALUES (?, '', ?, ?, '01')"),
                {QString::fromLatin1(code), dbValue(dec(QString::fromLatin1(quantity))),
                 dbValue(dec(QString::fromLatin1(price)))});
        addProduct({"0103", "9"});
        auto form = orderFor("999", "0103");
        QCOMPARE(m_rules->packageNames(*form), QStringList{text("婚纱套系")});
        // An unknown name is refused and must leave the order alone; the count of 3 lines below
        // includes nothing from this call.
        QVERIFY(!m_rules->addPackage(*form, text("没有的套系")));
        QVERIFY(m_rules->addPackage(*form, text("婚纱套系")));
        QCOMPARE(form->lines().rowCount(), 3);
        QCOMPARE(form->lines().value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("0102"));
        // The package price of 12.5 takes the place of the retail price of 30, both before and
        // after discount.
        QCOMPARE(line(*form, 1, "ZQDJ"), dec(QStringLiteral("12.5")));
        QCOMPARE(line(*form, 1, "DJ"), dec(QStringLiteral("12.5")));
        QCOMPARE(line(*form, 1, "SL"), dec(QStringLiteral("2")));
        QCOMPARE(line(*form, 1, "JE"), dec(QStringLiteral("25")));
        // The cost still comes from the product: 2 x 12.5 - 2 x 5 = 15.
        QCOMPARE(line(*form, 1, "ML"), dec(QStringLiteral("15")));
        QCOMPARE(line(*form, 1, "ZK"), dec(QStringLiteral("1")));
        // The line keeps the discount it was given, at the package's price.
        QCOMPARE(line(*form, 2, "ZK"), dec(QStringLiteral("0.8")));
        QCOMPARE(line(*form, 2, "ZQDJ"), dec(QStringLiteral("40")));
        // The package price is charged in full: 40, not 40 x 0.8 = 32, although the line shows a
        // discount of 0.8. Working the price out again from ZQDJ and ZK would therefore change the
        // bill.
        QCOMPARE(line(*form, 2, "DJ"), dec(QStringLiteral("40")));
        QCOMPARE(line(*form, 2, "JE"), dec(QStringLiteral("40")));
        QCOMPARE(form->headerText(QStringLiteral("TXMC")), text("婚纱套系"));
        // The ordinary line is discounted, 9 x 0.8 = 7.2, and the package lines add 25 and 40,
        // which makes 72.2. The quantities are 1 + 2 + 1.
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec(QStringLiteral("72.2")));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZSL")), dec(QStringLiteral("4")));
        // Saved and read back, the lines keep their order and prices.
        QVERIFY(form->save());
        // Setting the form to its own number reads the order again from the store, so the checks
        // after it see what was saved and not what was left in memory.
        form->setNumber(form->number());
        QCOMPARE(form->lines().rowCount(), 3);
        QCOMPARE(line(*form, 1, "DJ"), dec(QStringLiteral("12.5")));
        QCOMPARE(line(*form, 2, "ZK"), dec(QStringLiteral("0.8")));
    }

    // The expected dates and the time are constants because the fixture's clock stands at 18
    // November 2024, 09:00.
    void aNewOrderHasTheDefaults()
    {
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET QXTS = 7, QXSJ = ?"), {text("下午")});
        auto form = order();
        // A level left over from earlier work; newOrder has to put it back to 0, which is checked
        // further down.
        m_rules->setPriceLevel(QStringLiteral("3"));
        QVERIFY(m_rules->newOrder(*form));
        // The number begins with the date, 20241118, and ends in 1 because nothing has been
        // numbered yet on that day.
        QCOMPARE(form->number(), QStringLiteral("2024111800100001"));
        QVERIFY(form->isNewDocument());
        QCOMPARE(form->header(QStringLiteral("RQ")).toDate(), QDate(2024, 11, 18));
        QCOMPARE(form->header(QStringLiteral("YYRQ")).toDate(), QDate(2024, 11, 18));
        // The order's date plus the 7 days in QXTS: 18 November becomes 25 November.
        QCOMPARE(form->header(QStringLiteral("QXRQ")).toDate(), QDate(2024, 11, 25));
        QCOMPARE(form->headerText(QStringLiteral("QXSJ")), text("下午"));
        QCOMPARE(form->headerText(QStringLiteral("SJ")), QStringLiteral("09:00"));
        QCOMPARE(form->headerText(QStringLiteral("SH")), QStringLiteral("F"));
        QCOMPARE(form->headerText(QStringLiteral("KHBM")), QStringLiteral("999"));
        QCOMPARE(form->headerText(QStringLiteral("KHMC")), text("普通客户"));
        QVERIFY(m_rules->isWalkIn(*form));
        QCOMPARE(m_rules->priceLevel(), 0);
        // All six staff fields start with the name of the logged-in user, not with the code 001.
        for (const char* staff : {"JBR", "ZDR", "SYR", "HQR", "SYZL", "HZR"})
            QCOMPARE(form->headerText(QString::fromLatin1(staff)), text("张经理"));
        // The full print's template is the installed one.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT DZ FROM GG_DJ WHERE DM = ?"),
                             {PhotoOrderRules::type().templateCode})
                     .toString(),
                 QStringLiteral("xsd.json"));
        QVERIFY(!m_rules->focusCustomerOnNew(*form));
        // The same rules object answers differently right after the setting changes, so the flag
        // has to be read on each call and not once when the form is made.
        f->context().settings.setFlag(keys::XsdAskCardAfterNew, true);
        QVERIFY(m_rules->focusCustomerOnNew(*form));
    }

    // The two numbers are taken only by lines, with no header row for them. They still count as in
    // use, since a new order under such a number would pick up foreign lines.
    void aNewOrderSkipsNumbersInUse()
    {
        addProduct({"0101", "10"});
        for (const char* number : {"2024111800100001", "2024111800100002"})
            f->store().execute(QStringLiteral("INSERT INTO XSD_MX (ID, SPBM) VALUES (?, '0101')"),
                               {QString::fromLatin1(number)});
        auto form = order();
        QVERIFY(m_rules->newOrder(*form));
        // The first two candidates are skipped, and the order must then be as complete as one that
        // got its number at once, which the staff and customer checks show.
        QCOMPARE(form->number(), QStringLiteral("2024111800100003"));
        QVERIFY(form->isNewDocument());
        QCOMPARE(form->headerText(QStringLiteral("SYR")), text("张经理"));
        QCOMPARE(form->headerText(QStringLiteral("KHBM")), QStringLiteral("999"));
    }

    // A header row alone does not make an order. Opening its number has to give an empty document
    // in which nothing of the stored row shows: not the approval, the customer, the note or the
    // time.
    void aNumberWithoutLinesOpensFresh()
    {
        f->store().execute(QStringLiteral("INSERT INTO XSD_ZB (ID, KHBM, KHMC, BZ, SH, SJ) VALUES "
                                          "('2024010100100009', '0001', ?, 'old', 'T', '08:00')"),
                           {text("李四")});
        auto form = order();
        form->setNumber(QStringLiteral("2024010100100009"));
        QVERIFY(form->isNewDocument());
        QCOMPARE(form->headerText(QStringLiteral("SH")), QStringLiteral("F"));
        // The customer stays empty, because the walk-in customer is filled in by newOrder and this
        // test only sets a number.
        QVERIFY(form->header(QStringLiteral("KHMC")).isNull());
        QVERIFY(form->header(QStringLiteral("BZ")).isNull());
        // The present time, not the 08:00 of the stored row.
        QCOMPARE(form->headerText(QStringLiteral("SJ")), QStringLiteral("09:00"));
        QCOMPARE(form->header(QStringLiteral("RQ")).toDate(), QDate(2024, 11, 18));
        QCOMPARE(form->header(QStringLiteral("QXRQ")).toDate(), QDate(2024, 11, 25));
    }

    // The level is set to 4 before each lookup, and no member has it. A row that expects 4
    // therefore says that the lookup left the price level alone. The result travels as an int, so
    // the enum needs no registration as a meta type.
    void theCustomerLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("discount");
        using R = SalesLineRules::CustomerLookup::Result;
        QTest::newRow("by phone") << "13900001111" << int(R::Found) << "0001" << 1 << "0.8";
        // Member 0002 has no discount, so the store's 0.9 is expected together with the member's
        // own level 2.
        QTest::newRow("by part of a code") << "002" << int(R::Found) << "0002" << 2 << "0.9";
        // Both members have the initials HY. Nothing is chosen yet: the code is empty, and level
        // and discount are unchanged until one of them is picked.
        QTest::newRow("several") << "HY" << int(R::Several) << "" << 4 << "0.9";
        QTest::newRow("none") << "77777" << int(R::NotFound) << "" << 4 << "0.9";
        // The percent sign would match every member if it reached a LIKE pattern as it is. It has
        // to be searched for as a character and find nobody.
        QTest::newRow("a wildcard is text") << "%" << int(R::NotFound) << "" << 4 << "0.9";
        // Found without a row added by the test, and the level goes back to 0.
        QTest::newRow("the walk-in customer") << "999" << int(R::Found) << "999" << 0 << "0.9";
    }
    void theCustomerLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        company("0.9", "1");
        addMember("0001", "李四", "售价一", "0.8", "13900001111");
        addMember("0002", "王五", "售价二", "", "13900002222");
        auto form = order();
        QVERIFY(m_rules->newOrder(*form));
        // Has to follow newOrder, which resets the level to 0.
        m_rules->setPriceLevel(QStringLiteral("4"));
        f->dialogs.entries.clear();
        const auto lookup = m_rules->customerEntered(*form, typed);
        QCOMPARE(int(lookup.result), result);
        QTEST(form->headerText(QStringLiteral("KHBM")), "code");
        QTEST(m_rules->priceLevel(), "level");
        QTEST(m_rules->customerDiscount().toString(), "discount");
        if (lookup.result == SalesLineRules::CustomerLookup::Result::NotFound) {
            QCOMPARE(lastText(), text("您所输入的编码不存在！"));
            // A failed lookup also clears the name, so the walk-in customer from the new order
            // does not stay on beside a code that was not found.
            QVERIFY(form->header(QStringLiteral("KHMC")).isNull());
        }
        // For several hits the rules only hand back the codes. The choice is made outside and
        // completed with customerPicked, which sets name and level as a direct hit would.
        if (lookup.result == SalesLineRules::CustomerLookup::Result::Several) {
            QCOMPARE(lookup.codes, (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
            m_rules->customerPicked(*form, QStringLiteral("0002"));
            QCOMPARE(form->headerText(QStringLiteral("KHMC")), text("王五"));
            QCOMPARE(m_rules->priceLevel(), 2);
        }
        // Only the rows that end on member 0001 get here; the figures are the ones addMember gives
        // to all members.
        if (form->headerText(QStringLiteral("KHBM")) == QLatin1String("0001")) {
            QCOMPARE(m_rules->balance(), dec(QStringLiteral("120.5")));
            QCOMPARE(m_rules->arrears(), dec(QStringLiteral("30")));
        }
    }

    // The refusal is checked three ways: the return value, the form's state and the stored row, so
    // that an approval written and then only hidden in the form would be noticed.
    void anOrderIsNotApprovedWithoutItsStages()
    {
        addProduct({"0101", "10"});
        auto form = orderFor("999", "0101");
        QVERIFY(!form->Shtg(true));
        QVERIFY(!form->isApproved());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM XSD_ZB WHERE ID = ?"), {form->number()})
                     .toString(),
                 QStringLiteral("F"));
    }

    // The line counts include the line of 0101 that the order starts with, so 2 means that one was
    // added. Several hits add nothing and show no message, as the choice is still open.
    void quickSelectAndUnknownCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        using R = DocumentForm::QuickSelect::Result;
        QTest::newRow("one by barcode") << "690102" << int(R::Added) << 2 << "";
        QTest::newRow("one by code") << "0101" << int(R::Added) << 2 << "";
        // The text is part of both XC0101 and XC0102.
        QTest::newRow("several by initials") << "XC01" << int(R::Several) << 1 << "";
        QTest::newRow("none") << "ZZZ" << int(R::None) << 1 << "您输入的商品不存在！";
        // An underscore stands for any single character in LIKE and would match both products if
        // it were not treated as text.
        QTest::newRow("a wildcard is text") << "_" << int(R::None) << 1 << "您输入的商品不存在！";
    }
    void quickSelectAndUnknownCodes()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, message);
        addProduct({"0101", "10"});
        addProduct({"0102", "20"});
        auto form = orderFor("999", "0101");
        f->dialogs.entries.clear();
        QCOMPARE(int(form->quickSelect(typed).result), result);
        QTEST(form->lines().rowCount(), "lines");
        QCOMPARE(lastText(), message);
        // A code typed into a line that no product has: said, and the line goes.
        const int row = form->insertLine();
        // The line was inserted empty just before. The row count after the refusal equals the one
        // before it, so the failed call must remove the line itself.
        QVERIFY(!form->setLineProduct(row, QStringLiteral("9999")));
        QCOMPARE(lastText(), text("您输入的编码不存在0！"));
        QTEST(form->lines().rowCount(), "lines");
    }

    // The rows hold prices whose half falls between two cents. The results differ from those of
    // the photo order, which rounds 11.115 up and moves a negative amount a further cent.
    void theReturnSharesTheArithmetic_data()
    {
        QTest::addColumn<QString>("retail");
        QTest::addColumn<bool>("allowsDiscount");
        QTest::addColumn<QString>("DJ");
        QTest::addColumn<QString>("JE");
        // A customer discount of 0.5.
        QTest::newRow("a half cent to the even cent below") << "20.25" << true << "10.12"
                                                            << "10.12";
        // 20.75 x 0.5 = 10.375 goes up to 10.38, because 8 is the even digit. Together with 10.125
        // going down to 10.12 this tells half-even from plain rounding up or down.
        QTest::newRow("a half cent to the even cent above") << "20.75" << true << "10.38"
                                                            << "10.38";
        // -10.125 goes to the even -10.12, and the amount equals the price.
        QTest::newRow("negative, no further cent") << "-20.25" << true << "-10.12"
                                                   << "-10.12";
        // The customer discount is not applied when the line is filled, although a discount typed
        // later is taken even here.
        QTest::newRow("no discount product") << "20.25" << false << "20.25"
                                             << "20.25";
    }
    void theReturnSharesTheArithmetic()
    {
        QFETCH(QString, retail);
        QFETCH(bool, allowsDiscount);
        // The sales return's lines: no area, half-even filling, any line discounted.
        class ReturnLines : public SalesLineRules
        {
        public:
            ReturnLines()
                : SalesLineRules({QStringLiteral("XTD_MX"), false,
                                  SalesLineOptions::FillRounding::HalfEven, false, true})
            {
            }
            // Has to be there for the class to be usable, and stays empty because this test does
            // not approve anything.
            void applyApproval(DocumentForm&, bool, UserDialogs&) override {}
        };
        // Starts from the photo order's type and changes only the code and the two tables, so the
        // rest of the form's description is shared.
        DocumentType type = PhotoOrderRules::type();
        type.typeCode = QStringLiteral("XTD");
        type.headerTable = QStringLiteral("XTD_ZB");
        type.lineTable = QStringLiteral("XTD_MX");
        company("0.5", "1");
        const QByteArray r = retail.toLatin1();
        addProduct({"0101", r.constData(), "0", "3", "0", allowsDiscount, true, "", "2"});
        auto rules = std::make_unique<ReturnLines>();
        // The form takes over the rules in the move below, after which the unique_ptr is empty.
        // The plain pointer keeps them reachable and is valid as long as the form.
        ReturnLines* lines = rules.get();
        DocumentForm form(f->dm(), f->dialogs, type, std::move(rules));
        // createForm is not used here, so the test does the wiring itself. The store's discount of
        // 0.5 must be read and the customer picked before the product is added, or the line would
        // be filled without it.
        lines->guardEdits(form);
        lines->readCompanySettings(form);
        form.newDocument();
        lines->customerPicked(form, QStringLiteral("999"));
        QVERIFY(form.addProductLine(QStringLiteral("0101")));
        QTEST(line(form, 0, "DJ").toString(), "DJ");
        QTEST(line(form, 0, "JE").toString(), "JE");
        // The product has an area of 2, but the return's lines have no such column at all; -1
        // means that the field does not exist.
        QCOMPARE(form.lines().fieldIndex(QStringLiteral("MJ")), -1);
        QVERIFY(form.lines().setData(
            form.lines().index(0, form.lines().fieldIndex(QStringLiteral("SL"))),
            QStringLiteral("2")));
        QCOMPARE(form.headerDecimal(QStringLiteral("ZSL")), dec(QStringLiteral("2")));
        // A typed discount is taken on any line of a return.
        QVERIFY(form.lines().setData(
            form.lines().index(0, form.lines().fieldIndex(QStringLiteral("ZK"))),
            QStringLiteral("0.1")));
        // Worked out from the retail price with the same cent rounding, also in the row whose
        // product allows no discount.
        QCOMPARE(line(form, 0, "DJ"),
                 dec(retail).timesRoundedToCents(dec(QStringLiteral("0.1"))).value());
        QVERIFY(form.save());
        // The line must land in the return's own table, which shows that the changed type is used
        // for saving.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM XTD_MX")).toInt(), 1);
    }

    // Replacing the product must start the line afresh. The second product earns no points, so
    // anything left in the point fields could only come from the first one.
    void aLineRefilledWithAnotherProductKeepsNoOldPoints()
    {
        company("1", "1");
        addMember("0001", "李四", "原价", "1");
        addProduct({"0101", "40"});
        addProduct({"0102", "25", "0", "0", "0", true, false});
        auto form = orderFor("0001", "0101");
        QVERIFY(form->editLine(0, QStringLiteral("SL"), value(QStringLiteral("3"))));
        // 3 x 40 yuan at 1 yuan a point.
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), dec(QStringLiteral("120")));
        QVERIFY(form->editLine(0, QStringLiteral("SPBM"), QStringLiteral("0102")));
        // The quantity of 3 belonged to the old product and goes back to 1, so the amount is 25
        // and not 75.
        QCOMPARE(line(*form, 0, "SL"), dec(QStringLiteral("1")));
        QCOMPARE(line(*form, 0, "JE"), dec(QStringLiteral("25")));
        // Null and not 0, because the new product earns nothing; the line's and the order's points
        // fall back to 0 with it.
        QVERIFY(form->lines().value(0, QStringLiteral("TJFJE")).isNull());
        QCOMPARE(line(*form, 0, "MXJF"), Decimal());
        QCOMPARE(form->headerDecimal(QStringLiteral("JF")), Decimal());
    }

    void theGridShowsTheLineColumnsInOrder()
    {
        auto form = order();
        QStringList shown, readOnly, summed;
        for (const GridColumn& c : form->lines().columns()) {
            // Hidden columns are left out for everyone, withheld ones for lack of a right. With
            // the rights from init, JJ and ML are shown.
            if (c.hidden || c.withheld)
                continue;
            shown << c.field;
            if (c.readOnly)
                readOnly << c.field;
            if (c.footer.kind == GridFooter::Kind::Sum)
                summed << c.field;
        }
        QCOMPARE(shown, QStringList({"SPBM", "SPMC", "SLHS", "XH", "DW", "SCCJ", "ZQDJ", "SL", "MJ",
                                     "ZK", "DJ", "JE", "JJ", "ML", "BZ", "MXJF"}));
        // The price columns are missing from this list only because the login may change prices.
        // Without "14" they could not be edited.
        QCOMPARE(readOnly, QStringList({"SPMC", "SLHS", "DW", "SCCJ", "MJ", "JJ", "ML"}));
        QCOMPARE(summed, QStringList({"SL", "MJ", "JE", "JJ", "ML", "MXJF"}));
        QCOMPARE(form->lines()
                     .columns()
                     .at(form->lines().fieldIndex(QStringLiteral("SPBM")))
                     .footer.text,
                 text("合 计："));
    }

    void amountsBeyondTheRangeAreRefused()
    {
        addProduct({"0101", "90000000000000"});
        // Written directly and not through addProduct, with the price bound as text, so the huge
        // number does not have to pass through dec.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, LSJ) VALUES ('0102', 'x', ?)"),
            {QStringLiteral("9000000000000000")});
        auto form = orderFor("999", "0101");
        QCOMPARE(form->lines().rowCount(), 1);
        // A quantity whose amount leaves the range puts the line back.
        QVERIFY(!form->editLine(0, QStringLiteral("SL"), value(QStringLiteral("1000"))));
        QCOMPARE(lastText(), RowTableModel::outOfRangeMessage());
        // The refusal has to undo the edit completely. The price alone still fits, so the line
        // goes back to a quantity of 1 and the total to the amount before.
        QCOMPARE(line(*form, 0, "SL"), dec(QStringLiteral("1")));
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec(QStringLiteral("90000000000000")));
        // A product whose price the line cannot hold is not added.
        QVERIFY(!form->addProductLine(QStringLiteral("0102")));
        QCOMPARE(lastText(), RowTableModel::outOfRangeMessage());
        // The second product must not leave an empty or half filled line behind, nor change the
        // total.
        QCOMPARE(form->lines().rowCount(), 1);
        QCOMPARE(form->headerDecimal(QStringLiteral("ZJE")), dec(QStringLiteral("90000000000000")));
    }
};

// The include after this is needed because the Q_OBJECT class is defined in a .cpp file, so its
// moc output has to be compiled together with it.
QINGHE_STORE_TEST(PhotoOrderTest)
#include "tst_photo_order.moc"
