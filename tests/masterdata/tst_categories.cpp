// The category window's logic on both engines: rows in code order, written
// as they are left, and the points rules handed to the products by exact code.
#include "foundation/row_table_model.h"
#include "masterdata/category_list.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

// The engine comes in through the constructor, so the same slots can run against different
// databases. Edits go through the list's row model, while results are mostly read straight from
// the store, which shows what was really written.
class ProductCategoryTest : public QObject
{
    Q_OBJECT
public:
    explicit ProductCategoryTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<CategoryList> list;

    // The reference belongs to the current list and is invalid once cleanup() has reset it.
    RowTableModel& rows() { return list->rows(); }
    QString rule(const QString& product)
    {
        return productValue(f->store(), product, QStringLiteral("JFGZ")).toString();
    }
    // Bypasses the row model, so an edit still pending there does not show up in the result.
    QString storedCategoryRule(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT JFGZ FROM BM_SPLB WHERE BM = ?"), {code})
            .toString();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        Store& s = f->store();
        // The categories are added out of order, so that sorted rows can only come from the list
        // itself.
        addProductCategory(s, QStringLiteral("02"), QStringLiteral("相框"), QStringLiteral("20"));
        addProductCategory(s, QStringLiteral("01"), QStringLiteral("摄影"), QStringLiteral("10"));
        addProductCategory(s, QStringLiteral("011"), QStringLiteral("精修"), QStringLiteral("5"));
        // The products cover the cases for passing on a rule: codes that match a category (P1, P2,
        // P6), the code 0 (P3), a code without a category (P4) and an empty code (P5). Except for
        // P6, which has none, they start with a rule unlike their category's, so an overwrite is
        // visible.
        addProduct(s, QStringLiteral("P1"), QStringLiteral("一"), QStringLiteral("01"),
                   {{"JFGZ", "1"}});
        addProduct(s, QStringLiteral("P2"), QStringLiteral("二"), QStringLiteral("011"),
                   {{"JFGZ", "1"}});
        addProduct(s, QStringLiteral("P3"), QStringLiteral("三"), QStringLiteral("0"),
                   {{"JFGZ", "3"}});
        addProduct(s, QStringLiteral("P4"), QStringLiteral("四"), QStringLiteral("99"),
                   {{"JFGZ", "9"}});
        addProduct(s, QStringLiteral("P5"), QStringLiteral("五"), QString(), {{"JFGZ", "4"}});
        addProduct(s, QStringLiteral("P6"), QStringLiteral("六"), QStringLiteral("02"));
        list = std::make_unique<CategoryList>(f->dm(), f->dialogs);
        list->open();
    }
    void cleanup()
    {
        // The list was built on the fixture's dm() and dialogs, so it has to go first.
        list.reset();
        f.reset();
    }

    void rowsComeInCodeOrder()
    {
        QStringList codes;
        for (int r = 0; r < rows().rowCount(); ++r)
            codes << rows().value(r, QStringLiteral("BM")).toString();
        // Codes sort as text, which puts "011" between "01" and "02"; sorted as numbers it would
        // come last.
        QCOMPARE(codes, (QStringList{"01", "011", "02"}));
        QCOMPARE(rows().column(rows().fieldIndex(QStringLiteral("JFGZ"))).title,
                 QStringLiteral("消费多少元积1分"));
    }

    void theRulesGoToTheProductsOfExactlyThatCode()
    {
        // A rule just typed, not yet written, counts.
        QVERIFY(rows().setCurrentRow(0));
        QVERIFY(rows().setData(rows().index(0, rows().fieldIndex(QStringLiteral("JFGZ"))),
                               QStringLiteral("12")));
        // Pending edits are written before the rules are handed out. Row 0 is category 01, so its
        // stored rule goes from 10 to 12 and P1 receives 12 instead of its old 1.
        QVERIFY(list->applyPointsRules());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("修改成功！")});
        QCOMPARE(storedCategoryRule(QStringLiteral("01")), QStringLiteral("12"));
        QCOMPARE(rule(QStringLiteral("P1")), QStringLiteral("12"));
        QCOMPARE(rule(QStringLiteral("P2")), QStringLiteral("5")); // 011, not the prefix 01
        QCOMPARE(rule(QStringLiteral("P3")), QStringLiteral("3")); // 0 names no category
        // No category has the code 99, so the product keeps its own rule; the same holds for the
        // empty code of P5.
        QCOMPARE(rule(QStringLiteral("P4")), QStringLiteral("9"));
        QCOMPARE(rule(QStringLiteral("P5")), QStringLiteral("4"));
        QCOMPARE(rule(QStringLiteral("P6")), QStringLiteral("20")); // had none
    }

    void aRowIsWrittenWhenLeft()
    {
        QVERIFY(rows().setCurrentRow(2));
        QVERIFY(rows().setData(rows().index(2, rows().fieldIndex(QStringLiteral("MC"))),
                               QStringLiteral("画框")));
        // Changing the current row is what writes the edited one; save() is not called.
        QVERIFY(rows().setCurrentRow(0));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_SPLB WHERE BM = '02'")).toString(),
            QStringLiteral("画框"));
        QVERIFY(!rows().hasPendingChanges());

        // Row 0 is current, so category 01 goes, leaving two of the three rows in the store.
        QVERIFY(list->deleteCurrentRow()); // at once, no question
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_SPLB")).toInt(), 2);
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void aDuplicateCodeIsNotWritten()
    {
        const int row = list->insertRow();
        QVERIFY(row >= 0);
        QVERIFY(rows().setData(rows().index(row, rows().fieldIndex(QStringLiteral("BM"))),
                               QStringLiteral("02")));
        QVERIFY(rows().setData(rows().index(row, rows().fieldIndex(QStringLiteral("MC"))),
                               QStringLiteral("重复")));
        // The code 02 already belongs to another row. The save is refused with a message, the new
        // row stays pending for correction, and the stored 02 keeps its name.
        QVERIFY(!list->save());
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")});
        QVERIFY(rows().hasPendingChanges());
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_SPLB WHERE BM = '02'")).toString(),
            QStringLiteral("相框"));

        // The row index is still valid after the refusal, so correcting the code in place is
        // enough for the next save to succeed.
        QVERIFY(rows().setData(rows().index(row, rows().fieldIndex(QStringLiteral("BM"))),
                               QStringLiteral("03")));
        QVERIFY(list->save());
        // The earlier refusal is still in the recorded texts, so only the last one is compared.
        QCOMPARE(f->dialogs.texts().last(), QStringLiteral("保存成功！"));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_SPLB WHERE BM = '03'")).toString(),
            QStringLiteral("重复"));
    }
};

QINGHE_STORE_TEST(ProductCategoryTest)
#include "tst_categories.moc"
