// The other income and expense documents on both engines, through the logic
// their windows drive.
#include "cash/income_expense_document.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using Kind = IncomeExpenseDocument::Kind;
// Checks the logic of the other income and expense documents without any window: numbering,
// saving, amounts, deleting and closing. The engine given to the constructor decides which store
// init() builds for each test, and employee 001 is logged in there. Messages are recorded in the
// fixture's dialogs, and replies are queued in the same place, so nothing blocks. Declaring Kind
// as a metatype lets bothKinds() pass it through data rows, so that the tests using it run once
// for income and once for expense.
Q_DECLARE_METATYPE(IncomeExpenseDocument::Kind)

class IncomeExpenseTest : public QObject
{
    Q_OBJECT
public:
    explicit IncomeExpenseTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    // Kept as a member because init() builds a new fixture on the same engine for each test.
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Gives an empty string when nothing was reported, so a comparison fails normally instead of
    // reading the last entry of an empty list.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }
    // Counts the whole table of the document's kind. A table name cannot be bound as a parameter,
    // so it is put into the text, unlike the type code in counter().
    int rows(const IncomeExpenseDocument& d)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d.parameters().table))
            .toInt();
    }
    int counter(const IncomeExpenseDocument& d)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE DJLX = ?"),
                    {d.parameters().typeCode})
            .toInt();
    }
    // Not a slot, so Qt Test does not take it for a test; the _data functions call it.
    void bothKinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("income") << Kind::Income;
        QTest::newRow("expense") << Kind::Expense;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        // The session uses the same code, name and rights as the row inserted above, so the user
        // is also known to the store.
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    void cleanup() { f.reset(); }

    void withoutAnItemNothingIsStored_data() { bothKinds(); }
    void withoutAnItemNothingIsStored()
    {
        QFETCH(Kind, kind);
        IncomeExpenseDocument d(f->dm(), f->dialogs, kind);
        d.newDocument();
        QVERIFY(d.isNewDocument());
        QCOMPARE(d.date(), QDate(2024, 11, 18));
        QVERIFY(d.setAmount(QStringLiteral("30")));
        // An amount alone is not enough: without an item save() refuses, reports the reason and
        // stores no row.
        QVERIFY(!d.save());
        QCOMPARE(lastText(), QStringLiteral("请输入项目名称!"));
        QCOMPARE(rows(d), 0);
    }

    void savedTwiceRecordsTheNumberOnce_data() { bothKinds(); }
    void savedTwiceRecordsTheNumberOnce()
    {
        QFETCH(Kind, kind);
        IncomeExpenseDocument d(f->dm(), f->dialogs, kind);
        d.newDocument();
        const QString number = d.number();
        // The number reads as the date 20241118, then 001, the code logged in by init(), then the
        // running number 00001.
        QCOMPARE(number, QStringLiteral("2024111800100001"));
        d.setItem(QStringLiteral("房租"));
        QVERIFY(d.setAmount(QStringLiteral("1200")));
        QVERIFY(d.save());
        QCOMPARE(lastText(), QStringLiteral("保存成功！"));
        QCOMPARE(counter(d), 1);
        // Stored again by someone else, it keeps its maker: the end-of-shift
        // cash-up counts it to whoever first stored it.
        f->loginAs(QStringLiteral("002"), QStringLiteral("李会计"), QStringLiteral("QX-12,"));
        d.setRemark(QStringLiteral("十一月"));
        QVERIFY(d.save());
        // Saving the same document again updates its row: the counter and the row count both stay
        // at 1.
        QCOMPARE(counter(d), 1);
        QCOMPARE(rows(d), 1);
        QCOMPARE(
            f->store()
                .scalar(QStringLiteral("SELECT ZDR FROM %1 WHERE ID = ?").arg(d.parameters().table),
                        {number})
                .toString(),
            QStringLiteral("张经理"));
        // Back to employee 001 before the next number is drawn, so that it continues the same
        // series with 00002.
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
        // The next New draws the next number.
        d.newDocument();
        QCOMPARE(d.number(), QStringLiteral("2024111800100002"));
        // The stored one loads as it was saved.
        d.setNumber(number);
        // Setting a number that is stored loads that document, so it no longer counts as new.
        QVERIFY(!d.isNewDocument());
        QCOMPARE(d.item(), QStringLiteral("房租"));
        QCOMPARE(*d.amount(), Decimal::fromInt(1200));
        QCOMPARE(d.remark(), QStringLiteral("十一月"));
    }

    void aNegativeAmountIsStoredAndShownRed_data() { bothKinds(); }
    void aNegativeAmountIsStoredAndShownRed()
    {
        QFETCH(Kind, kind);
        IncomeExpenseDocument d(f->dm(), f->dialogs, kind);
        d.newDocument();
        d.setItem(QStringLiteral("冲账"));
        QVERIFY(d.setAmount(QStringLiteral("-50")));
        QVERIFY(d.amountIsNegative());
        QVERIFY(d.save());
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT JE FROM %1").arg(d.parameters().table))),
                 Decimal::fromInt(-50));
        // A second object loads the document by its number, so the negative flag has to come from
        // the stored amount and not from what was typed.
        IncomeExpenseDocument again(f->dm(), f->dialogs, kind);
        again.setNumber(d.number());
        QVERIFY(again.amountIsNegative());
        QVERIFY(again.setAmount(QStringLiteral("50")));
        QVERIFY(!again.amountIsNegative());
    }

    void anAmountThatIsNoNumberIsRefused()
    {
        IncomeExpenseDocument d(f->dm(), f->dialogs, Kind::Expense);
        d.newDocument();
        QVERIFY(d.setAmount(QStringLiteral("12.5")));
        QVERIFY(!d.setAmount(QStringLiteral("12元")));
        QCOMPARE(lastText(), QStringLiteral("“金额”只能输入数字！"));
        // The refused text leaves the last accepted amount, 12.5, in place.
        QCOMPARE(*d.amount(), *Decimal::parse(u"12.5"));
    }

    void deleting_data() { bothKinds(); }
    void deleting()
    {
        QFETCH(Kind, kind);
        IncomeExpenseDocument d(f->dm(), f->dialogs, kind);
        // An empty number box: the message, and nothing changes.
        QVERIFY(d.deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("删除成功!"));
        d.newDocument();
        d.setItem(QStringLiteral("水电"));
        // An item without an amount is enough to save.
        QVERIFY(d.save());
        IncomeExpenseDocument other(f->dm(), f->dialogs, kind);
        // This document has no number, so deleting it must leave the row of the other one alone;
        // the count stays at 1.
        QVERIFY(other.deleteDocument());
        QCOMPARE(rows(d), 1);
        QVERIFY(d.deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("删除成功!"));
        QCOMPARE(rows(d), 0);
        // Deleting empties the document as well, so closing afterwards raises no question.
        QVERIFY(d.number().isEmpty());
        QVERIFY(d.canClose());
    }

    void closing()
    {
        IncomeExpenseDocument d(f->dm(), f->dialogs, Kind::Income);
        QVERIFY(d.canClose());
        d.newDocument();
        QVERIFY(d.canClose()); // nothing entered yet
        d.setItem(QStringLiteral("押金"));
        // The replies are used in order: No makes the first canClose() return false, Yes makes the
        // second return true.
        f->dialogs.answers << UserDialogs::Answer::No << UserDialogs::Answer::Yes;
        QVERIFY(!d.canClose());
        QCOMPARE(lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
        QVERIFY(d.canClose());
        // Answering Yes only permits the close; the entries are still there and can be saved.
        // After that canClose() agrees with no reply left in the queue.
        QVERIFY(d.save());
        QVERIFY(d.canClose());
    }
};

QINGHE_STORE_TEST(IncomeExpenseTest)
#include "tst_income_expense.moc"
