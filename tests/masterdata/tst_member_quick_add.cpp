// The quick add dialog's logic on both engines: the code proposal over the
// store, the check of a typed code, the new member with the referrer's points
// in one transaction, and the failures that write nothing.
#include "masterdata/quick_add_member.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QSqlRecord>
#include <QTest>

// Runs the quick add logic against a real store and then reads back three things: the returned
// value, the BM_KH rows and the recorded dialogs. Qt Test calls init, one data row of a slot, then
// cleanup, so rows cannot leak from one case into the next. Inside a slot the members are inserted
// first with plain SQL, because QuickAddMember works out its proposal from what is stored. The
// fixture brings the walk-in customer along as a row of its own, so BM_KH is not empty even before
// the first insert.
class MemberQuickAddTest : public QObject
{
    Q_OBJECT
public:
    explicit MemberQuickAddTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Built in init and dropped in cleanup. The QuickAddMember objects are locals of the slots, so
    // they are gone before the store and dialogs they were given.
    std::unique_ptr<StudioFixture> f;

    // Puts the same figure into JSRJF, ZJF and SYJF with DXJF at 0, so a reward must raise three
    // columns equally. Without points the default QVariant binds NULL, not 0.
    void addMember(const QString& code, const QVariant& points = {})
    {
        f->store().execute(
            QStringLiteral(
                "INSERT INTO BM_KH (BM, MC, JSRJF, ZJF, DXJF, SYJF) VALUES (?, ?, ?, ?, 0, ?)"),
            {code, QString(QStringLiteral("会员") + code), points, points, points});
    }
    // The column name goes into the SQL text because a placeholder can only stand for a value;
    // pass literals only. Reading through Decimal keeps 12.5 comparable whatever number type the
    // driver returns.
    Decimal figure(const QString& code, const char* column)
    {
        return Decimal::fromVariant(f->store().scalar(
            QStringLiteral("SELECT %1 FROM BM_KH WHERE BM = ?").arg(QLatin1String(column)),
            {code}));
    }
    // Counts the walk-in customer as well, so compare it with an earlier count and not with the
    // number of inserted members.
    int memberCount()
    {
        return f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH")).toInt();
    }

private slots:
    // The fixture check must come before loginAs, which already dereferences the fixture.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
    }
    void cleanup() { f.reset(); }

    void theProposalComesFromTheStoredCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposal");
        // The proposal keeps the width of the stored code: 002 gives 003. The walk-in customer's
        // 999 is higher but does not count, or the answer would be 1000.
        QTest::newRow("001, 002 and the walk-in customer") << QStringList{"001", "002"} << "003";
        QTest::newRow("001 and 1200") << QStringList{"001", "1200"} << "1201";
        // With no ordinary member there is nothing to count on from, and the proposal is empty
        // instead of a first number.
        QTest::newRow("only the walk-in customer") << QStringList{} << "";
    }
    void theProposalComesFromTheStoredCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposal);
        for (const QString& code : codes)
            addMember(code);
        QuickAddMember logic(f->dm(), f->dialogs);
        QCOMPARE(logic.proposeCode(), proposal);
    }

    void aShowingStartsFromTheDefaults()
    {
        addMember(QStringLiteral("0007"));
        // The setting is written before the logic is built, and the points box must then start
        // with its text, 5.
        f->context().settings.setValue(keys::XsdReferrerPoints, QStringLiteral("5"));
        QuickAddMember logic(f->dm(), f->dialogs);
        const NewMemberEntry e = logic.start();
        QCOMPARE(e.code, QStringLiteral("0008"));
        QCOMPARE(e.multiplier, QStringLiteral("1"));
        QCOMPARE(e.priceTier, QStringLiteral("原价"));
        QCOMPARE(e.sex, QStringLiteral("男"));
        // A fixed day, so the joined date must come from the fixture's date and not from the real
        // calendar.
        QCOMPARE(e.joined, QDate(2024, 11, 18));
        QCOMPARE(e.points, QStringLiteral("5"));
        QVERIFY(e.name.isEmpty());
        QVERIFY(!e.birthday.isValid());

        NewMemberEntry typed = e;
        typed.name = QStringLiteral("张三");
        typed.points = QStringLiteral("9");
        typed.wedding = QDate(2020, 5, 1);
        // Clearing works on a copy and is not the same as starting: the code becomes empty here,
        // where start proposed 0008. Multiplier and joined date must not be blanked along with the
        // rest.
        const NewMemberEntry cleared = QuickAddMember::cleared(typed);
        QVERIFY(cleared.code.isEmpty() && cleared.name.isEmpty() && cleared.points.isEmpty());
        QVERIFY(!cleared.wedding.isValid());
        QCOMPARE(cleared.multiplier, QStringLiteral("1"));
        QCOMPARE(cleared.joined, e.joined);
    }

    void aTypedCodeThatExistsIsRefused()
    {
        addMember(QStringLiteral("0007"));
        QuickAddMember logic(f->dm(), f->dialogs);
        QVERIFY(logic.codeIsFree(QStringLiteral("0008")));
        // Checked between the two calls, so the single message found later belongs to the taken
        // code and a free code is accepted silently.
        QVERIFY(f->dialogs.entries.isEmpty());
        QVERIFY(!logic.codeIsFree(QStringLiteral("0007")));
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("当行会员卡号已存在，请换用别的卡号！")});
    }

    void confirmStoresTheMemberAndRewardsTheReferrer_data()
    {
        QTest::addColumn<QString>("referrer");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("referrerPoints");
        // The referrer begins with 10 points in every row of this table, so 10 + 5 = 15 here, and
        // 10 + 2.5 = 12.5 below shows that fractions are not rounded.
        QTest::newRow("5 points to the referrer") << "0001"
                                                  << "5"
                                                  << "15";
        QTest::newRow("fractions of points") << "0001"
                                             << "2.5"
                                             << "12.5";
        QTest::newRow("no referrer: nobody changes") << ""
                                                     << "5"
                                                     << "10";
        QTest::newRow("an empty points box means 0") << "0001"
                                                     << ""
                                                     << "10";
    }
    void confirmStoresTheMemberAndRewardsTheReferrer()
    {
        QFETCH(QString, referrer);
        QFETCH(QString, points);
        QFETCH(QString, referrerPoints);
        addMember(QStringLiteral("0001"), 10);
        QuickAddMember logic(f->dm(), f->dialogs);
        NewMemberEntry e = logic.start();
        // The fields below differ from what start filled in wherever it has a default, except the
        // code, so a default that slipped through to the store would show.
        e.code = QStringLiteral("0002");
        e.name = QStringLiteral("王小二");
        e.priceTier = QStringLiteral("售价二");
        e.multiplier = QStringLiteral("0.9");
        e.card = QStringLiteral("K0002");
        e.sex = QStringLiteral("女");
        e.age = QStringLiteral("28");
        e.mobile = QStringLiteral("13900000002");
        e.birthday = QDate(1996, 3, 4);
        // Decides which column gets the birthday: with the lunar flag the date lands in SRBAK and
        // SR stays NULL.
        e.lunarBirthday = true;
        e.wedding = QDate(2023, 10, 1);
        e.address = QStringLiteral("杭州市");
        e.remark = QStringLiteral("老客户介绍");
        e.joined = QDate(2024, 11, 17);
        e.referrerCode = referrer;
        e.referrerName = referrer.isEmpty() ? QString() : QStringLiteral("会员0001");
        e.points = points;
        e.autoUpgrade = true;
        // A successful confirm returns the stored code; the failure cases below return nullopt.
        QCOMPARE(logic.confirm(e), std::optional<QString>(QStringLiteral("0002")));
        QVERIFY(f->dialogs.entries.isEmpty());

        const auto row =
            f->store().firstRow(QStringLiteral("SELECT * FROM BM_KH WHERE BM = '0002'"));
        // Must pass before the lambda below is used, since that dereferences the row.
        QVERIFY(row);
        auto text = [&](const char* c) { return row->value(QLatin1String(c)).toString(); };
        QCOMPARE(text("MC"), QStringLiteral("王小二"));
        QCOMPARE(text("JG"), QStringLiteral("售价二"));
        QCOMPARE(Decimal::fromVariant(row->value(QStringLiteral("ZK"))), *Decimal::parse(u"0.9"));
        QCOMPARE(text("KH"), QStringLiteral("K0002"));
        QCOMPARE(text("XB"), QStringLiteral("女"));
        QCOMPARE(text("LJ"), QStringLiteral("28"));
        QCOMPARE(text("DH"), QStringLiteral("13900000002"));
        QVERIFY(row->value(QStringLiteral("SR")).isNull()); // the lunar box was chosen
        QCOMPARE(row->value(QStringLiteral("SRBAK")).toDate(), QDate(1996, 3, 4));
        QCOMPARE(row->value(QStringLiteral("HQ")).toDate(), QDate(2023, 10, 1));
        QCOMPARE(text("DZ"), QStringLiteral("杭州市"));
        QCOMPARE(text("BZ"), QStringLiteral("老客户介绍"));
        QCOMPARE(row->value(QStringLiteral("RQ")).toDate(), QDate(2024, 11, 17));
        // NULL and an empty text both read as an empty string here, so the row without a referrer
        // accepts either.
        QCOMPARE(text("JSRBM"), referrer);
        QVERIFY(row->value(QStringLiteral("TSJ")).toBool());
        QVERIFY(row->value(QStringLiteral("ZJF")).isNull()); // totals stay empty

        const Decimal expected = *Decimal::parse(referrerPoints);
        // The reward is added to three columns, while DXJF, checked after the loop, stays 0.
        for (const char* column : {"JSRJF", "ZJF", "SYJF"})
            QCOMPARE(figure(QStringLiteral("0001"), column), expected);
        QCOMPARE(figure(QStringLiteral("0001"), "DXJF"), Decimal());
    }

    void aFailingConfirmWritesNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("points");
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("the code exists by now") << "0001"
                                                << "1"
                                                << "5" << true;
        // A01 is stored, so a01 counts as the same code on both engines, whatever their own
        // comparison of letter case.
        QTest::newRow("the code differs only in letter case") << "a01"
                                                              << "1"
                                                              << "5" << true;
        QTest::newRow("a multiplier that is no number") << "0002"
                                                        << "0.9.1"
                                                        << "5" << true;
        QTest::newRow("points that are no number") << "0002"
                                                   << "1"
                                                   << "5x" << true;
        // The one case answered with a dialog that is not of the Error kind, hence false.
        QTest::newRow("no code") << ""
                                 << "1"
                                 << "5" << false;
    }
    void aFailingConfirmWritesNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, multiplier);
        QFETCH(QString, points);
        QFETCH(bool, errorBox);
        addMember(QStringLiteral("0001"), 10);
        // Stored for the letter case row; it has no points and plays no part as referrer.
        addMember(QStringLiteral("A01"));
        QuickAddMember logic(f->dm(), f->dialogs);
        NewMemberEntry e = logic.start();
        e.code = code;
        e.name = QStringLiteral("新会员");
        e.multiplier = multiplier;
        e.points = points;
        e.referrerCode = QStringLiteral("0001");
        // Taken after the inserts: 0001, A01 and the walk-in customer make 3, and a failed confirm
        // must leave 3.
        const int before = memberCount();
        QCOMPARE(logic.confirm(e), std::nullopt);
        QCOMPARE(memberCount(), before);
        // The referrer still has 10 and not 15, so the reward does not survive when the member is
        // refused.
        QCOMPARE(figure(QStringLiteral("0001"), "ZJF"), Decimal::fromInt(10));
        // One dialog for every failure, the missing code included; errorBox only tells its kind.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind == ScriptedUserDialogs::Kind::Error, errorBox);
    }
};

// Registers the class by the macro for tests whose constructor takes an engine. The moc include
// has to follow because the Q_OBJECT class is defined in this source file.
QINGHE_STORE_TEST(MemberQuickAddTest)
#include "tst_member_quick_add.moc"
