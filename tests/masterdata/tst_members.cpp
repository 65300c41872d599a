// The member window's logic on both engines: the list without the walk-in
// customer, the count box, the filter, the recent-members query, the code
// rules, the cached save in one transaction, the close question, pinyin
// initials, export and the way to the points adjustment.
#include "foundation/progress.h"
#include "masterdata/member_codes.h"
#include "masterdata/members.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

// Stands in for a progress window and only keeps what it is told, so a run can be checked without
// any widget.
struct RecordedProgress : Progress
{
    // -1 means that the limit was not set, which differs from the values the test expects.
    int minimum = -1, maximum = -1;
    // Kept in call order, so a skipped, repeated or late step shows.
    QList<int> positions;
    void setMinimum(int m) override { minimum = m; }
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { positions << p; }
};

using Answer = UserDialogs::Answer;

} // namespace

// Tests the Members logic without its window. A slot stores its rows by SQL, opens the list, acts
// through Members or its row model, and compares three views: the rows read, the rows the filter
// shows, and the table itself. Edits live in the row model until save, so model and table are
// expected to differ in between. Dialog answers are queued in the fixture before the call that
// asks, and messages are read from its record afterwards. Row numbers refer to the unfiltered
// model unless they come from the filter.
class MembersTest : public QObject
{
    Q_OBJECT
public:
    explicit MembersTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Holds on to the fixture's data and dialogs, so it is declared after the fixture and also
    // released before it in cleanup.
    std::unique_ptr<Members> m;

    // Columns and values grow in step, so the n-th placeholder meets its own value. With RQ as the
    // one extra field the statement reads INSERT INTO BM_KH (BM,MC,RQ) VALUES (?,?,?). Fields left
    // out get whatever the table defaults to.
    void addMember(const QString& code, const QString& name, const QVariantMap& more = {})
    {
        QStringList columns{QStringLiteral("BM"), QStringLiteral("MC")};
        QVariantList values{code, name};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it) {
            columns << it.key();
            values << it.value();
        }
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (%1) VALUES (%2)")
                               .arg(columns.join(u','),
                                    QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                           values);
    }
    // Also logs in as the new employee, so everything afterwards in the slot runs with these
    // rights and no longer as the administrator from init.
    void addEmployee(const QString& code, const QString& rights)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES (?, ?, ?, ?)"),
            {code, QString(QStringLiteral("员工") + code), QString(QStringLiteral("e") + code),
             rights});
        f->loginAs(code, QString(QStringLiteral("员工") + code));
    }
    // The filter numbers its rows from 0 for itself; each one is mapped back to the row model
    // before its code is read.
    QStringList shownCodes()
    {
        QStringList codes;
        for (int r = 0; r < m->shown().rowCount(); ++r)
            codes << m->rows().value(m->shown().sourceRowOf(r), QStringLiteral("BM")).toString();
        return codes;
    }
    // Reads the table and not the model, so pending edits do not appear. The walk-in customer is
    // included, and codes sort as text: 0101 comes before 999, and 999 before A07.
    QStringList storedMembers()
    {
        QStringList list;
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT BM, MC FROM BM_KH ORDER BY BM"));
        while (q.next())
            list << q.value(0).toString() + u'=' + q.value(1).toString();
        return list;
    }
    // Looks through the rows read so far, shown or filtered out. A code that is absent gives -1.
    int rowOf(const QString& code)
    {
        for (int r = 0; r < m->rows().rowCount(); ++r)
            if (m->rows().value(r, QStringLiteral("BM")).toString() == code)
                return r;
        return -1;
    }
    // A typed value, as the grid's editor hands it over.
    bool type(int row, const char* field, const QString& text)
    {
        return m->rows().setData(m->rows().index(row, m->rows().fieldIndex(QLatin1String(field))),
                                 text);
    }
    // Reads the list to its end, because opening alone may bring only a first part. Call it after
    // the members are stored; later inserts are not seen until the list is read again.
    void openMembers()
    {
        m = std::make_unique<Members>(f->dm(), f->dialogs);
        m->open();
        m->rows().fetchAll();
    }
    // The three differ in code, name, card and initials, and each phone column is filled in one
    // member only, so a filter text can be traced to a single column.
    void addThree()
    {
        addMember("0001", QStringLiteral("张三"),
                  {{"KH", "K100"}, {"JP", "ZS"}, {"DH", "13800000001"}, {"JB", "金卡"}});
        addMember("0002", QStringLiteral("李四"),
                  {{"KH", "K200"}, {"JP", "LS"}, {"QTDH", "0571-555"}, {"JB", "金卡"}});
        addMember("0003", QStringLiteral("王五"), {{"KH", "K300"}, {"JP", "WW"}, {"JB", "银卡"}});
    }

private slots:
    // Starts as the administrator. Slots about rights change the login themselves.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
    }
    void cleanup()
    {
        // Members goes first, while the store and dialogs it was given still exist.
        m.reset();
        f.reset();
    }

    void theListHidesTheWalkInCustomerButTheCountHasIt()
    {
        addThree();
        addMember("0004", QStringLiteral("赵六"), {{"JB", ""}});
        openMembers();
        QCOMPARE(shownCodes(), (QStringList{"0001", "0002", "0003", "0004"}));
        // 4 members and the walk-in customer.
        QCOMPARE(m->memberCountText(), QStringLiteral("5"));
        // The walk-in customer has no level; an empty level counts with it.
        QCOMPARE(m->levelCounts(),
                 (QStringList{QStringLiteral("有2个"), QStringLiteral("有2个金卡"),
                              QStringLiteral("有1个银卡")}));
    }

    // The counts come once the list is read, without anyone asking for the rest.
    void theCountsFollowALongListWithoutHoldingUpItsFirstScreen()
    {
        {
            // One transaction around 1200 inserts spares a commit for each row. It is committed
            // before the list is opened.
            Transaction tx(f->store());
            for (int i = 1; i <= 1200; ++i)
                addMember(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                          QStringLiteral("会员%1").arg(i),
                          {{"JB", i % 4 ? QStringLiteral("金卡") : QStringLiteral("银卡")}});
            tx.commit();
        }
        // Not opened by openMembers, because its fetchAll would finish the reading that this slot
        // wants to watch.
        m = std::make_unique<Members>(f->dm(), f->dialogs);
        // Attached before open, so that a signal sent early would be counted too.
        QSignalSpy counted(m.get(), &Members::countsChanged);
        m->open();
        QVERIFY(m->rows().isLoading());
        QVERIFY(m->rows().rowCount() < 1200);
        // Waiting runs the event loop, and the rest of the list is read there. Nothing in this
        // slot asks for more rows.
        QVERIFY(counted.wait(30000));
        QVERIFY(!m->rows().isLoading());
        QCOMPARE(m->rows().rowCount(), 1200);
        // 1200 plus the walk-in customer, who is also the single entry without a level.
        QCOMPARE(m->memberCountText(), QStringLiteral("1201"));
        QCOMPARE(m->levelCounts(),
                 (QStringList{QStringLiteral("有1个"), QStringLiteral("有900个金卡"),
                              QStringLiteral("有300个银卡")}));
        // The counts are announced once, at the end, and not for each part that is read.
        QCOMPARE(counted.count(), 1);
    }

    void theFilterLooksInSixColumnsOfTheRowsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("code") << "0002" << QStringList{"0002"};
        QTest::newRow("name") << "王" << QStringList{"0003"};
        // The card is stored as K300, so the comparison ignores letter case.
        QTest::newRow("card") << "k3" << QStringList{"0003"};
        QTest::newRow("other phone") << "0571" << QStringList{"0002"};
        QTest::newRow("initials in lower case") << "zs" << QStringList{"0001"};
        QTest::newRow("mobile") << "138000" << QStringList{"0001"};
        // Two members have this level, yet nothing is found: JB is not among the searched columns.
        QTest::newRow("a level is not searched") << "金卡" << QStringList{};
        QTest::newRow("empty shows all") << "" << QStringList{"0001", "0002", "0003"};
    }
    void theFilterLooksInSixColumnsOfTheRowsRead()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        addThree();
        openMembers();
        // Rows added behind the window's back are not found: the filter never reads again.
        addMember("0009", QStringLiteral("王九"), {{"JP", "WJ"}});
        m->setFilterText(text);
        QCOMPARE(shownCodes(), codes);
    }

    void theRecentQueryListsWhoJoinedInTheLastDays_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("codes");
        // Today is the first of the days: n days reach back to today minus n - 1, so 1 means today
        // only and 2 includes yesterday.
        QTest::newRow("0 days: nobody") << "0" << QStringList{};
        QTest::newRow("1 day: today, the walk-in customer too")
            << "1" << QStringList{"0001", "999"};
        QTest::newRow("2 days: since yesterday") << "2" << QStringList{"0001", "0002", "999"};
        // 31 days reach back exactly 30, to the joined date of 0003. The member dated next year
        // stays out, so the range also ends at today.
        QTest::newRow("31 days") << "31" << QStringList{"0001", "0002", "0003", "999"};
        // Without a usable number the normal list comes back, with the future date in it and the
        // walk-in customer hidden again.
        QTest::newRow("a text that is no number: everybody but the walk-in customer")
            << "abc" << QStringList{"0001", "0002", "0003", "0004"};
        QTest::newRow("empty: everybody") << "" << QStringList{"0001", "0002", "0003", "0004"};
    }
    void theRecentQueryListsWhoJoinedInTheLastDays()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, codes);
        const QDate today(2024, 11, 18);
        // Gives the walk-in customer a joined date, so that the recent query has a reason to list
        // it although the normal list hides it.
        f->store().execute(QStringLiteral("UPDATE BM_KH SET RQ = ? WHERE BM = '999'"), {today});
        addMember("0001", QStringLiteral("今天"), {{"RQ", today}});
        addMember("0002", QStringLiteral("昨天"), {{"RQ", today.addDays(-1)}});
        addMember("0003", QStringLiteral("上月"), {{"RQ", today.addDays(-30)}});
        addMember("0004", QStringLiteral("明年"), {{"RQ", today.addYears(1)}});
        openMembers();
        m->setFilterText(QString());
        QVERIFY(m->queryRecent(days));
        // The query may again bring only a first part, so the rest is read before comparing.
        m->rows().fetchAll();
        QCOMPARE(shownCodes(), codes);
        QCOMPARE(f->dialogs.entries.size(), 0);
    }

    void aDaysValueThatIsNoWholeNumberIsAnErrorAndTheListStays()
    {
        addThree();
        openMembers();
        // 1.5 is a number but not a whole one, which is an error; abc in the table above is no
        // number at all and passes as no limit.
        QVERIFY(!m->queryRecent(QStringLiteral("1.5")));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QCOMPARE(shownCodes(), (QStringList{"0001", "0002", "0003"}));
    }

    void aNewRowGetsTheCodeAfterTheLastOneShown_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("proposal");
        // Counting goes on from the last row and not into gaps: 0008 is free, but 0042 is
        // proposed.
        QTest::newRow("0041") << QStringList{"0007", "0041"} << ""
                              << "0042";
        QTest::newRow("0099") << QStringList{"0099"} << ""
                              << "0100";
        // The width of four digits is kept, so 9999 + 1 starts over at 0000 instead of growing to
        // 10000.
        QTest::newRow("9999 wraps") << QStringList{"9999"} << ""
                                    << "0000";
        // The last code has a letter, so there is nothing to count on; the search does not fall
        // back to 0001.
        QTest::newRow("A07: no proposal") << QStringList{"0001", "A07"} << ""
                                          << "";
        QTest::newRow("no member") << QStringList{} << ""
                                   << "";
        // The filter leaves only 0005 visible, so 0006 is proposed even though 0041 was read.
        QTest::newRow("the last row shown, not the last row read")
            << QStringList{"0005", "0041"} << "0005"
            << "0006";
    }
    void aNewRowGetsTheCodeAfterTheLastOneShown()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, filter);
        QFETCH(QString, proposal);
        for (const QString& code : codes)
            addMember(code, QString(QStringLiteral("会员") + code),
                      {{"JG", "售价二"}, {"ZK", 0.8}});
        openMembers();
        m->setFilterText(filter);
        const int row = m->appendMember();
        QCOMPARE(m->rows().value(row, QStringLiteral("BM")).toString(), proposal);
        QCOMPARE(m->rows().value(row, QStringLiteral("JG")).toString(), QStringLiteral("原价"));
        QCOMPARE(m->rows().value(row, QStringLiteral("ZK")).value<Decimal>(), Decimal::fromInt(1));
        // Appending also moves the cursor, so actions on the current row apply to the new member.
        QCOMPARE(m->rows().currentRow(), row);
        // The next new row counts on from this one.
        if (!proposal.isEmpty()) {
            // Holds under the filter too: after 0006 the second row gets 0007 while the box still
            // says 0005.
            const int next = m->appendMember();
            QCOMPARE(m->rows().value(next, QStringLiteral("BM")).toString(),
                     membercodes::nextCodeAfter(proposal));
        }
    }

    void aTypedCodeIsRefusedWhenItExistsOrIsEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("a new code") << "0100" << true << "";
        QTest::newRow("an existing code") << "0002" << false << "您输入的编码已存在，请更改编码!";
        // The walk-in customer is not in the list, so this code can only be found in the store.
        QTest::newRow("the walk-in customer's code")
            << "999" << false << "您输入的编码已存在，请更改编码!";
        // Two blanks count as empty.
        QTest::newRow("empty") << "  " << false << "编码不能为空！";
    }
    void aTypedCodeIsRefusedWhenItExistsOrIsEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        addMember("0001", QStringLiteral("张三"), {{"JG", "售价三"}, {"ZK", 0.85}});
        addMember("0002", QStringLiteral("李四"));
        openMembers();
        const int row = rowOf(QStringLiteral("0001"));
        // Here taken means that the typed code was accepted, not that it is in use.
        QCOMPARE(type(row, "BM", typed), taken);
        const RowTableModel& rows = m->rows();
        QCOMPARE(rows.value(row, QStringLiteral("BM")).toString(),
                 taken ? typed : QStringLiteral("0001"));
        // A member under a new code starts at the retail price without discount.
        QCOMPARE(rows.value(row, QStringLiteral("JG")).toString(),
                 taken ? QStringLiteral("原价") : QStringLiteral("售价三"));
        QCOMPARE(rows.value(row, QStringLiteral("ZK")).value<Decimal>(),
                 taken ? Decimal::fromInt(1) : *Decimal::parse(u"0.85"));
        QCOMPARE(m->hasPendingChanges(), taken);
        // The message comes once the grid's editor has closed.
        QCOMPARE(f->dialogs.entries.size(), 0);
        QTRY_COMPARE(f->dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void aSaveWithADuplicateWritesNothingAndKeepsTheChanges()
    {
        addThree();
        openMembers();
        const QStringList before = storedMembers();
        QVERIFY(type(rowOf(QStringLiteral("0001")), "MC", QStringLiteral("张三丰")));
        // deleteCurrent works on the cursor's row, so the cursor is placed first.
        m->rows().setCurrentRow(rowOf(QStringLiteral("0003")));
        QVERIFY(m->deleteCurrent());
        const int first = m->appendMember();
        QVERIFY(type(first, "BM", QStringLiteral("0100")));
        QVERIFY(type(first, "MC", QStringLiteral("新一")));
        const int second = m->appendMember();
        QVERIFY(type(second, "BM", QStringLiteral("0100"))); // not stored yet: the check lets it by
        QVERIFY(type(second, "MC", QStringLiteral("新二")));
        // Lets any message still waiting from the typing arrive, then throws it away, so what is
        // counted below belongs to the save alone.
        QCoreApplication::processEvents();
        f->dialogs.clear();

        QVERIFY(!m->save());
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("编码存在重复无法保存，请删除重复后重试"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        // The changed name and the deletion were valid, but they are not written either: the save
        // takes everything or nothing.
        QCOMPARE(storedMembers(), before);
        QVERIFY(m->hasPendingChanges());
        // 3 rows minus the deleted one plus 2 new ones, so the failed save has not thrown away any
        // pending row.
        QCOMPARE(m->rows().rowCount(), 4);

        // Fixing the duplicate writes everything at once.
        QVERIFY(type(second, "BM", QStringLiteral("0101")));
        QCoreApplication::processEvents();
        f->dialogs.clear();
        QVERIFY(m->save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        // Edit, deletion and both new rows arrive together, kept from the attempt that failed.
        QCOMPARE(storedMembers(), (QStringList{"0001=张三丰", "0002=李四", "0100=新一", "0101=新二",
                                               "999=普通客户"}));
        QVERIFY(!m->hasPendingChanges());
        // 4 members and the walk-in customer.
        QCOMPARE(m->memberCountText(), QStringLiteral("5"));
    }

    void aNewRowWithoutACodeIsNotSaved()
    {
        // Its code offers no number to count on from, which is how the appended row comes to have
        // an empty code.
        addMember("A07", QStringLiteral("张三"));
        openMembers();
        const int row = m->appendMember();
        QVERIFY(m->rows().value(row, QStringLiteral("BM")).toString().isEmpty());
        QVERIFY(!m->save());
        QCOMPARE(f->dialogs.entries.size(), 1);
        QVERIFY(f->dialogs.last().text.contains(QStringLiteral("编码为空")));
        QVERIFY(m->hasPendingChanges());
        QCOMPARE(storedMembers(), (QStringList{"999=普通客户", "A07=张三"}));
    }

    void theCloseQuestionDecidesAboutPendingChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("yes saves") << int(Answer::Yes) << false << true << "张三丰";
        QTest::newRow("no drops") << int(Answer::No) << false << true << "张三";
        QTest::newRow("cancel stays") << int(Answer::Cancel) << false << false << "张三";
        // Wanting to save is not enough: if the save fails, the window stays open and the edit is
        // not lost.
        QTest::newRow("yes with a failing save stays open")
            << int(Answer::Yes) << true << false << "张三";
    }
    void theCloseQuestionDecidesAboutPendingChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, duplicate);
        QFETCH(bool, closes);
        QFETCH(QString, storedName);
        addMember("0001", QStringLiteral("张三"));
        openMembers();
        QVERIFY(m->confirmClose()); // nothing pending: no question
        QCOMPARE(f->dialogs.entries.size(), 0);
        QVERIFY(type(0, "MC", QStringLiteral("张三丰")));
        if (duplicate) {
            // The same new code twice passes the check while typing, since neither is stored, and
            // makes the save fail later.
            QVERIFY(type(m->appendMember(), "BM", QStringLiteral("0002")));
            QVERIFY(type(m->appendMember(), "BM", QStringLiteral("0002")));
        }
        f->dialogs.answers = {Answer(answer)};
        QCOMPARE(m->confirmClose(), closes);
        // Looks at the first entry because a save adds its own message after the question.
        const auto& question = f->dialogs.entries.first();
        QCOMPARE(question.kind, ScriptedUserDialogs::Kind::Question);
        QCOMPARE(question.text, QStringLiteral("当前还没有保存，是否现在保存？"));
        QCOMPARE(question.title, QStringLiteral("提示"));
        // Read from the store: only the row that saves successfully may show the new name.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = '0001'")).toString(),
            storedName);
    }

    void initialsAreMadeForTheRowsShown()
    {
        // A wrong value to begin with, so untouched rows can be told from renewed ones.
        addMember("0001", QStringLiteral("张三"), {{"JP", "X"}});
        addMember("0002", QStringLiteral("李四"), {{"JP", "X"}});
        // Only the Chinese characters are turned into initials; the letter and the digit are
        // carried over, giving ZLA8.
        addMember("0003", QStringLiteral("张丽A8"), {{"JP", "X"}});
        openMembers();
        // Keeps 0001 and 0003, so the run covers 2 rows and the progress goes from 1 to 2, not to
        // 3.
        m->setFilterText(QStringLiteral("张"));
        RecordedProgress progress;
        f->dialogs.answers = {Answer::Yes};
        QVERIFY(m->makeInitials(progress));
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("您确定要重新生成简拼吗？"));
        // The question suggests No, so an absent-minded Enter does not overwrite the initials.
        QCOMPARE(f->dialogs.preferredAnswers.first(), std::optional<Answer>(Answer::No));
        QCOMPARE(progress.minimum, 1);
        QCOMPARE(progress.maximum, 2);
        QCOMPARE(progress.positions, (QList<int>{1, 2}));
        auto jp = [&](const char* code) {
            return m->rows().value(rowOf(QLatin1String(code)), QStringLiteral("JP")).toString();
        };
        QCOMPARE(jp("0001"), QStringLiteral("ZS"));
        QCOMPARE(jp("0002"), QStringLiteral("X")); // filtered out
        QCOMPARE(jp("0003"), QStringLiteral("ZLA8"));
        // Pending until saved.
        QVERIFY(m->hasPendingChanges());
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT JP FROM BM_KH WHERE BM = '0001'")).toString(),
            QStringLiteral("X"));

        // No changes nothing; with no row shown nothing is asked.
        m->rows().discardChanges();
        m->rows().fetchAll();
        f->dialogs.clear();
        f->dialogs.answers = {Answer::No};
        QVERIFY(!m->makeInitials(progress));
        QCOMPARE(jp("0001"), QStringLiteral("X"));
        m->setFilterText(QStringLiteral("没有"));
        f->dialogs.clear();
        // No answer is queued here, and none may be needed: the empty list is noticed before the
        // question.
        QVERIFY(!m->makeInitials(progress));
        QCOMPARE(f->dialogs.entries.size(), 0);
    }

    void exportNeedsItsRight()
    {
        addThree();
        // This employee does hold one right, but not the one for export, so having some right is
        // not enough.
        addEmployee(QStringLiteral("001"), QStringLiteral("QX-15,"));
        openMembers();
        QVERIFY(!m->exportRows());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("您没有导出权！")});

        // The Members object stays the same, so the right is looked up when exporting and not when
        // the list is opened.
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        const QString file = f->folder().filePath(QStringLiteral("会员.xlsx"));
        // Answers the request for a file name, which the export makes only after the right is
        // confirmed.
        f->dialogs.textAnswers = {file};
        QVERIFY(m->exportRows());
        QVERIFY(QFile::exists(file));
    }

    void pointsAdjustmentNeedsRight15()
    {
        addThree();
        // Holds the neighbours of 15 on both sides but not 15 itself, so a loose match on the text
        // would be caught.
        addEmployee(QStringLiteral("001"), QStringLiteral("QX-10,11,12,13,14,16,17,18,"));
        openMembers();
        m->rows().setCurrentRow(rowOf(QStringLiteral("0002")));
        QCOMPARE(m->pointsAdjustmentMember(), std::nullopt);
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("您没有权操作，请联系管理员！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));

        // Changed in the store without a new login: the next call must already see it, so the
        // rights are not kept from the login.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-15,' WHERE BM = '001'"));
        QCOMPARE(m->pointsAdjustmentMember(), std::optional<QString>(QStringLiteral("0002")));
    }

    void pendingChangesAreSettledBeforeThePointsAdjustment()
    {
        addThree();
        openMembers();
        const int row = m->appendMember();
        QVERIFY(type(row, "BM", QStringLiteral("0010")));
        // The new row is pending, so the close question comes first. Yes stores it, and only then
        // is its code handed out; an adjustment needs a member that exists in the table.
        f->dialogs.answers = {Answer::Yes};
        QCOMPARE(m->pointsAdjustmentMember(), std::optional<QString>(QStringLiteral("0010")));
        // The name was never typed and is empty, hence nothing behind the equals sign.
        QVERIFY(storedMembers().contains(QStringLiteral("0010=")));
        // Cancel keeps the edit and opens nothing.
        QVERIFY(type(0, "MC", QStringLiteral("改名")));
        f->dialogs.answers = {Answer::Cancel};
        // Cancel gives nullopt, the same result as a missing right, and the caller opens nothing
        // in either case.
        QCOMPARE(m->pointsAdjustmentMember(), std::nullopt);
        QVERIFY(m->hasPendingChanges());
    }

    void reloadingPutsTheCursorBackOnTheMember()
    {
        addThree();
        openMembers();
        // The cursor starts on another member, so finding it on 0003 is the work of reloadAt and
        // not of chance.
        m->rows().setCurrentRow(rowOf(QStringLiteral("0002")));
        f->store().execute(QStringLiteral("UPDATE BM_KH SET ZJF = 100, DXJF = 30, SYJF = 70 "
                                          "WHERE BM = '0003'"));
        // Reads the rows again, which brings in the figures changed behind the list: 100 - 30 =
        // 70.
        m->reloadAt(QStringLiteral("0003"));
        const int row = m->rows().currentRow();
        QCOMPARE(m->rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("0003"));
        QCOMPARE(m->rows().value(row, QStringLiteral("SYJF")).value<Decimal>(),
                 Decimal::fromInt(70));
    }

    void totalsAreReadOnly()
    {
        addThree();
        openMembers();
        for (const char* field : {"ZJF", "DXJF", "SYJF", "LJXF", "ZHYE", "ZHQK"})
            QVERIFY2(!type(0, field, QStringLiteral("5")), field);
        // JSRJF is also a points column but stays editable, so the lock applies to the listed
        // totals and not to points in general.
        QVERIFY(type(0, "JSRJF", QStringLiteral("5")));
        QVERIFY(!type(0, "ZK", QStringLiteral("abc"))); // a number column refuses text
    }
};

// Uses the macro for classes built with an engine, like the constructor above.
QINGHE_STORE_TEST(MembersTest)
#include "tst_members.moc"
