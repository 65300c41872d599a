// The sales return on both engines: its lines on the shared sales line
// arithmetic with the return's own rounding, cost and discount rules, a
// return that starts fully refunded, the refund box, saving and deleting.
#include "photoorders/sales_return.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include "foundation/settings.h"
#include "reports/engine/prepared_report.h"
#include "reports/report_presenter.h"

#include <QTest>
#include <tuple>

namespace {

using testsupport::dec;

// Overload for the QString columns of the data tables, beside the one for literals brought in by
// the using declaration.
Decimal dec(const QString& s)
{
    return testsupport::dec(qPrintable(s));
}

// Keeps a copy of each previewed report and reports it as printed or not through
// printsFromPreview, so that printing can be counted without a printer.
struct PreviewRecorder : ReportPresenter
{
    bool preview(const PreparedReport& report) override
    {
        previewed << report;
        return printsFromPreview;
    }
    bool printsFromPreview = true;
    // Answers that nothing was printed, so a successful print in these tests can only have come
    // through preview().
    bool printDirectly(const PreparedReport&) override { return false; }
    QList<PreparedReport> previewed;
};

// For literals with Chinese text, which are UTF-8; fromLatin1() would turn each byte into a
// character of its own.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Filled by position, so a test lists the fields up to the last one it needs and leaves the rest
// at their defaults. The pointers are not copied: a qPrintable() argument lives just long enough
// for the addProduct() call it stands in.
struct Product
{
    const char* code;
    const char* retail = "0";
    const char* average = "0";
    const char* purchase = "0";
    bool discount = true;
    bool points = true;
    bool tracked = true;
    const char* stock = "0";
    const char* value = "0";
};

} // namespace

class SalesReturnTest : public QObject
{
    Q_OBJECT
public:
    explicit SalesReturnTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Set by each call of salesReturn() and so belongs to the form created last. A test that opens
    // a second form works with that form's rules from then on; nothing here deletes the object.
    SalesReturnRules* m_rules = nullptr;

    // Writes the rights to the employee's row and signs in with the same string, so the stored and
    // the active rights agree. The row '001' must exist already, or the update changes nothing.
    void login(const char* rights)
    {
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"),
                           {QString::fromLatin1(rights)});
        f->loginAs(QStringLiteral("001"), text("张经理"), QString::fromLatin1(rights));
    }
    std::unique_ptr<DocumentForm> salesReturn()
    {
        return SalesReturnRules::createForm(f->dm(), f->dialogs, &m_rules);
    }
    void addProduct(const Product& p)
    {
        const QString code = QString::fromLatin1(p.code);
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LSJ, CBJJ, JJ, TDZ, TJF, SLHS, KCSL, "
                           "KCJE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, QString(text("相册") + code), QString(QStringLiteral("XC") + code),
             dbValue(dec(p.retail)), dbValue(dec(p.average)), dbValue(dec(p.purchase)), p.discount,
             p.points, p.tracked, dbValue(dec(p.stock)), dbValue(dec(p.value))});
    }
    // Every member starts with LJXF 2000, ZJF and SYJF 100 and ZHQK 500, the figures that the
    // accountOf() checks count from. An empty discount is stored as NULL, not as 0.
    void addMember(const char* code, const char* discount = "")
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, JP, JG, ZK, ZHYE, ZHQK, ZJF, DXJF, SYJF, "
                           "LJXF) VALUES (?, ?, 'HY', ?, ?, 0, 500, 100, 0, 100, 2000)"),
            {QString::fromLatin1(code), text("王会员"), text("原价"),
             *discount ? dbValue(dec(discount)) : QVariant()});
    }
    Decimal line(DocumentForm& form, int row, const char* field)
    {
        const QVariant v = form.lines().value(row, QString::fromLatin1(field));
        // A cell that holds no Decimal gives a default Decimal instead of failing the conversion.
        return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
    }
    Decimal header(DocumentForm& form, const char* column)
    {
        return form.headerDecimal(QString::fromLatin1(column));
    }
    // A new return for the member with one line of the product.
    std::unique_ptr<DocumentForm> returnFor(const char* member, const char* product)
    {
        auto form = salesReturn();
        // When New fails the form comes back without a line, and the checks of the calling test
        // fail on it.
        if (!m_rules->newReturn(*form))
            return form;
        // For "999" nobody is picked and the return keeps the customer that newReturn() gave it.
        // The QByteArray makes this a comparison of the text, not of two pointers. The customer
        // comes before the product, so the line is filled with the member's discount already in
        // place.
        if (QByteArray(member) != "999")
            m_rules->customerPicked(*form, QString::fromLatin1(member));
        if (*product)
            form->addProductLine(QString::fromLatin1(product));
        return form;
    }
    // Empty as long as no dialog was shown, because last() must not be called on an empty list.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }
    // KCSL, KCJE, CBJJ of a product.
    std::tuple<Decimal, Decimal, Decimal> stockOf(const char* code)
    {
        // The row is used without a check, so the product has to have been added before.
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT KCSL, KCJE, CBJJ FROM BM_SP WHERE BM = ?"),
                                {QString::fromLatin1(code)});
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1)),
                Decimal::fromVariant(row->value(2))};
    }
    // LJXF, ZJF, SYJF, ZHQK of a member.
    std::tuple<Decimal, Decimal, Decimal, Decimal> accountOf(const char* code)
    {
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT LJXF, ZJF, SYJF, ZHQK FROM BM_KH WHERE BM = ?"),
            {QString::fromLatin1(code)});
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1)),
                Decimal::fromVariant(row->value(2)), Decimal::fromVariant(row->value(3))};
    }
    QString storedFlag(const DocumentForm& form)
    {
        // Reads the flag from the database, while isApproved() asks the form; the tests compare
        // both to see that screen and storage agree.
        return f->store()
            .scalar(QStringLiteral("SELECT SH FROM XTD_ZB WHERE ID = ?"), {form.number()})
            .toString();
    }
    // Every change of the table fails from now on.
    void refuseWrites(const char* table)
    {
        // The table name goes into the statement as text because an identifier cannot be bound as
        // a parameter. The trigger fires on UPDATE alone; inserts and deletes still pass.
        const QString name = QString::fromLatin1(table);
        if (m_engine == testsupport::Engine::Sqlite) {
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(name));
        } else {
            // PostgreSQL triggers need a function of their own. OR REPLACE lets refuseWrites() run
            // twice in one test, since allowWrites() drops the trigger and leaves the function.
            // Both engines raise the word "refused", which the tests look for in the message.
            f->store().exec(
                QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                               "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                .arg(name));
        }
    }
    void allowWrites(const char* table)
    {
        // SQLite finds a trigger by its name alone, PostgreSQL needs the table as well.
        if (m_engine == testsupport::Engine::Sqlite)
            f->store().exec(QStringLiteral("DROP TRIGGER refuse"));
        else
            f->store().exec(
                QStringLiteral("DROP TRIGGER refuse ON %1").arg(QString::fromLatin1(table)));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', '')"));
        // Follows the insert because login() updates that row. The string holds both 10 and 12;
        // tests that need fewer rights log in again with a shorter one.
        login("QX-10,12,");
        // A multiplier of 1 leaves prices as they are, and one point for every 10 yuan makes the
        // expected points easy to follow: 36 gives 3.6.
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET TZK = 1, XJF = 10"));
    }
    void cleanup() { f.reset(); }

    // The fill rounds the unit price to the nearest cent, a half cent to the
    // even one; the change rules round half cents up as the photo order does.
    void fillRoundsHalfToEven_data()
    {
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("memberDiscount");
        QTest::addColumn<QString>("DJ");
        QTest::addColumn<QString>("ZKTyped");
        QTest::addColumn<QString>("DJAfterTyping");
        // 10.125 lies exactly between 10.12 and 10.13. The fill takes the even 10.12, and typing a
        // discount of 1 moves the same price to 10.13.
        QTest::newRow("10.125 down to the even cent") << "10.125"
                                                      << ""
                                                      << "10.12"
                                                      << "1"
                                                      << "10.13";
        // Here the upper cent is the even one, so both rules give 10.38. A fill that merely
        // rounded halves down would fail on this row.
        QTest::newRow("10.375 up to the even cent") << "10.375"
                                                    << ""
                                                    << "10.38"
                                                    << "1"
                                                    << "10.38";
        // 20.25 × 0.5 = 10.125: the tie appears only after the discount is applied, so the
        // rounding has to come after the multiplication.
        QTest::newRow("a discounted half cent down") << "20.25"
                                                     << "0.5"
                                                     << "10.12"
                                                     << "0.5"
                                                     << "10.13";
        QTest::newRow("a discounted half cent up") << "20.75"
                                                   << "0.5"
                                                   << "10.38"
                                                   << "0.5"
                                                   << "10.38";
        // 10.126 is nearer to 10.13, so both rules agree; they part only on exact halves.
        QTest::newRow("no half cent") << "10.126"
                                      << ""
                                      << "10.13"
                                      << "1"
                                      << "10.13";
    }
    void fillRoundsHalfToEven()
    {
        QFETCH(QString, retail);
        QFETCH(QString, memberDiscount);
        QFETCH(QString, DJ);
        QFETCH(QString, ZKTyped);
        QFETCH(QString, DJAfterTyping);
        addProduct({"0101", qPrintable(retail)});
        addMember("M1", qPrintable(memberDiscount));
        const Decimal stored = Decimal::fromVariant(
            f->store().scalar(QStringLiteral("SELECT LSJ FROM BM_SP WHERE BM = '0101'")));
        // Where the column rounds on storage, 10.125 would already have lost its half cent and the
        // row would test another price. Only such rows are skipped; 20.25 and 20.75 fit in two
        // places.
        if (stored != dec(retail))
            QSKIP("the price column holds two places on this engine");
        auto form = returnFor("M1", "0101");
        QCOMPARE(form->lines().rowCount(), 1);
        // ZQDJ keeps the price before discount and rounding, while JE and the header total are
        // built from the rounded DJ.
        QCOMPARE(line(*form, 0, "ZQDJ"), dec(retail));
        QCOMPARE(line(*form, 0, "DJ"), dec(DJ));
        QCOMPARE(line(*form, 0, "JE"), dec(DJ));
        QCOMPARE(header(*form, "ZJE"), dec(DJ));
        // A typed discount reprices under the change rules' cent rounding.
        QVERIFY(form->editLine(0, QStringLiteral("ZK"), QVariant::fromValue(dec(ZKTyped))));
        // In the rows without a member discount the typed 1 equals what the line already had, yet
        // the edit still reprices it, as 10.12 becoming 10.13 shows.
        QCOMPARE(line(*form, 0, "DJ"), dec(DJAfterTyping));
    }

    // The cost is the product's average cost alone: a product without one
    // is costed at 0, not at its purchase price (the photo order's rule).
    void costComesFromTheAverageCostOnly_data()
    {
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("JJ");
        QTest::addColumn<QString>("ML");
        // One piece at 50 less a cost of 30 leaves 20; the purchase price of 40 plays no part.
        QTest::newRow("average cost") << "30"
                                      << "40"
                                      << "30"
                                      << "20";
        // With cost 0 the whole 50 is margin. Falling back on the purchase price would give 10
        // instead.
        QTest::newRow("no average cost") << "0"
                                         << "40"
                                         << "0"
                                         << "50";
    }
    void costComesFromTheAverageCostOnly()
    {
        QFETCH(QString, average);
        QFETCH(QString, purchase);
        QFETCH(QString, JJ);
        QFETCH(QString, ML);
        addProduct({"0101", "50", qPrintable(average), qPrintable(purchase)});
        auto form = returnFor("999", "0101");
        QCOMPARE(line(*form, 0, "JJ"), dec(JJ));
        QCOMPARE(line(*form, 0, "ML"), dec(ML));
        QCOMPARE(header(*form, "ZML"), dec(ML));
    }

    void aTypedDiscountIsTakenOnAnyLine()
    {
        addProduct({"0101", "100", "0", "0", /*discount*/ false});
        addMember("M1", "0.8");
        auto form = returnFor("M1", "0101");
        // The member's discount reaches only products that allow one ...
        QCOMPARE(line(*form, 0, "ZK"), dec("1"));
        // Counted after the line was added, so that only a message caused by the edit itself would
        // show up.
        const int messages = f->dialogs.entries.size();
        // ... but a discount typed on the line is taken all the same.
        QVERIFY(form->editLine(0, QStringLiteral("ZK"), QVariant::fromValue(dec("0.9"))));
        QCOMPARE(f->dialogs.entries.size(), messages);
        // 100 × 0.9 = 90, taken from the full price and not from the member's 0.8.
        QCOMPARE(line(*form, 0, "DJ"), dec("90"));
        QCOMPARE(line(*form, 0, "JE"), dec("90"));
    }

    void linesHaveNoAreaAndSaveAndLoad()
    {
        addProduct({"0101", "12.5", "8"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        // The index -1 means that the sheet has no such column at all, as opposed to a hidden one.
        QCOMPARE(form->lines().fieldIndex(QStringLiteral("MJ")), -1);
        QCOMPARE(form->lines().fieldIndex(QStringLiteral("SLHS")), -1);
        QVERIFY(form->editLine(0, QStringLiteral("SL"), QVariant::fromValue(dec("3"))));
        // 3 × 12.5 = 37.5, and the margin is 3 × (12.5 - 8) = 13.5.
        QCOMPARE(line(*form, 0, "JE"), dec("37.5"));
        QCOMPARE(line(*form, 0, "ML"), dec("13.5"));
        const QString number = form->number();
        QVERIFY(form->save());
        QCOMPARE(lastText(), text("保存成功！"));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM XTD_MX WHERE ID = ?"), {number})
                     .toInt(),
                 1);
        // The counter moved on: the next return gets the next number.
        auto next = salesReturn();
        QVERIFY(m_rules->newReturn(*next));
        QVERIFY(next->number() != number);

        auto again = salesReturn();
        // Setting a stored number loads that return into a fresh form, so the values below come
        // from the database and not from what the first form still holds.
        again->setNumber(number);
        QVERIFY(!again->isNewDocument());
        QCOMPARE(again->lines().rowCount(), 1);
        QCOMPARE(header(*again, "ZJE"), dec("37.5"));
        QCOMPARE(header(*again, "SF"), dec("37.5"));
        // A return never settled by a voucher shows its repayments as 0.
        QVERIFY(!again->header(QStringLiteral("HK")).isNull());
        QCOMPARE(header(*again, "HK"), dec("0"));
    }

    void newTakesTheDefaultCustomerAndTheEmployee()
    {
        addMember("M1", "0.9");
        // The member is made the default customer here, so New alone has to fill in the code and
        // the name without customerPicked().
        f->store().execute(
            QStringLiteral("UPDATE BM_GSXX SET MR_KH = 'M1', MR_KHMC = ?, TZK = 0.95"),
            {text("王会员")});
        addProduct({"0101", "100"});
        auto form = salesReturn();
        QVERIFY(m_rules->newReturn(*form));
        QVERIFY(form->hasDocument());
        QCOMPARE(form->headerText(QStringLiteral("KHBM")), QStringLiteral("M1"));
        QCOMPARE(form->headerText(QStringLiteral("KHMC")), text("王会员"));
        QCOMPARE(form->headerText(QStringLiteral("JBR")), text("张经理"));
        QCOMPARE(form->headerText(QStringLiteral("ZDR")), text("张经理"));
        QCOMPARE(form->headerText(QStringLiteral("SH")), QStringLiteral("F"));
        // The lower of the store-wide multiplier (read again at New) and the member's.
        QCOMPARE(m_rules->customerDiscount(), dec("0.9"));
        // min(0.85, 0.9) is now the store's figure, where before min(0.95, 0.9) was the member's.
        // A multiplier remembered from the first New would leave 0.9 standing.
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET TZK = 0.85"));
        QVERIFY(m_rules->newReturn(*form));
        QCOMPARE(m_rules->customerDiscount(), dec("0.85"));
    }

    // Every line post sets the refund to the total: a return starts out
    // fully refunded, whatever was typed before.
    void totalsStartFullyRefunded()
    {
        addProduct({"0101", "36"});
        addProduct({"0102", "27"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        QCOMPARE(header(*form, "ZJE"), dec("36"));
        QCOMPARE(header(*form, "SF"), dec("36"));
        QCOMPARE(header(*form, "QK"), dec("0"));
        m_rules->refundEntered(*form);
        // 36 - 10 = 26 is owed. The typed 10 is there to be overwritten by the next line.
        QVERIFY(m_rules->refundChanged(*form, QStringLiteral("10")));
        QCOMPARE(header(*form, "QK"), dec("26"));
        // The second line brings the total to 36 + 27 = 63 and the refund with it, so the typed 10
        // is gone and nothing is owed.
        QVERIFY(form->addProductLine(QStringLiteral("0102")));
        QCOMPARE(header(*form, "ZJE"), dec("63"));
        QCOMPARE(header(*form, "ZSL"), dec("2"));
        QCOMPARE(header(*form, "SF"), dec("63"));
        QCOMPARE(header(*form, "QK"), dec("0"));
        // Points: 3.6 + 2.7 at 10 yuan a point, the whole part.
        QCOMPARE(header(*form, "JF"), dec("6"));
        // Deleting is a line post too: the total falls back to 36, the refund follows, and 3.6
        // points are cut to 3.
        form->deleteLine(1);
        QCOMPARE(header(*form, "SF"), dec("36"));
        QCOMPARE(header(*form, "JF"), dec("3"));
    }

    void theWalkInCustomerTakesNoPoints()
    {
        addProduct({"0101", "36"});
        auto form = returnFor("999", "0101");
        // The line still works out its 36 / 10 = 3.6; it is the header that stays at 0 for this
        // customer.
        QCOMPARE(line(*form, 0, "MXJF"), dec("3.6"));
        QCOMPARE(header(*form, "JF"), dec("0"));
    }

    // The refund box: from its first focus on, QK := ZJE − SF − HK, never below 0.
    void refundMovesWhatIsStillOwed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("QK");
        QTest::newRow("part refunded") << "200"
                                       << "100";
        QTest::newRow("all refunded") << "300"
                                      << "0";
        // 300 - 400 would be -100 and is held at 0.
        QTest::newRow("more than the total") << "400"
                                             << "0";
        QTest::newRow("nothing refunded") << "0"
                                          << "300";
        // An emptied box counts as a refund of 0, so the whole 300 is owed.
        QTest::newRow("emptied") << ""
                                 << "300";
    }
    void refundMovesWhatIsStillOwed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, QK);
        addProduct({"0101", "300"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        QVERIFY(!m_rules->isEnteringRefund());
        // The rules remember that the box was entered; only then does a change of the refund move
        // QK. The refund itself is already the full 300 and stays so on entry.
        m_rules->refundEntered(*form);
        QVERIFY(m_rules->isEnteringRefund());
        QCOMPARE(header(*form, "SF"), dec("300"));
        QVERIFY(m_rules->refundChanged(*form, typed));
        QCOMPARE(header(*form, "QK"), dec(QK));
        // Saving keeps the refund as typed.
        QVERIFY(form->save());
        // Read from the database on purpose: if saving set the refund back to the total, as a line
        // post does, 0 would be stored in the rows that expect 100 or 300.
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT QK FROM XTD_ZB WHERE ID = ?"), {form->number()})),
                 dec(QK));
    }

    void refundBoxRules()
    {
        addProduct({"0101", "300"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        // Before the box was entered a change leaves what is owed alone.
        QVERIFY(m_rules->refundChanged(*form, QStringLiteral("100")));
        QCOMPARE(header(*form, "QK"), dec("0"));
        // The 100 given before was kept in SF, and entering the box now catches up: 300 - 100 =
        // 200.
        m_rules->refundEntered(*form);
        QCOMPARE(header(*form, "QK"), dec("200"));
        // The start of a number is let be; what is no number is refused.
        QVERIFY(m_rules->refundChanged(*form, QStringLiteral("-")));
        QVERIFY(!m_rules->refundChanged(*form, QStringLiteral("abc")));
        QCOMPARE(lastText(), text("“实付”只能输入数字！"));
        QCOMPARE(header(*form, "SF"), dec("100"));
        QCOMPARE(header(*form, "QK"), dec("200"));
        // An empty refund is filled with the total when the box is entered
        // again, and with 0 while there are no lines.
        QVERIFY(m_rules->refundChanged(*form, QString()));
        m_rules->refundEntered(*form);
        QCOMPARE(header(*form, "SF"), dec("300"));
        // Repoints m_rules to the new form, so the calls below act on a return without lines.
        auto empty = salesReturn();
        QVERIFY(m_rules->newReturn(*empty));
        m_rules->refundEntered(*empty);
        QCOMPARE(header(*empty, "SF"), dec("0"));
        QCOMPARE(header(*empty, "QK"), dec("0"));
    }

    void costAndMarginNeedTheRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("with 10") << "QX-10," << false;
        QTest::newRow("without 10") << "QX-12," << true;
    }
    void costAndMarginNeedTheRight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, hidden);
        // Comes before the form is created, so that its columns are set up under the rights of
        // this row.
        login(qPrintable(rights));
        auto form = salesReturn();
        for (const char* column : {"JJ", "ML"}) {
            const int index = form->lines().fieldIndex(QString::fromLatin1(column));
            // The columns are present with and without the right, only their hidden flag differs.
            // The check also keeps a -1 from being used as an index below.
            QVERIFY(index >= 0);
            QCOMPARE(form->lines().columns().at(index).hidden, hidden);
        }
    }

    // Approving puts stock-tracked goods back and recomputes every line's
    // average cost; cancelling takes them out again.
    void approvalPutsStockBackAndRecomputesTheCost_data()
    {
        QTest::addColumn<bool>("tracked");
        QTest::addColumn<QString>("KCSL");
        QTest::addColumn<QString>("KCJE");
        QTest::addColumn<QString>("CBJJ");
        // Two pieces come back at the line's cost of 30: 4 + 2 = 6 and 100 + 60 = 160, and 160 / 6
        // = 26.666... becomes 26.67.
        QTest::newRow("stock-tracked") << true << "6"
                                       << "160"
                                       << "26.67";
        // Quantity and value stay, but the stale 30 is still replaced by 100 / 4 = 25.
        QTest::newRow("not stock-tracked") << false << "4"
                                           << "100"
                                           << "25";
    }
    void approvalPutsStockBackAndRecomputesTheCost()
    {
        QFETCH(bool, tracked);
        QFETCH(QString, KCSL);
        QFETCH(QString, KCJE);
        QFETCH(QString, CBJJ);
        // The stored average (30) is out of date with the stock (100 / 4).
        addProduct({"0101", "50", "30", "0", true, true, tracked, "4", "100"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        QVERIFY(form->editLine(0, QStringLiteral("SL"), QVariant::fromValue(dec("2"))));
        // The return was not saved before, so approve() has to store it as well; the flag read
        // back below depends on that.
        QVERIFY(m_rules->approve(*form, true));
        QCOMPARE(lastText(), text("审核通过成功！"));
        QCOMPARE(f->dialogs.last().title, text("提示："));
        QVERIFY(form->isApproved());
        QCOMPARE(storedFlag(*form), QStringLiteral("T"));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec(KCSL), dec(KCJE), dec(CBJJ)));

        QVERIFY(m_rules->approve(*form, false));
        QCOMPARE(lastText(), text("取消审核成功！"));
        QCOMPARE(storedFlag(*form), QStringLiteral("F"));
        // Only quantity and value are compared: recomputing from 100 / 4 cannot bring back the
        // outdated 30 that the product started with.
        QCOMPARE(std::get<0>(stockOf("0101")), dec("4"));
        QCOMPARE(std::get<1>(stockOf("0101")), dec("100"));
    }

    // 300 returned, 200 refunded: 100 still owed to the customer comes off
    // the member's arrears, with the spending and the points; cancelling
    // puts back exactly what the approval took.
    void approvalTakesTheReturnOffTheMemberAndCancelPutsItBack()
    {
        addProduct({"0101", "300", "100", "0", true, true, true, "1", "100"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        // A fixed date, because the approval is expected to carry it over into the member's ZJRQ.
        form->setHeader(QStringLiteral("RQ"), QDate(2024, 11, 3));
        m_rules->refundEntered(*form);
        QVERIFY(m_rules->refundChanged(*form, QStringLiteral("200")));
        QCOMPARE(header(*form, "QK"), dec("100"));
        QCOMPARE(header(*form, "JF"), dec("30"));
        const auto before = accountOf("M1");
        QCOMPARE(before, std::make_tuple(dec("2000"), dec("100"), dec("100"), dec("500")));

        QVERIFY(m_rules->approve(*form, true));
        // 2000 - 300 = 1700 uses the whole return, 100 - 30 = 70 its points, and 500 - 100 = 400
        // just the part that was not refunded.
        QCOMPARE(accountOf("M1"), std::make_tuple(dec("1700"), dec("70"), dec("70"), dec("400")));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT ZJRQ FROM BM_KH WHERE BM = 'M1'")).toDate(),
            QDate(2024, 11, 3));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("2"), dec("200"), dec("100")));
        // An approved return is not deleted.
        QVERIFY(!form->deleteDocument());
        QCOMPARE(lastText(), text("当前单据已“审核”不能删除！"));

        // The cancel saves what may still be changed (the memo) first.
        form->setHeader(QStringLiteral("BZ"), text("退回原因：尺寸不合"));
        QVERIFY(m_rules->approve(*form, false));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT BZ FROM XTD_ZB WHERE ID = ?"), {form->number()})
                     .toString(),
                 text("退回原因：尺寸不合"));
        QCOMPARE(accountOf("M1"), before);
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("1"), dec("100"), dec("100")));
    }

    void aRefundAboveTheTotalOwesNothing()
    {
        addProduct({"0101", "300"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        m_rules->refundEntered(*form);
        QVERIFY(m_rules->refundChanged(*form, QStringLiteral("450")));
        QCOMPARE(header(*form, "QK"), dec("0"));
        QVERIFY(m_rules->approve(*form, true));
        // Taking off 300 - 450 = -150 would raise the arrears to 650; with QK held at 0 they stay
        // at 500.
        QCOMPARE(std::get<3>(accountOf("M1")), dec("500"));
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT QK FROM XTD_ZB WHERE ID = ?"), {form->number()})),
                 dec("0"));
    }

    void cancelNeedsTheRight()
    {
        addProduct({"0101", "300", "100", "0", true, true, true, "1", "100"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        QVERIFY(m_rules->approve(*form, true));
        const auto approved = accountOf("M1");
        // Drops 12 while the form stays open, so the right has to be looked up when the cancel is
        // asked for and not when the form was built.
        login("QX-10,");
        QVERIFY(!m_rules->approve(*form, false));
        QCOMPARE(lastText(), text("您没有权限取消审核，请联系管理员！"));
        QVERIFY(form->isApproved());
        QCOMPARE(accountOf("M1"), approved);
        QCOMPARE(std::get<0>(stockOf("0101")), dec("2"));
    }

    // A write refused half way (the member's row) leaves stock, member and
    // flag as they were, in both directions.
    void approvalAndCancelAreAllOrNothing()
    {
        addProduct({"0101", "300", "100", "0", true, true, true, "1", "100"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        const auto account = accountOf("M1");
        // Only the member's table is blocked. Stock and flag could still be written, so finding
        // them unchanged shows that they share the fate of the member's row.
        refuseWrites("BM_KH");
        QVERIFY(!m_rules->approve(*form, true));
        QVERIFY2(lastText().startsWith(text("审核通过失败！")), qPrintable(lastText()));
        QCOMPARE(f->dialogs.last().title, text("提示："));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        // The database's own reason is part of the message, not just the general failure text.
        QVERIFY(lastText().contains(QStringLiteral("refused")));
        QVERIFY(!form->isApproved());
        QCOMPARE(storedFlag(*form), QStringLiteral("F"));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("1"), dec("100"), dec("100")));
        QCOMPARE(accountOf("M1"), account);

        allowWrites("BM_KH");
        // The same form succeeds once the trigger is gone, so the failed attempt left nothing
        // behind in it that blocks another.
        QVERIFY(m_rules->approve(*form, true));
        const auto approved = accountOf("M1");
        refuseWrites("BM_KH");
        QVERIFY(!m_rules->approve(*form, false));
        QVERIFY2(lastText().startsWith(text("取消审核失败！")), qPrintable(lastText()));
        QVERIFY(form->isApproved());
        QCOMPARE(storedFlag(*form), QStringLiteral("T"));
        QCOMPARE(stockOf("0101"), std::make_tuple(dec("2"), dec("200"), dec("100")));
        QCOMPARE(accountOf("M1"), approved);
    }

    // Cancelling a return whose goods were sold again meanwhile would take
    // the stock below 0: refused where the workstation forbids it.
    void cancelRefusesNegativeStockWhenForbidden_data()
    {
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("forbidden") << true;
        QTest::newRow("allowed") << false;
    }
    void cancelRefusesNegativeStockWhenForbidden()
    {
        QFETCH(bool, forbidden);
        f->context().settings.setFlag(keys::XsdForbidNegativeStock, forbidden);
        addProduct({"0101", "300", "100", "0", true, true, true, "0", "0"});
        addMember("M1");
        auto form = returnFor("M1", "0101");
        // Approval brings the stock to 1 piece worth 100. The update that follows empties it
        // again, as if that piece had been sold, and the cancel then has to go to 0 - 1 = -1.
        QVERIFY(m_rules->approve(*form, true));
        f->store().execute(QStringLiteral("UPDATE BM_SP SET KCSL = 0, KCJE = 0 WHERE BM = '0101'"));
        QCOMPARE(m_rules->approve(*form, false), !forbidden);
        if (forbidden) {
            // The reason given by the stock step is appended to the cancel's own failure text.
            QCOMPARE(lastText(), text("取消审核失败！当前行数量不足，操作后库存将为负！"));
            QCOMPARE(std::get<0>(stockOf("0101")), dec("0"));
            QCOMPARE(storedFlag(*form), QStringLiteral("T"));
        } else {
            QCOMPARE(std::get<0>(stockOf("0101")), dec("-1"));
        }
    }

    // [xsd] zdkd: a new return follows an approval and a cancel alike.
    void aNewReturnFollowsWhenSet_data()
    {
        QTest::addColumn<bool>("newAfter");
        QTest::newRow("set") << true;
        QTest::newRow("not set") << false;
    }
    void aNewReturnFollowsWhenSet()
    {
        QFETCH(bool, newAfter);
        f->context().settings.setFlag(keys::XsdNewAfterApproval, newAfter);
        addProduct({"0101", "30"});
        auto form = returnFor("999", "0101");
        const QString number = form->number();
        QVERIFY(m_rules->approve(*form, true));
        QCOMPARE(form->number() != number, newAfter);
        // A new return starts without lines; without the setting the approved one stays open with
        // its single line.
        QCOMPARE(form->lines().rowCount(), newAfter ? 0 : 1);
        // Goes back to the approved return, which the form has left when the setting is on, so the
        // cancel acts on the right document.
        form->setNumber(number);
        QVERIFY(form->isApproved());
        QVERIFY(m_rules->approve(*form, false));
        QCOMPARE(form->number() != number, newAfter);
    }

    // [xsd] skdy: the return is printed ("xtd") after an approval and a cancel alike.
    void printsAfterEitherDirectionWhenSet()
    {
        PreviewRecorder presenter;
        f->dm().setReportPresenter(&presenter);
        f->context().settings.setFlag(keys::XsdPrintAfterPayment, true);
        addProduct({"0101", "30"});
        auto form = returnFor("999", "0101");
        QVERIFY(m_rules->approve(*form, true));
        // The print message comes after the approval's own, which is why the last text differs
        // from that of the other approval tests.
        QCOMPARE(lastText(), text("打印成功"));
        QCOMPARE(presenter.previewed.size(), 1);
        QVERIFY(m_rules->approve(*form, false));
        QCOMPARE(lastText(), text("打印成功"));
        QCOMPARE(presenter.previewed.size(), 2);
        // Switched off on the open form: the next approval must already obey, and the count stays
        // at 2.
        f->context().settings.setFlag(keys::XsdPrintAfterPayment, false);
        QVERIFY(m_rules->approve(*form, true));
        QCOMPARE(lastText(), text("审核通过成功！"));
        QCOMPARE(presenter.previewed.size(), 2);
        // The presenter is a local of this test while the fixture lives until cleanup(), so the
        // pointer is taken back before it dangles.
        f->dm().setReportPresenter(nullptr);
    }

    void saveAndDeleteRefusals()
    {
        addProduct({"0101", "30"});
        auto form = salesReturn();
        QVERIFY(m_rules->newReturn(*form));
        // The return lacks both a customer and lines at this point. The message about the customer
        // shows that this check comes first; the one about products follows once the customer is
        // filled in.
        form->setCounterpart(QString(), QString());
        QVERIFY(!form->save());
        QCOMPARE(lastText(), text("请输入客户编码和姓名!"));
        form->setCounterpart(QStringLiteral("999"), text("散客"));
        QVERIFY(!form->save());
        QCOMPARE(lastText(), text("请先选择商品！"));
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        QVERIFY(form->save());
        // Noted before the delete, since afterwards the form has no document whose number could be
        // asked for.
        const QString number = form->number();
        QVERIFY(form->deleteDocument());
        QCOMPARE(lastText(), text("删除成功!"));
        QVERIFY(!form->hasDocument());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM XTD_ZB WHERE ID = ?"), {number})
                     .toInt(),
                 0);
    }
};

QINGHE_STORE_TEST(SalesReturnTest)
#include "tst_sales_return.moc"
