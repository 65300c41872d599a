// The employee list on both engines: the administrator never listed, rows
// written as they are left, the save and its failure, and passwords that
// only ever reach the store hashed.
#include "foundation/login.h"
#include "foundation/password_hash.h"
#include "masterdata/employee_list.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

// Works the employee list through its row model and compares it with what BM_YG holds. An edit
// changes only the model; the row reaches the table when another row becomes current, when a
// further row is inserted or when save is called, while a deletion goes through at once. Most
// cases therefore read the table before and after such a step. init stores two employees with
// hashed passwords and opens the list for each case, and the scripted dialogs supply the answers
// and record the messages.
class EmployeeListTest : public QObject
{
    Q_OBJECT
public:
    explicit EmployeeListTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // Built from the fixture, so it is declared after it and released before it.
    std::unique_ptr<EmployeeList> list;

    QString storedName(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT MC FROM BM_YG WHERE BM = ?"), {code})
            .toString();
    }
    // Counting tells a row that is absent from one whose name is empty, which storedName alone
    // would not show.
    int storedCount(const QString& code)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_YG WHERE BM = ?"), {code})
            .toInt();
    }
    // Reads the list's model in its displayed order, not the table.
    QStringList codes() const
    {
        QStringList all;
        for (int r = 0; r < list->rows().rowCount(); ++r)
            all << list->rows().value(r, QStringLiteral("BM")).toString();
        return all;
    }
    // Changes the model only. A QVERIFY that fails in here marks the test as failed but returns
    // just from this helper, so the calling test goes on.
    void edit(int row, const char* field, const QVariant& value)
    {
        RowTableModel& rows = list->rows();
        QVERIFY(rows.setData(rows.index(row, rows.fieldIndex(QString::fromLatin1(field))), value));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // Inserted in descending order on purpose: the list is expected to show 001 before 002,
        // which proves that it sorts by code.
        for (const char* code : {"002", "001"})
            f->store().execute(
                QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM) VALUES (?, ?, ?, ?)"),
                {QString::fromLatin1(code), QString(QStringLiteral("员工") + QLatin1String(code)),
                 QString(QStringLiteral("u") + QLatin1String(code)),
                 PasswordHash::hash(QStringLiteral("pw"))});
        list = std::make_unique<EmployeeList>(f->dm(), f->dialogs);
        QVERIFY(list->open());
    }
    void cleanup()
    {
        list.reset();
        f.reset();
    }

    void theAdministratorIsNeverListed()
    {
        QCOMPARE(codes(), (QStringList{"001", "002"}));
        // The administrator is still in the table, so the list leaves him out by choice and not
        // because the row is missing.
        QCOMPARE(storedCount(QStringLiteral("000")), 1);
        // The password column is there, hidden, and the hashes are not read.
        const int mm = list->rows().fieldIndex(QStringLiteral("MM"));
        QVERIFY(mm >= 0);
        QVERIFY(list->rows().column(mm).hidden);
        // init stored a hash for this employee, so a null here shows that the column is not filled
        // from the table.
        QVERIFY(list->rows().value(0, mm).isNull());
        // Titles as the window shows them, birthdays under one upper title.
        const int sr = list->rows().fieldIndex(QStringLiteral("SR"));
        QCOMPARE(list->rows().column(sr).title, QStringLiteral("公历生日"));
        QCOMPARE(list->rows().column(sr + 1).title, QStringLiteral("农历生日"));
        QCOMPARE(list->rows().column(sr + 1).group, QStringLiteral("生日（只能输入任意一个）"));
    }

    void aRowIsWrittenWhenItIsLeft()
    {
        RowTableModel& rows = list->rows();
        QVERIFY(rows.setCurrentRow(0));
        edit(0, "MC", QStringLiteral("张三"));
        // Still the old name: the edit waits in the model until the current row changes.
        QCOMPARE(storedName(QStringLiteral("001")), QStringLiteral("员工001"));
        QVERIFY(rows.setCurrentRow(1));
        QCOMPARE(storedName(QStringLiteral("001")), QStringLiteral("张三"));

        // A new row is written when the next one is inserted.
        const int added = list->insertRow();
        // Rows 0 and 1 are the two employees from init, so the new row is appended as 2.
        QCOMPARE(added, 2);
        edit(added, "BM", QStringLiteral("003"));
        edit(added, "MC", QStringLiteral("李四"));
        QCOMPARE(storedCount(QStringLiteral("003")), 0);
        // Inserting row 3 makes the list leave row 2, and that is what writes employee 003.
        QCOMPARE(list->insertRow(), 3);
        QCOMPARE(storedName(QStringLiteral("003")), QStringLiteral("李四"));
        QVERIFY(list->deleteCurrentRow()); // the blank row, never stored
        // 001, 002 and 003 remain; the blank row leaves no trace in the table.
        QCOMPARE(rows.rowCount(), 3);

        // A deletion is written at once, without asking.
        QVERIFY(rows.setCurrentRow(0));
        QVERIFY(list->deleteCurrentRow());
        QCOMPARE(storedCount(QStringLiteral("001")), 0);
        // Covers the whole test: moving, inserting and deleting all went without a message.
        QCOMPARE(f->dialogs.entries.size(), 0);
    }

    void saveWritesTheRowBeingEdited()
    {
        QVERIFY(list->rows().setCurrentRow(1));
        edit(1, "ZW", QStringLiteral("摄影部"));
        // The edited row is still the current one, so save has to write it without waiting for it
        // to be left.
        QVERIFY(list->save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT ZW FROM BM_YG WHERE BM = '002'")).toString(),
            QStringLiteral("摄影部"));
        QVERIFY(!list->rows().hasPendingChanges());
    }

    void aDuplicateCodeIsNotStored()
    {
        RowTableModel& rows = list->rows();
        const int added = list->insertRow();
        edit(added, "BM", QStringLiteral("001"));
        edit(added, "MC", QStringLiteral("重复"));
        // Code 001 is already taken by a stored employee, so the write fails and save reports
        // false.
        QVERIFY(!list->save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("编码存在重复无法保存，请删除重复后重试"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QCOMPARE(storedName(QStringLiteral("001")), QStringLiteral("员工001"));
        // The refused row is kept with its edits, so the user can correct it and need not type it
        // again.
        QVERIFY(rows.hasPendingChanges());
        // Leaving the row cannot write it either: it stays current.
        QVERIFY(!rows.setCurrentRow(0));
        QCOMPARE(rows.currentRow(), added);
        // Mended, it is written.
        edit(added, "BM", QStringLiteral("004"));
        // With the free code 004 the same move succeeds and writes the row, without a call to
        // save.
        QVERIFY(rows.setCurrentRow(0));
        QCOMPARE(storedName(QStringLiteral("004")), QStringLiteral("重复"));
    }

    void aPasswordSetHereIsStoredHashed()
    {
        // The row is made current first, so that the save below has this employee's change to
        // write.
        QVERIFY(list->rows().setCurrentRow(0));
        QVERIFY(list->setPassword(0, QStringLiteral("secret")));
        QVERIFY(list->save());
        const QString stored =
            f->store().scalar(QStringLiteral("SELECT MM FROM BM_YG WHERE BM = '001'")).toString();
        QVERIFY(stored != QLatin1String("secret"));
        QVERIFY(PasswordHash::isHashed(stored));
        // The hash is checked with verify and not against a fixed text, so the test does not
        // depend on its exact form.
        QVERIFY(PasswordHash::verify(QStringLiteral("secret"), stored));
        // The other employees keep their passwords.
        const QString other =
            f->store().scalar(QStringLiteral("SELECT MM FROM BM_YG WHERE BM = '002'")).toString();
        // The model holds no password for this employee, so a save that wrote every column back
        // would have erased it.
        QVERIFY(PasswordHash::verify(QStringLiteral("pw"), other));
        // An emptied password is an empty password.
        QVERIFY(list->setPassword(0, QString()));
        QVERIFY(list->save());
        QVERIFY(f->store()
                    .scalar(QStringLiteral("SELECT MM FROM BM_YG WHERE BM = '001'"))
                    .toString()
                    .isEmpty());
    }

    void aNewEmployeeLogsInWithAnEmptyPassword()
    {
        const int added = list->insertRow();
        edit(added, "BM", QStringLiteral("007"));
        edit(added, "MC", QStringLiteral("新员工"));
        edit(added, "DLMC", QStringLiteral("xin"));
        QVERIFY(list->save());
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT MM, QX1, QX2, QX3, QX4, QXQT FROM BM_YG WHERE BM = '007'"));
        QVERIFY(row);
        // Neither the password nor the QX columns were filled in, and toString gives an empty text
        // for NULL and "" alike, so either form passes.
        for (int c = 0; c < row->count(); ++c)
            QVERIFY(row->value(c).toString().isEmpty());

        // Drops the message left by save, so that the login starts with an empty record.
        f->dialogs.clear();
        Login login(f->dm(), f->dialogs);
        login.loginName = QStringLiteral("xin");
        login.password = QString();
        QCOMPARE(login.attempt(), Login::Outcome::Accepted);
        // The login name was xin, yet the session holds the employee's code, which shows that the
        // new row was the one matched.
        QCOMPARE(f->dm().login().employeeCode, QStringLiteral("007"));
    }

    void closingAsksWhileARowIsUnwritten()
    {
        QVERIFY(list->confirmClose()); // nothing pending: no question
        QCOMPARE(f->dialogs.entries.size(), 0);
        QVERIFY(list->rows().setCurrentRow(0));
        edit(0, "BZ", QStringLiteral("备注"));
        // Queued before confirmClose, which asks its question during the call and goes by the
        // answer.
        f->dialogs.answers = {UserDialogs::Answer::Yes};
        QVERIFY(list->confirmClose());
        // The question is the first entry, while the next check finds only the save message in
        // texts(), so questions are recorded in entries but not listed there.
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
        // Yes saves as "保存[&S]" does, with its message.
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT BZ FROM BM_YG WHERE BM = '001'")).toString(),
            QStringLiteral("备注"));
    }
};

QINGHE_STORE_TEST(EmployeeListTest)
#include "tst_employee_list.moc"
