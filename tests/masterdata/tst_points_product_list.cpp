// The points-product list and its picker on both engines: rows written as
// they are left, deletions at once, the duplicate code, and the picker
// delivering to the points redemption by tag.
#include "masterdata/points_product_list.h"
#include "masterdata/points_product_picker.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

// Checks PointsProductList and PointsProductPicker against the table BM_JFSP, with no widgets
// involved. Before each test, init stores two products and opens the list; the tests edit its row
// model through edit and look up the stored value through stored, which shows when a change really
// reaches the table. The last test opens a picker of its own and follows a chosen row to the
// callback registered under the caller's tag.
class PointsProductListTest : public QObject
{
    Q_OBJECT
public:
    explicit PointsProductListTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<PointsProductList> list;

    // Finds the column by field name, so the display order can change freely. A failing QVERIFY
    // here only leaves this helper: the failure is recorded, but the calling test carries on.
    void edit(int row, const char* field, const QVariant& value)
    {
        RowTableModel& rows = list->rows();
        QVERIFY(rows.setData(rows.index(row, rows.fieldIndex(QString::fromLatin1(field))), value));
    }
    // The column name is put into the SQL text because a placeholder can't stand for an
    // identifier; the code is bound as usual. When no row matches, the result is null, which the
    // deletion check relies on.
    QVariant stored(const char* column, const QString& code)
    {
        return f->store().scalar(
            QStringLiteral("SELECT %1 FROM BM_JFSP WHERE BM = ?").arg(QLatin1String(column)),
            {code});
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // J02 is inserted first, yet the tests expect J01 in row 0 and J02 in row 1, so the list
        // has to come out ordered by code.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_JFSP (BM, MC, DW, KCSL, JF) VALUES "
                           "('J02', '保温杯', '个', 10, 300), ('J01', '相册', '本', 5, 500)"));
        list = std::make_unique<PointsProductList>(f->dm(), f->dialogs);
        QVERIFY(list->open());
    }
    void cleanup()
    {
        // The list was built on the fixture's data module and dialogs, so it has to go first.
        list.reset();
        f.reset();
    }

    void rowsAreWrittenAsTheyAreLeft()
    {
        RowTableModel& rows = list->rows();
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.value(0, QStringLiteral("BM")).toString(), QStringLiteral("J01"));
        QCOMPARE(rows.column(rows.fieldIndex(QStringLiteral("JF"))).title,
                 QStringLiteral("所需积分"));

        QVERIFY(rows.setCurrentRow(0));
        edit(0, "JF", QStringLiteral("450"));
        // The edit is still only in the model: the store says 500 until the current row moves to
        // 1, and 450 after that.
        QCOMPARE(Decimal::fromVariant(stored("JF", QStringLiteral("J01"))), Decimal::fromInt(500));
        QVERIFY(rows.setCurrentRow(1));
        QCOMPARE(Decimal::fromVariant(stored("JF", QStringLiteral("J01"))), Decimal::fromInt(450));

        const int added = list->insertRow();
        edit(added, "BM", QStringLiteral("J03"));
        edit(added, "MC", QStringLiteral("钥匙扣"));
        // The new row is still the current one here, so save must also write a row that hasn't
        // been left.
        QVERIFY(list->save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(stored("MC", QStringLiteral("J03")).toString(), QStringLiteral("钥匙扣"));

        QVERIFY(rows.setCurrentRow(1));
        QVERIFY(list->deleteCurrentRow());
        QVERIFY(stored("MC", QStringLiteral("J02")).isNull());
    }

    void aDuplicateCodeIsRefusedByTheSave()
    {
        const int added = list->insertRow();
        edit(added, "BM", QStringLiteral("J02"));
        edit(added, "MC", QStringLiteral("重复"));
        QVERIFY(!list->save());
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")});
        QCOMPARE(stored("MC", QStringLiteral("J02")).toString(), QStringLiteral("保温杯"));
        // The refused row remains pending, so its code can be corrected and saved again.
        QVERIFY(list->rows().hasPendingChanges());
    }

    void aNumberCellRefusesText()
    {
        RowTableModel& rows = list->rows();
        // The text isn't a number, so setData returns false, the cell keeps its 5 and the row
        // isn't marked as changed.
        QVERIFY(!rows.setData(rows.index(0, rows.fieldIndex(QStringLiteral("KCSL"))),
                              QStringLiteral("十")));
        QCOMPARE(rows.value(0, QStringLiteral("KCSL")).value<Decimal>(), Decimal::fromInt(5));
        QVERIFY(!rows.hasPendingChanges());
    }

    void thePickerDeliversTheChosenProduct()
    {
        PointsProductPicker picker(f->dm(), f->dialogs);
        QObject redemption;
        QVariantMap received;
        // The callback is tied to both the picker's name and the tag, so the tag set on the picker
        // below must be the same. The redemption object serves as the receiver and has to be alive
        // when the choice is made.
        f->dm().pickerCallers().connect(PointsProductPicker::pickerName(), QStringLiteral("TDXD"),
                                        &redemption,
                                        [&received](const QVariantMap& row) { received = row; });
        picker.setCallerTag(QStringLiteral("TDXD"));
        QVERIFY(picker.open());
        QCOMPARE(picker.rows().rowCount(), 2);
        QVERIFY(picker.choose(1));
        QCOMPARE(received.value(QStringLiteral("BM")).toString(), QStringLiteral("J02"));
        QCOMPARE(received.value(QStringLiteral("DW")).toString(), QStringLiteral("个"));
        QCOMPARE(received.value(QStringLiteral("JF")).value<Decimal>(), Decimal::fromInt(300));

        // Read each time it is shown.
        f->store().execute(QStringLiteral("DELETE FROM BM_JFSP WHERE BM = 'J01'"));
        QVERIFY(picker.open());
        QCOMPARE(picker.rows().rowCount(), 1);
        // With J01 deleted, J02 moves up from row 1 to row 0.
        QCOMPARE(picker.rows().value(0, QStringLiteral("BM")).toString(), QStringLiteral("J02"));
    }
};

QINGHE_STORE_TEST(PointsProductListTest)
#include "tst_points_product_list.moc"
