// The member top-up on both engines, through the logic its window drives:
// the credit of stored value and points and its cancel, each all or nothing
// and relative to the stored member row; the member search; the right "12".
#include "memberaccounts/member_topup.h"
#include "reports/engine/report_data.h"
#include "reports/report_presenter.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using testsupport::dec;

namespace {

// Tests MemberTopUp without a window, against the store and a recorder of dialogs. Each test
// starts from a fresh fixture with two employees and three members whose figures are zero, so
// figures() afterwards shows exactly what a test credited. topUp() prepares an unsaved document;
// the tests then save, approve, cancel, delete or print it, and compare the object's state, the
// last message and the stored rows. refuseWritesTo() makes the database reject updates, to show
// that a failed step leaves nothing half done. This presenter stands in for the print preview and
// counts its calls.
struct CountingPresenter : ReportPresenter
{
    bool preview(const PreparedReport&) override
    {
        ++previews;
        return printsFromPreview;
    }
    // What preview() reports back: true plays a user who prints from the preview.
    bool printsFromPreview = true;
    // Reports failure, so a print that succeeds must have gone through preview().
    bool printDirectly(const PreparedReport&) override { return false; }
    int previews = 0;
};

} // namespace

class MemberTopUpTest : public QObject
{
    Q_OBJECT
public:
    // The engine comes from outside, so the same tests can run on each database.
    explicit MemberTopUpTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Text of the latest dialog, or an empty string when none was shown, which lets a test compare
    // with an empty expected message.
    QString lastText() { return f->dialogs.entries.isEmpty() ? QString() : f->dialogs.last().text; }
    /// ZHYE ZJF DXJF SYJF of a member.
    QString figures(const QString& code = QStringLiteral("0001"))
    {
        // The member must exist, since the row is used below without a check.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT ZHYE, ZJF, DXJF, SYJF FROM BM_KH WHERE BM = ?"), {code});
        QStringList parts;
        // Decimal evens out how the engines return numbers, so one expected text such as 1200 50 0
        // 50 serves both.
        for (int i = 0; i < 4; ++i)
            parts << Decimal::fromVariant(row->value(i)).toString();
        return parts.join(u' ');
    }
    // Reads one column of a stored top-up as text. The number is bound, but the column is spliced
    // in as an identifier, so pass literals. Compare amounts through Decimal, as their text may
    // differ between engines.
    QString stored(const QString& number, const char* column)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT %1 FROM CZD_ZB WHERE ID = ?").arg(QLatin1String(column)),
                    {number})
            .toString();
    }
    // Makes each later UPDATE that touches a row of the table fail; inserts and deletes still
    // pass. Call it after the setup has done its own updates, and once per test, because the
    // trigger has a fixed name and stays until the fixture is gone.
    void refuseWritesTo(const char* table)
    {
        const QString name = QString::fromLatin1(table);
        if (m_engine == testsupport::Engine::Sqlite) {
            // SQLite takes the refusal in the trigger's own body: RAISE(ABORT) fails the
            // statement.
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(name));
        } else {
            // PostgreSQL needs a trigger function first, which the trigger then runs for each row.
            f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                .arg(name));
        }
    }
    /// A new top-up for member 0001 with the three figures typed.
    std::unique_ptr<MemberTopUp> topUp(const char* amount, const char* bonus, const char* points)
    {
        // The document is started before the member and figures are entered. Nothing is stored
        // yet: the tests save or approve it themselves. It works on the fixture's data, so it must
        // be gone before cleanup().
        auto t = std::make_unique<MemberTopUp>(f->dm(), f->dialogs);
        t->newDocument();
        t->memberEntered(QStringLiteral("0001"));
        t->setAmount(QString::fromLatin1(amount));
        t->setBonus(QString::fromLatin1(bonus));
        t->setBonusPoints(QString::fromLatin1(points));
        return t;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Employee 001 holds QX-12, the right to cancel an approval; 002 has no rights.
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES "
                                          "('001', '张经理', 'zhang', 'QX-12,'), "
                                          "('002', '王收银', 'wang', '')"));
        // FALSE is written out because PostgreSQL does not take 0 for a boolean column, while
        // SQLite accepts both. Two members share the surname 李, for the search that finds several.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_KH (BM, KH, MC, JP, DH, ZHYE, ZJF, DXJF, SYJF, TSJ) VALUES "
            "('0001', 'K100', '张三', 'ZS', '13912345678', 0, 0, 0, 0, FALSE), "
            "('0002', 'K200', '李四', 'LS', '13822221111', 0, 0, 0, 0, FALSE), "
            "('0003', 'K300', '李五', 'LW', '13833332222', 0, 0, 0, 0, FALSE)"));
        // Tests run as the employee with the right unless they log in again.
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    void cleanup() { f.reset(); }

    void approvalCreditsTheTotalAndThePointsAndCancelTakesThemOff()
    {
        auto t = topUp("1000", "200", "50");
        QCOMPARE(t->total(), dec("1200"));
        QVERIFY(t->setApproved(true));
        QCOMPARE(lastText(), QStringLiteral("审核成功！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QVERIFY(t->isApproved());
        // The 1200 goes to ZHYE; the 50 points go to both ZJF and SYJF, and DXJF stays 0.
        QCOMPARE(figures(), QStringLiteral("1200 50 0 50"));
        QCOMPARE(stored(t->number(), "SH"), QStringLiteral("T"));
        QCOMPARE(Decimal::fromVariant(stored(t->number(), "ZJE")), dec("1200"));
        // The maker, whom the end-of-shift cash-up counts the top-up to.
        QCOMPARE(stored(t->number(), "ZDR"), QStringLiteral("张经理"));

        QVERIFY(t->setApproved(false));
        QCOMPARE(lastText(), QStringLiteral("取消审核成功！"));
        QVERIFY(!t->isApproved());
        QCOMPARE(figures(), QStringLiteral("0 0 0 0"));
        QCOMPARE(stored(t->number(), "SH"), QStringLiteral("F"));
    }

    void bonusPointsCountWholePoints()
    {
        // 12.7 points are cut to 12, not rounded to 13, and the cancel has to take off the same
        // 12. The empty bonus adds nothing to the 100.
        auto t = topUp("100", "", "12.7");
        QVERIFY(t->setApproved(true));
        QCOMPARE(figures(), QStringLiteral("100 12 0 12"));
        QVERIFY(t->setApproved(false));
        QCOMPARE(figures(), QStringLiteral("0 0 0 0"));
    }

    void cancelAfterTheValueWasSpentLeavesANegativeBalance()
    {
        auto t = topUp("1000", "0", "0");
        QVERIFY(t->setApproved(true));
        // A photo order paid 800 from the stored value meanwhile.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHYE = ZHYE - 800 WHERE BM = '0001'"));
        // The cancel subtracts from the balance as stored now and does not put an earlier one
        // back: 1000 - 800 = 200, then 200 - 1000 = -800. It is not refused for going below zero.
        QVERIFY(t->setApproved(false));
        QCOMPARE(figures(), QStringLiteral("-800 0 0 0"));
    }

    void theTotalFollowsTheBoxesLeft_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("bonus");
        QTest::addColumn<QString>("total");
        QTest::newRow("both") << "1000"
                              << "200"
                              << "1200";
        QTest::newRow("amount only") << "500"
                                     << ""
                                     << "500";
        QTest::newRow("bonus only") << ""
                                    << "30"
                                    << "30";
        // The sum must be exactly 0.3, which binary floating point would miss.
        QTest::newRow("cents") << "0.1"
                               << "0.2"
                               << "0.3";
        // With both boxes empty there is no total at all, which is different from 0.
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void theTotalFollowsTheBoxesLeft()
    {
        QFETCH(QString, amount);
        QFETCH(QString, bonus);
        QFETCH(QString, total);
        MemberTopUp t(f->dm(), f->dialogs);
        t.newDocument();
        // Empty text is valid input too, so the setter returns true in each of these rows.
        QVERIFY(t.setAmount(amount));
        QVERIFY(t.setBonus(bonus));
        // The total is optional; a missing one is compared as an empty string.
        QCOMPARE(t.total() ? t.total()->toString() : QString(), total);
    }

    void anAmountThatIsNoNumberIsRefused()
    {
        MemberTopUp t(f->dm(), f->dialogs);
        t.newDocument();
        QVERIFY(t.setAmount(QStringLiteral("100")));
        QVERIFY(!t.setAmount(QStringLiteral("abc")));
        QCOMPARE(lastText(), QStringLiteral("“金额”只能输入数字！"));
        // The refused text leaves the earlier amount in place.
        QCOMPARE(t.amount(), dec("100"));
    }

    void memberSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The enum travels through the data table as int, so no metatype has to be declared for
        // it.
        const int found = int(MemberTopUp::MemberSearch::Found);
        // Part of the phone number is enough: this is the end of 13912345678.
        QTest::newRow("phone") << "12345678" << found << "0001"
                               << "";
        QTest::newRow("card") << "K200" << found << "0002"
                              << "";
        // Lower case finds the stored initials LW.
        QTest::newRow("initials") << "lw" << found << "0003"
                                  << "";
        // One member's name contains this character, so it is taken at once; the next row's 李 fits
        // two members and leaves the choice open, without a message.
        QTest::newRow("name") << "张" << found << "0001"
                              << "";
        QTest::newRow("several") << "李" << int(MemberTopUp::MemberSearch::Several) << ""
                                 << "";
        QTest::newRow("none") << "99999" << int(MemberTopUp::MemberSearch::Cleared) << ""
                              << "您所输入的编码不存在！";
        // The user's % is a character, not a wildcard.
        QTest::newRow("wildcard") << "%" << int(MemberTopUp::MemberSearch::Cleared) << ""
                                  << "您所输入的编码不存在！";
    }
    void memberSearch()
    {
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Gives the expected member figures of its own, so the checks below show that they were
        // read from that row. With an empty code no row matches and nothing changes.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHYE = 35.5, SYJF = 7 WHERE BM = ?"),
                           {code});
        MemberTopUp t(f->dm(), f->dialogs);
        t.newDocument();
        QCOMPARE(int(t.memberEntered(typed)), result);
        QCOMPARE(t.memberCode(), code);
        // A member found, or several, brings no dialog, so the expected message is empty there.
        QCOMPARE(lastText(), message);
        if (!code.isEmpty()) {
            QCOMPARE(t.memberName().isEmpty(), false);
            QCOMPARE(t.balance(), dec("35.5"));
            QCOMPARE(t.remainingPoints(), dec("7"));
        }
    }

    void cancelNeedsTheUnapproveRight()
    {
        auto t = topUp("1000", "200", "50");
        QVERIFY(t->setApproved(true));
        // The login changes while the approved document stays open, so the right has to be checked
        // at the moment of the cancel.
        f->loginAs(QStringLiteral("002"), QStringLiteral("王收银"), QString());
        // Drops the approval's message, so that the next text can come from the refusal alone.
        f->dialogs.clear();
        QVERIFY(!t->setApproved(false));
        QCOMPARE(lastText(), QStringLiteral("您没有权限取消审核，请联系管理员！"));
        QVERIFY(t->isApproved());
        QCOMPARE(stored(t->number(), "SH"), QStringLiteral("T"));
        // The refusal comes without touching the credit: balance and points are as approved.
        QCOMPARE(figures(), QStringLiteral("1200 50 0 50"));
    }

    void aRefusedWriteUndoesEverything_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("table");
        QTest::newRow("approve, member refused") << true << "BM_KH";
        QTest::newRow("cancel, member refused") << false << "BM_KH";
        // Refusing the document's own update shows that the member's figures and the approval mark
        // change together or not at all.
        QTest::newRow("cancel, document refused") << false << "CZD_ZB";
    }
    void aRefusedWriteUndoesEverything()
    {
        QFETCH(bool, approve);
        QFETCH(QString, table);
        auto t = topUp("1000", "200", "50");
        // An approval starts from a saved document, a cancel from an approved one. Both are stored
        // before the trigger exists, since it would refuse the setup as well.
        if (approve) {
            QVERIFY(t->save());
        } else {
            QVERIFY(t->setApproved(true));
        }
        const QString before = figures();
        refuseWritesTo(table.toLatin1().constData());
        // Passing approve itself covers both directions: true tries to approve, false to cancel.
        QVERIFY(!t->setApproved(approve));
        QCOMPARE(lastText(),
                 approve ? QStringLiteral("审核失败！") : QStringLiteral("取消审核失败！"));
        QCOMPARE(figures(), before);
        // Both the stored mark and the object's own state must be those from before the attempt.
        QCOMPARE(stored(t->number(), "SH"), approve ? QStringLiteral("F") : QStringLiteral("T"));
        QCOMPARE(t->isApproved(), !approve);
    }

    void aRefusedApprovalOfANewDocumentStoresNothing()
    {
        // Preparing a top-up updates no member, so the trigger can come first here.
        refuseWritesTo("BM_KH");
        auto t = topUp("1000", "200", "50");
        QVERIFY(!t->setApproved(true));
        // Inserting the document is not refused, only the member's update, so an empty table means
        // the insert was rolled back.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM CZD_ZB")).toInt(), 0);
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT DJSL FROM GG_XZ WHERE DJLX = 'CZD'")).toInt(),
            0);
        // The object must still count as new, so that a later attempt inserts it and does not look
        // for a stored row.
        QVERIFY(t->isNewDocument());
    }

    void aSecondWindowCannotApproveTheSameTopUpAgain()
    {
        auto t = topUp("1000", "0", "0");
        QVERIFY(t->save());
        MemberTopUp other(f->dm(), f->dialogs);
        // Loads the top-up while it is still unapproved, so this object's state is out of date
        // after the next line.
        other.setNumber(t->number());
        QVERIFY(t->setApproved(true));
        QVERIFY(!other.setApproved(true));
        QCOMPARE(lastText(), QStringLiteral("审核失败！"));
        // After the refusal the second object shows the state that is really stored.
        QVERIFY(other.isApproved());
        // Credited once: a second credit would give 2000.
        QCOMPARE(figures(), QStringLiteral("1000 0 0 0"));
    }

    // The same employee on two workstations draws one number for two new
    // top-ups: the second save takes the next free number and leaves the
    // first one's top-up as it was stored, saved or approved.
    void aNumberStoredMeanwhileIsNotWrittenOver_data()
    {
        QTest::addColumn<bool>("firstApproved");
        QTest::addColumn<bool>("secondApproves");
        QTest::newRow("saved, then saved") << false << false;
        QTest::newRow("approved, then saved") << true << false;
        QTest::newRow("saved, then approved") << false << true;
    }
    void aNumberStoredMeanwhileIsNotWrittenOver()
    {
        QFETCH(bool, firstApproved);
        QFETCH(bool, secondApproves);
        auto first = topUp("1000", "0", "0");
        auto second = std::make_unique<MemberTopUp>(f->dm(), f->dialogs);
        second->newDocument();
        // Starting a document reads the counter without moving it, so two unsaved documents get
        // the same number.
        QCOMPARE(second->number(), first->number());
        QCOMPARE(int(second->memberEntered(QStringLiteral("0002"))),
                 int(MemberTopUp::MemberSearch::Found));
        QVERIFY(second->setAmount(QStringLiteral("30")));
        const QString number = first->number();
        // Whichever way the first is stored, it now owns the number that the second still shows.
        QVERIFY(firstApproved ? first->setApproved(true) : first->save());

        QVERIFY(secondApproves ? second->setApproved(true) : second->save());
        // The second must change its number by itself, without failing or asking.
        QVERIFY(second->number() != number);
        QCOMPARE(stored(number, "KHBM"), QStringLiteral("0001"));
        QCOMPARE(Decimal::fromVariant(stored(number, "JE")), dec("1000"));
        QCOMPARE(stored(number, "SH"), firstApproved ? QStringLiteral("T") : QStringLiteral("F"));
        QCOMPARE(stored(second->number(), "KHBM"), QStringLiteral("0002"));
        QCOMPARE(Decimal::fromVariant(stored(second->number(), "JE")), dec("30"));
        // Only an approval credits, so a document that was merely saved leaves its member at zero.
        QCOMPARE(figures(QStringLiteral("0001")),
                 firstApproved ? QStringLiteral("1000 0 0 0") : QStringLiteral("0 0 0 0"));
        QCOMPARE(figures(QStringLiteral("0002")),
                 secondApproves ? QStringLiteral("30 0 0 0") : QStringLiteral("0 0 0 0"));
        // The counter moved past both.
        auto third = std::make_unique<MemberTopUp>(f->dm(), f->dialogs);
        third->newDocument();
        QVERIFY(third->number() != number && third->number() != second->number());
    }

    // The counter behind a stored top-up, as when the same employee on
    // another workstation stored it a moment after this one drew its number.
    void aNewTopUpNeverTakesAStoredNumber()
    {
        auto first = topUp("1000", "0", "0");
        QVERIFY(first->save());
        // Sets the counter back, so the next number it would give is the one already stored.
        f->store().execute(QStringLiteral("UPDATE GG_XZ SET DJSL = 0 WHERE DJLX = 'CZD'"));
        MemberTopUp second(f->dm(), f->dialogs);
        second.newDocument();
        QVERIFY(second.number() != first->number());
        QVERIFY(second.isNewDocument());
        // An empty member shows that a blank document was started and the stored one was not
        // loaded under its number.
        QCOMPARE(second.memberCode(), QString());
    }

    void anApprovedTopUpKeepsItsFiguresOnSave()
    {
        auto t = topUp("1000", "0", "10");
        QVERIFY(t->setApproved(true));
        // Typed over after the approval: the cancel must take off what was credited.
        QVERIFY(t->setAmount(QStringLiteral("5000")));
        t->setRemark(QStringLiteral("补记"));
        QVERIFY(t->save());
        // The save keeps the approved 1000 but does store the new remark.
        QCOMPARE(Decimal::fromVariant(stored(t->number(), "JE")), dec("1000"));
        QCOMPARE(stored(t->number(), "BZ"), QStringLiteral("补记"));
        QVERIFY(t->setApproved(false));
        // Had 5000 been stored, a cancel by the stored figure would leave -4000.
        QCOMPARE(figures(), QStringLiteral("0 0 0 0"));
    }

    void saveNeedsAMemberAndStoresEmptyFiguresAsZero()
    {
        MemberTopUp t(f->dm(), f->dialogs);
        t.newDocument();
        // The number is the date 20241118, the employee code 001 and a five-digit counter, here
        // 00001.
        QCOMPARE(t.number(), QStringLiteral("2024111800100001"));
        QCOMPARE(t.date(), QDate(2024, 11, 18));
        QVERIFY(!t.save());
        QCOMPARE(lastText(), QStringLiteral("请输入姓名!"));
        // Approval makes the same check for a member, so it is no way round the refused save.
        QVERIFY(!t.setApproved(true));
        QCOMPARE(lastText(), QStringLiteral("请输入姓名!"));
        t.memberEntered(QStringLiteral("0002"));
        QVERIFY(t.save());
        QVERIFY(!t.isNewDocument());
        // No figure was entered, and the stored total is 0, not null.
        QCOMPARE(Decimal::fromVariant(stored(t.number(), "ZJE")), dec("0"));
        QCOMPARE(stored(t.number(), "SH"), QStringLiteral("F"));
        // In the document table KH holds the member's name, whereas in BM_KH the same column holds
        // the card number.
        QCOMPARE(stored(t.number(), "KH"), QStringLiteral("李四"));

        // Loaded again by its number: the member, but not the figures of the moment.
        MemberTopUp loaded(f->dm(), f->dialogs);
        loaded.setNumber(t.number());
        QVERIFY(!loaded.isNewDocument());
        QCOMPARE(loaded.memberCode(), QStringLiteral("0002"));
        QCOMPARE(loaded.memberName(), QStringLiteral("李四"));
        // The balance is missing, not 0: a loaded document does not look up the member's present
        // figures.
        QCOMPARE(loaded.balance(), std::nullopt);
        QCOMPARE(loaded.amount(), dec("0"));

        t.newDocument();
        // The counter moved by one for the one save that succeeded; the two refused attempts used
        // up no number.
        QCOMPARE(t.number(), QStringLiteral("2024111800100002"));
    }

    void deleteIsRefusedWhileApproved()
    {
        auto t = topUp("100", "0", "0");
        QVERIFY(t->setApproved(true));
        QVERIFY(!t->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("当前单据已“审核”不能删除！"));
        QCOMPARE(stored(t->number(), "SH"), QStringLiteral("T"));
        // Once the approval is cancelled the same document can be deleted.
        QVERIFY(t->setApproved(false));
        // Kept aside because deleting empties the object's own number, and the last check needs
        // it.
        const QString number = t->number();
        QVERIFY(t->deleteDocument());
        QCOMPARE(lastText(), QStringLiteral("删除成功!"));
        QVERIFY(t->number().isEmpty());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM CZD_ZB WHERE ID = ?"), {number})
                     .toInt(),
                 0);
    }

    void printSavesAndHandsTheTemplateTheDocumentAndTheMember()
    {
        auto t = topUp("1000", "200", "50");
        // The template reads the member as it is now, not as it was chosen.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZHYE = 88 WHERE BM = '0001'"));
        CountingPresenter presenter;
        f->dm().setReportPresenter(&presenter);
        const bool printed = t->print();
        // Taken out before any check: a failing QVERIFY returns at once, and the data module would
        // be left with a pointer to a local that is gone.
        f->dm().setReportPresenter(nullptr);
        QVERIFY(printed);
        QCOMPARE(presenter.previews, 1);
        QCOMPARE(lastText(), QStringLiteral("打印成功"));
        // The document was never saved by the test, so this row shows that print() stored it.
        QCOMPARE(stored(t->number(), "KH"), QStringLiteral("张三"));
        // Asked for separately, since the presenter counts previews but does not keep what it was
        // given.
        const ReportData data = t->reportData();
        const ReportDataset* document = data.dataset(QStringLiteral("CZD_ZB"));
        QVERIFY(document);
        QCOMPARE(document->rowCount(), 1);
        QCOMPARE(Decimal::fromVariant(document->value(0, QStringLiteral("ZJE"))), dec("1200"));
        const ReportDataset* member = data.dataset(QStringLiteral("BM_KH"));
        QVERIFY(member);
        QCOMPARE(member->rowCount(), 1);
        // The member was chosen with a balance of 0; 88 is the value written afterwards.
        QCOMPARE(Decimal::fromVariant(member->value(0, QStringLiteral("ZHYE"))), dec("88"));
        QVERIFY(data.dataset(QStringLiteral("BM_GSXX")));
    }

    void closingAsksOnlyWithUnsavedWork()
    {
        auto t = topUp("100", "0", "0");
        // The user answers No to closing without saving, so canClose() has to return false.
        f->dialogs.answers = {UserDialogs::Answer::No};
        QVERIFY(!t->canClose());
        QCOMPARE(lastText(), QStringLiteral("当前还没有保存，是否关闭当前窗口？"));
        QVERIFY(t->save());
        // After the save there is nothing left to lose, and the window may close.
        QVERIFY(t->canClose());
    }
};

QINGHE_STORE_TEST(MemberTopUpTest)
#include "tst_member_topup.moc"
