// The income and expense items and the item picker on both engines: a new
// item is an expense, changes wait for the save, and the picker lists the
// kind its caller asks for.
#include "masterdata/income_expense_item_list.h"
#include "masterdata/income_expense_item_picker.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using Kind = IncomeExpenseItemPicker::Kind;
// Lets a QVariant hold a Kind, which the "kind" column of the test table and QFETCH rely on. It
// has to stand outside any class or namespace.
Q_DECLARE_METATYPE(IncomeExpenseItemPicker::Kind)

class IncomeExpenseItemsTest : public QObject
{
    Q_OBJECT
public:
    explicit IncomeExpenseItemsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    // Handed to the fixture in init, so the same tests run unchanged on each engine.
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Writes a cell through setData with the column looked up by field name. A failed QVERIFY in
    // here marks the test as failed but returns only from this helper, so the calling test runs
    // on.
    void edit(RowTableModel& rows, int row, const char* field, const QVariant& value)
    {
        QVERIFY(rows.setData(rows.index(row, rows.fieldIndex(QString::fromLatin1(field))), value));
    }
    // Counts the rows with this code in the table itself, not in the list, which shows whether an
    // edit has been written yet.
    int stored(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_XM WHERE BM = ?"), {code})
            .toInt();
    }

private slots:
    // Seeds four items: 01 and 04 are expenses, 02 is income, and 03 is stored without SZ. The
    // picker's expected codes and the filter counts depend on these rows.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // The flags are bound as values, not written into the SQL, so each engine's driver gives
        // them the form its column needs.
        f->store().execute(QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)"),
                           {QStringLiteral("01"), QStringLiteral("房租"), true});
        f->store().execute(QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)"),
                           {QStringLiteral("02"), QStringLiteral("场地出租"), false});
        f->store().execute(QStringLiteral("INSERT INTO BM_XM (BM, MC) VALUES (?, ?)"),
                           {QStringLiteral("03"), QStringLiteral("废品回收")});
        f->store().execute(QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES (?, ?, ?)"),
                           {QStringLiteral("04"), QStringLiteral("水电费"), true});
    }
    void cleanup() { f.reset(); }

    void aNewItemIsAnExpenseAndWaitsForTheSave()
    {
        IncomeExpenseItemList list(f->dm(), f->dialogs);
        QVERIFY(list.open());
        RowTableModel& rows = list.rows();
        QCOMPARE(rows.rowCount(), 4);
        QCOMPARE(rows.column(rows.fieldIndex(QStringLiteral("SZ"))).title, QStringLiteral("支出"));
        // The row number returned is used for the edits that follow. The expense tick must be
        // there before anything is typed.
        const int added = list.insertRow();
        QCOMPARE(rows.value(added, QStringLiteral("SZ")), QVariant(true));
        edit(rows, added, "BM", QStringLiteral("05"));
        edit(rows, added, "MC", QStringLiteral("广告费"));
        edit(rows, 0, "MC", QStringLiteral("店面房租"));
        // Both the new row and the changed name are only in the list so far. After save() the
        // store must show both, an insert and an update.
        QCOMPARE(stored(QStringLiteral("05")), 0);
        QVERIFY(list.save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT SZ FROM BM_XM WHERE BM = '05'")).toBool(),
                 true);
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_XM WHERE BM = '01'")).toString(),
            QStringLiteral("店面房租"));
    }

    void aDuplicateStopsTheSaveAtItsRow()
    {
        IncomeExpenseItemList list(f->dm(), f->dialogs);
        QVERIFY(list.open());
        // The duplicate is added before the valid row 09 on purpose. The save stops at the
        // duplicate, so 09 must not be stored, and both rows stay pending.
        const int duplicate = list.insertRow();
        edit(list.rows(), duplicate, "BM", QStringLiteral("01"));
        const int later = list.insertRow();
        edit(list.rows(), later, "BM", QStringLiteral("09"));
        QVERIFY(!list.save());
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("编码存在重复无法保存，请删除重复后重试")});
        QCOMPARE(stored(QStringLiteral("09")), 0);
        QVERIFY(list.rows().hasPendingChanges());
    }

    void theFilterLooksAtCodeAndName()
    {
        IncomeExpenseItemList list(f->dm(), f->dialogs);
        QVERIFY(list.open());
        // Matches two names, 房租 (01) and 场地出租 (02). The next text replaces this one, and "04" is
        // found in one code.
        list.setFilterText(QStringLiteral("租"));
        QCOMPARE(list.shown().rowCount(), 2);
        list.setFilterText(QStringLiteral("04"));
        QCOMPARE(list.shown().rowCount(), 1);
    }

    void thePickerListsTheKindAsked_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("codes");
        // An item whose box was never ticked is an income item.
        QTest::newRow("income") << Kind::Income << "TSRD" << QStringList{"02", "03"};
        // The codes are in the order the picker must list them, and the test uses the last one for
        // its filter and choice.
        QTest::newRow("expense") << Kind::Expense << "TZCD" << QStringList{"01", "04"};
    }
    void thePickerListsTheKindAsked()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, tag);
        QFETCH(QStringList, codes);
        IncomeExpenseItemPicker picker(f->dm(), f->dialogs);
        QCOMPARE(picker.rows().column(1).title, QStringLiteral("项目名称"));
        QObject document;
        QString item;
        // The callback is registered under the tag with document as its context object. It writes
        // to item, so both must live until the choice is made.
        f->dm().pickerCallers().connect(tag, &document, [&item](const QVariantMap& row) {
            item = row.value(QStringLiteral("MC")).toString();
        });
        // Kind and tag are set before open(), whose listing must hold the asked kind only.
        picker.setKind(kind);
        picker.setCallerTag(tag);
        QVERIFY(picker.open());
        QStringList listed;
        for (int r = 0; r < picker.rows().rowCount(); ++r)
            listed << picker.rows().value(r, QStringLiteral("BM")).toString();
        QCOMPARE(listed, codes);
        picker.setFilterText(codes.last());
        QCOMPARE(picker.shown().rowCount(), 1);
        // choose() takes a row of the full list, not of the filtered one, so the shown row has to
        // be mapped back. For income the filter "03" leaves one shown row, 0, which is row 1 of 02
        // and 03.
        QVERIFY(picker.choose(picker.shown().sourceRowOf(0)));
        QCOMPARE(item, picker.rows().value(1, QStringLiteral("MC")).toString());
    }
};

QINGHE_STORE_TEST(IncomeExpenseItemsTest)
#include "tst_income_expense_items.moc"
