// The stock step of a sale's approval on both engines: stock-tracked products
// move, every line's product takes its cent-rounded average cost, negative
// stock refused where the workstation forbids it, and a refusal undoing
// every move of the step.
#include "photoorders/sale_posting.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include "documents/document_form.h"
#include "foundation/store.h"

#include <QTest>
#include <tuple>

using testsupport::dec;

namespace {

// "code:tracked:KCSL:KCJE:CBJJ" products and "code:SL:JJ" lines.
QList<QStringList> parts(const QString& text)
{
    // Blanks between items may repeat, but empty fields inside an item are kept, so positions
    // hold: "A:2:30 B:1:5" gives {A,2,30} and {B,1,5}.
    QList<QStringList> result;
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts))
        result << item.split(u':');
    return result;
}

// The parse result is dereferenced directly, so every number in the data tables has to be a valid
// decimal.
Decimal decOf(const QString& text)
{
    return *Decimal::parse(text);
}

} // namespace

class SalePostingTest : public QObject
{
    Q_OBJECT
public:
    explicit SalePostingTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Built anew in init() for each data row, so no row sees stock moved by an earlier one.
    std::unique_ptr<StudioFixture> f;

    // Fields are read by position, so a product needs all five. The code doubles as the name, and
    // a flag other than "T" stores the product as untracked.
    void addProducts(const QString& products)
    {
        for (const QStringList& p : parts(products))
            f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, SLHS, KCSL, KCJE, CBJJ) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {p[0], p[0], p[1] == QLatin1String("T"), dbValue(decOf(p[2])),
                                dbValue(decOf(p[3])), dbValue(decOf(p[4]))});
    }
    // Renders the whole product table in code order, in the form of the "after" column. One
    // comparison then covers the products that should move and those that should stay as they
    // were.
    QString stockText()
    {
        QStringList rows;
        QSqlQuery q =
            f->store().exec(QStringLiteral("SELECT BM, KCSL, KCJE, CBJJ FROM BM_SP ORDER BY BM"));
        while (q.next())
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(q.value(0).toString(), Decimal::fromVariant(q.value(1)).toString(),
                             Decimal::fromVariant(q.value(2)).toString(),
                             Decimal::fromVariant(q.value(3)).toString());
        return rows.join(u' ');
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void postsStock_data()
    {
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("in");
        QTest::addColumn<bool>("noNegative");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("after");
        // 5 - 2 = 3 pieces and 150 - 2 × 30 = 90 in value, so the cost becomes 90 / 3 = 30. The
        // next row runs the same figures backwards.
        QTest::newRow("out 2 at 30 from 5/150")
            << "A:T:5:150:0"
            << "A:2:30" << false << false << false << "A:3:90:30";
        QTest::newRow("in 2 at 30 onto 3/90") << "A:T:3:90:0"
                                              << "A:2:30" << true << false << false << "A:5:150:30";
        // The value left is 20 - 2 × 3.33 = 13.34, and 13.34 / 3 = 4.4466... is stored as 4.45.
        QTest::newRow("cost cent-rounded")
            << "A:T:5:20:0"
            << "A:2:3.33" << false << false << false << "A:3:13.34:4.45";
        // The 2 sold pieces leave 3 and 10 alone, yet the cost goes from 0 to 10 / 3 = 3.33.
        QTest::newRow("untracked keeps stock, takes cost")
            << "A:F:3:10:0"
            << "A:2:30" << false << false << false << "A:3:10:3.33";
        QTest::newRow("to -1 allowed keeps cost")
            << "A:T:1:30:30"
            << "A:2:30" << false << false << false << "A:-1:-30:30";
        // With no pieces left there is nothing to divide by, so the former 30 stays. Reaching
        // exactly 0 is no refusal even with noNegative set.
        QTest::newRow("to 0 keeps cost") << "A:T:2:60:30"
                                         << "A:2:30" << false << true << false << "A:0:0:30";
        QTest::newRow("to -1 refused") << "A:T:1:30:30"
                                       << "A:2:30" << false << true << true << "A:1:30:30";
        // B itself would not move, but its stock of -1 is enough to refuse the step, and A must
        // still read 5:150 afterwards.
        QTest::newRow("untracked already negative refused")
            << "A:T:5:150:30 B:F:-1:0:7"
            << "A:2:30 B:1:5" << false << true << true << "A:5:150:30 B:-1:0:7";
        QTest::newRow("untracked already negative allowed")
            << "B:F:-1:0:7"
            << "B:1:5" << false << false << false << "B:-1:0:7";
        // From the last line to the first: the returned line comes back
        // before the first one takes it out.
        QTest::newRow("last line first")
            << "A:T:1:30:30"
            << "A:2:30 A:-2:30" << false << true << false << "A:1:30:30";
        QTest::newRow("unknown product skipped")
            << "A:T:5:150:0"
            << "X:1:1 A:2:30" << false << true << false << "A:3:90:30";
    }
    void postsStock()
    {
        QFETCH(QString, products);
        QFETCH(QString, lines);
        QFETCH(bool, in);
        QFETCH(bool, noNegative);
        QFETCH(bool, refused);
        QFETCH(QString, after);
        addProducts(products);
        QList<sale_posting::SaleLine> sale;
        for (const QStringList& l : parts(lines))
            sale.append({l[0], decOf(l[1]), decOf(l[2])});
        bool failed = false;
        try {
            // The transaction lives inside the try block: an exception skips commit() and destroys
            // tx before the handler runs, so stockText() below reads what remains once the
            // transaction has ended.
            Transaction tx(f->store());
            sale_posting::postStock(f->store(), sale,
                                    in ? sale_posting::Direction::In : sale_posting::Direction::Out,
                                    noNegative);
            tx.commit();
        } catch (const ApprovalStepFailed& e) {
            failed = true;
            QCOMPARE(e.message(), QStringLiteral("当前行数量不足，操作后库存将为负！"));
        }
        // Compared for every row: a refused row expects its starting stock, a posted one the moved
        // stock.
        QCOMPARE(failed, refused);
        QCOMPARE(stockText(), after);
    }
};

QINGHE_STORE_TEST(SalePostingTest)
#include "tst_sale_posting.moc"
