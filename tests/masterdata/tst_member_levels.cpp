// The level window's logic on both engines: levels in code order, a new
// level's multiplier, the cached save and its failure, the close question.
#include "masterdata/member_levels.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QSqlQuery>
#include <QTest>

// Exercises the level list without a window, on a fixture seeded with two levels. Edits go in
// through the row model as typed text and stay there until save(). The helper stored() then reads
// the table directly, so each test can set what the list holds against what the store holds.
// Messages and answers pass through the fixture's scripted dialogs, whose answers must be set
// before the call that asks.
class MemberLevelsTest : public QObject
{
    Q_OBJECT
public:
    explicit MemberLevelsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Gives each stored level as code=name@multiplier, such as 01=普通@1, sorted by code so that
    // lists can be compared whole. The multiplier goes through Decimal, so its text does not
    // depend on the type an engine's driver returns.
    QStringList stored()
    {
        QStringList list;
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT BM, MC, ZK FROM BM_KHJB ORDER BY BM"));
        while (q.next())
            list << QStringLiteral("%1=%2@%3")
                        .arg(q.value(0).toString(), q.value(1).toString(),
                             Decimal::fromVariant(q.value(2)).toString());
        return list;
    }
    // Returns what setData says, so the caller can check it with QVERIFY in the test itself.
    bool type(MemberLevels& levels, int row, const char* field, const QString& text)
    {
        RowTableModel& rows = levels.rows();
        return rows.setData(rows.index(row, rows.fieldIndex(QLatin1String(field))), text);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // 02 is inserted before 01, so a listing in insertion order would fail the order test.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES "
                           "('02', '金卡', 0.9, 1000, 0), ('01', '普通', 1, 0, 1000)"));
    }
    void cleanup() { f.reset(); }

    void levelsAreListedInCodeOrderWithTheirRangeTitles()
    {
        MemberLevels levels(f->dm(), f->dialogs);
        levels.open();
        RowTableModel& rows = levels.rows();
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.value(0, QStringLiteral("MC")).toString(), QStringLiteral("普通"));
        const int low = rows.fieldIndex(QStringLiteral("QJF"));
        const int high = rows.fieldIndex(QStringLiteral("ZJF"));
        QCOMPARE(rows.headerData(low, Qt::Horizontal).toString(), QStringLiteral("最低积分"));
        QCOMPARE(rows.headerData(high, Qt::Horizontal).toString(), QStringLiteral("最高积分"));
        // Both range columns must carry the same group title above their own titles.
        for (int c : {low, high})
            QCOMPARE(rows.headerData(c, Qt::Horizontal, RowTableModel::GroupTitleRole).toString(),
                     QStringLiteral("积分区间"));
    }

    void aLevelWhoseCodeIsSetGetsMultiplierOne()
    {
        MemberLevels levels(f->dm(), f->dialogs);
        levels.open();
        const int row = levels.appendLevel();
        QCOMPARE(row, 2);
        // The multiplier is typed before the code on purpose: setting the code must replace the
        // 0.5 with 1.
        QVERIFY(type(levels, row, "ZK", QStringLiteral("0.5")));
        QVERIFY(type(levels, row, "BM", QStringLiteral("03")));
        QVERIFY(type(levels, row, "MC", QStringLiteral("钻石卡")));
        QCOMPARE(levels.rows().value(row, QStringLiteral("ZK")).value<Decimal>(),
                 Decimal::fromInt(1));
        // Row 1 is 02 with multiplier 0.9. Its new code resets that to 1 as well, and the save
        // must turn the stored 02 into 05, not add a level.
        QVERIFY(type(levels, 1, "BM", QStringLiteral("05"))); // an existing level too
        QCOMPARE(levels.rows().value(1, QStringLiteral("ZK")).value<Decimal>(),
                 Decimal::fromInt(1));
        QVERIFY(levels.save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(stored(), (QStringList{"01=普通@1", "03=钻石卡@1", "05=金卡@1"}));
    }

    void aDuplicateCodeFailsTheWholeSave()
    {
        MemberLevels levels(f->dm(), f->dialogs);
        levels.open();
        QVERIFY(type(levels, 0, "MC", QStringLiteral("白银")));
        // deleteCurrent() works on the current row, so row 1, level 02, is chosen first. With the
        // renamed row 0 and the new row, the failing save holds a change, a deletion and an
        // insertion.
        levels.rows().setCurrentRow(1);
        QVERIFY(levels.deleteCurrent());
        const int row = levels.appendLevel();
        QVERIFY(type(levels, row, "BM", QStringLiteral("01"))); // the code of a stored level
        // Taken after the edits and just before the save, so the comparison below shows that the
        // failed save left nothing behind.
        const QStringList before = stored();
        QVERIFY(!levels.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("编码存在重复无法保存，请删除重复后重试"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QCOMPARE(stored(), before);
        QVERIFY(levels.hasPendingChanges());

        // Cancel refuses the close. No allows it and must not write the pending edits.
        f->dialogs.answers = {UserDialogs::Answer::Cancel};
        QVERIFY(!levels.confirmClose());
        f->dialogs.answers = {UserDialogs::Answer::No};
        QVERIFY(levels.confirmClose());
        QCOMPARE(stored(), before);
    }
};

QINGHE_STORE_TEST(MemberLevelsTest)
#include "tst_member_levels.moc"
