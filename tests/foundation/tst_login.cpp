// The login rules on both engines, driven through the login logic.
#include "foundation/login.h"
#include "foundation/password_hash.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

// Plays login sessions against a StudioFixture that init builds afresh for each test row, on the
// engine given to the constructor. A test usually calls prepare to fill the boxes from the
// settings, then attempt to check name and password, and looks at the outcome, the recorded
// dialogs, the state in f->dm() and the settings. Several Login objects on the same f->dm() stand
// for successive login windows of one run.
class LoginTest : public QObject
{
    Q_OBJECT
public:
    explicit LoginTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Tests call this before prepare, so it opens the connection itself when none is open.
    // storedPassword goes into MM exactly as given, which lets a test store a hash or a clear
    // value.
    void addEmployee(const QString& code, const QString& login, const QString& storedPassword)
    {
        if (!f->dm().isConnected())
            f->dm().openConnection();
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QXQT) VALUES (?, ?, ?, ?, ?)"),
            {code, QString(QStringLiteral("员工") + code), login, storedPassword,
             QStringLiteral("QX-12,")});
    }
    // Overwrites whatever prepare put in both boxes. Tests that want the prefilled values call
    // login.attempt() directly.
    Login::Outcome attempt(Login& login, const QString& name, const QString& password)
    {
        login.loginName = name;
        login.password = password;
        return login.attempt();
    }
    const Settings& settings() { return f->context().settings; }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine, false);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    // Each Login is a local of its test and was given f->dm() and f->dialogs, so it is already
    // gone when the fixture is destroyed here.
    void cleanup() { f.reset(); }

    void firstStartFillsTheBoxes()
    {
        Login login(f->dm(), f->dialogs);
        login.prepare();
        QVERIFY(f->dialogs.entries.isEmpty());
        QCOMPARE(login.loginName, QStringLiteral("sa"));
        QCOMPARE(login.password, QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(login.rememberPassword);
        QVERIFY(login.openBirthdayReminder);
        QVERIFY(login.isFirstRun());
        QVERIFY(f->dm().isConnected());
    }

    void successFixesTheLoginStateAndWritesTheSettings()
    {
        // Has to be set before the login, because the accepted attempt is expected to carry it
        // into state.shortNumbers.
        settings().setValue(keys::XsdShortNumbers, QStringLiteral("T"));
        Login login(f->dm(), f->dialogs);
        login.prepare();
        login.openBirthdayReminder = false;
        // Logs in with the name and password prepare filled in, so the defaults of a first start
        // must really work.
        QCOMPARE(login.attempt(), Login::Outcome::Accepted);
        QVERIFY(f->dialogs.entries.isEmpty());
        const LoginState& state = f->dm().login();
        QCOMPARE(state.employeeCode, QStringLiteral("000"));
        QCOMPARE(state.employeeName, QStringLiteral("系统管理员"));
        QCOMPARE(state.otherPermissions, QStringLiteral("QX-10,11,12,13,14,15,16,17,18,"));
        QVERIFY(state.shortNumbers);

        QCOMPARE(settings().value(keys::DlUser), QStringLiteral("sa"));
        QCOMPARE(settings().value(keys::DlRememberPassword), QStringLiteral("T"));
        QCOMPARE(settings().value(keys::DlBirthdayReminder), QStringLiteral("F"));
        QCOMPARE(settings().number(keys::DlLoginCount), 1);
        // The remembered password is never in the clear.
        const QString stored = settings().value(keys::DlPassword);
        QVERIFY(!stored.contains(QString::fromLatin1(StudioFixture::adminPassword)));
        // unprotect gives an optional; comparing with a filled one makes a value that cannot be
        // read back fail here too.
        QCOMPARE(f->context().secrets.unprotect(stored),
                 std::optional<QString>(QString::fromLatin1(StudioFixture::adminPassword)));

        // A second window must take its values from what the first one saved: the password is
        // readable again, and the reminder stays off although a first start turns it on.
        Login next(f->dm(), f->dialogs);
        next.prepare();
        QCOMPARE(next.password, QString::fromLatin1(StudioFixture::adminPassword));
        QVERIFY(!next.isFirstRun());
        QVERIFY(!next.openBirthdayReminder);
    }

    // Without remembering, the password key must be absent, not just blank, while the login name
    // is still kept for the next window.
    void notRememberedMeansAnEmptyBoxNextTime()
    {
        addEmployee(QStringLiteral("001"), QStringLiteral("zhang"),
                    PasswordHash::hash(QStringLiteral("pw1")));
        Login login(f->dm(), f->dialogs);
        login.prepare();
        login.rememberPassword = false;
        QCOMPARE(attempt(login, QStringLiteral("zhang"), QStringLiteral("pw1")),
                 Login::Outcome::Accepted);
        QVERIFY(!settings().contains(keys::DlPassword));
        QCOMPARE(settings().value(keys::DlRememberPassword), QStringLiteral("F"));

        Login next(f->dm(), f->dialogs);
        next.prepare();
        QCOMPARE(next.loginName, QStringLiteral("zhang"));
        // The admin password offered on a first start must not come back merely because no
        // password is saved.
        QCOMPARE(next.password, QString());
        QVERIFY(!next.rememberPassword);
    }

    // The setting is present but cannot be turned back into a password. The box must then stay
    // empty without a dialog, and must not fall back to the first-start admin password.
    void anUnreadableRememberedPasswordLeavesTheBoxEmpty()
    {
        settings().setValue(keys::DlPassword, QStringLiteral("SB1:garbage"));
        Login login(f->dm(), f->dialogs);
        login.prepare();
        QCOMPARE(login.password, QString());
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << ""
                                    << "请先填写“登录名称”!";
        QTest::newRow("unknown name") << "nobody"
                                      << "\"nobody\"不存在,请重新填写!";
        // The whole text must match no employee and come back unchanged in the message. Were it
        // spliced into the SQL, the OR 1=1 part would match rows.
        QTest::newRow("injection is just a name") << "' OR 1=1 --"
                                                  << "\"' OR 1=1 --\"不存在,请重新填写!";
    }
    // Four rounds are one more than the three wrong passwords that end a run, so counting a
    // refused name by mistake would show up as an outcome other than Stay.
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        Login login(f->dm(), f->dialogs);
        login.prepare();
        // However often: a wrong name is not a wrong password.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(attempt(login, name, QStringLiteral("x")), Login::Outcome::Stay);
            QCOMPARE(f->dialogs.last().text, message);
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        }
        QCOMPARE(f->dm().wrongPasswords(), 0);
        QVERIFY(!f->dm().login().loggedIn);
        QVERIFY(!settings().contains(keys::DlUser));
    }

    // Traced: "sa" with a bad password makes 1, "nobody" adds nothing, "zhang" makes 2, and
    // "zhang" in the second window makes 3, which is Rejected. Neither a change of name nor a new
    // Login with its own prepare may reset the count.
    void threeWrongPasswordsEndTheRunWhateverTheNames()
    {
        addEmployee(QStringLiteral("001"), QStringLiteral("zhang"),
                    PasswordHash::hash(QStringLiteral("pw1")));
        {
            Login login(f->dm(), f->dialogs);
            login.prepare();
            QCOMPARE(attempt(login, QStringLiteral("sa"), QStringLiteral("bad")),
                     Login::Outcome::Stay);
            QCOMPARE(f->dialogs.last().text, QStringLiteral("“登录密码”有误,请重新填写!"));
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
            QCOMPARE(attempt(login, QStringLiteral("nobody"), QStringLiteral("bad")),
                     Login::Outcome::Stay);
            QCOMPARE(attempt(login, QStringLiteral("zhang"), QStringLiteral("bad")),
                     Login::Outcome::Stay);
        }
        // The count belongs to the run, not to one login window.
        Login again(f->dm(), f->dialogs);
        again.prepare();
        QCOMPARE(attempt(again, QStringLiteral("zhang"), QStringLiteral("also bad")),
                 Login::Outcome::Rejected);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("错误次数过多，系统将自动退出！"));
        QVERIFY(!f->dm().login().loggedIn);
    }

    void storedPasswordForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty matches empty") << ""
                                             << "" << true;
        QTest::newRow("empty refuses text") << ""
                                            << "x" << false;
        QTest::newRow("legacy clear value") << "abc123"
                                            << "abc123" << true;
        // Clear values are compared case-sensitively, so "ABC123" does not open an account stored
        // as "abc123".
        QTest::newRow("legacy clear value, wrong") << "abc123"
                                                   << "ABC123" << false;
        QTest::newRow("hashed") << PasswordHash::hash(QStringLiteral("秘密")) << "秘密" << true;
    }
    void storedPasswordForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        addEmployee(QStringLiteral("002"), QStringLiteral("li"), stored);
        Login login(f->dm(), f->dialogs);
        login.prepare();
        QCOMPARE(attempt(login, QStringLiteral("li"), typed) == Login::Outcome::Accepted, accepted);
        // Reads MM back after the attempt, since a login may rewrite the stored password as well
        // as check it.
        const QString now =
            f->store().scalar(QStringLiteral("SELECT MM FROM BM_YG WHERE BM = '002'")).toString();
        if (accepted) {
            // Whatever form it had, it is hashed from now on and still matches.
            QVERIFY(PasswordHash::isHashed(now));
            // Checking against the typed text proves that the rewrite hashed the right password; a
            // wrong one would lock the employee out at the next login.
            QVERIFY(PasswordHash::verify(typed, now));
            QVERIFY(now.size() <= 50);
        } else {
            // A refused attempt must not touch the row: after typing "ABC123" the store still
            // holds "abc123".
            QCOMPARE(now, stored);
        }
    }

    void anOlderDataFileAsksForTheUpgrade_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("missing");
        QTest::newRow("a column of later releases") << "ALTER TABLE BM_KH DROP COLUMN HQ"
                                                    << "BM_KH.HQ";
        QTest::newRow("a table of later releases") << "DROP TABLE GG_JB"
                                                   << "GG_JB";
    }
    void anOlderDataFileAsksForTheUpgrade()
    {
        QFETCH(QString, change);
        QFETCH(QString, missing);
        // prepare has not run yet, so the connection is opened here to let the schema change take
        // effect before the login looks at it.
        f->dm().openConnection();
        f->store().exec(change);
        Login login(f->dm(), f->dialogs);
        login.prepare();
        // prepare stays silent about the old schema; the single message comes only with the
        // accepted attempt.
        QVERIFY(f->dialogs.entries.isEmpty());
        // The login goes through (the upgrade is a menu command), saying what to do.
        QCOMPARE(
            attempt(login, QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword)),
            Login::Outcome::Accepted);
        QCOMPARE(f->dialogs.entries.size(), 1);
        const QString text = f->dialogs.last().text;
        QVERIFY2(text.contains(QStringLiteral("账套升级")), qPrintable(text));
        QVERIFY2(text.contains(missing), qPrintable(text));
        // The login succeeded, so the hint is a plain Message and not an Error. Its text names the
        // missing item, such as BM_KH.HQ for a dropped column or GG_JB for a dropped table.
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Message);
    }

    // One error comes from prepare and a second from attempt, so the entries go from 1 to 2. Even
    // the right name and password give Stay, as there is no store to check them against, and the
    // user can try again.
    void aStoreThatCannotBeOpenedIsReportedAtEveryAttempt()
    {
        QFile::remove(f->folder().defaultDataFile());
        settings().setValue(keys::DbUsePath, QStringLiteral("F"));
        Login login(f->dm(), f->dialogs);
        login.prepare();
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY(f->dialogs.last().text.contains(QStringLiteral("data.db")));
        QCOMPARE(
            attempt(login, QStringLiteral("sa"), QString::fromLatin1(StudioFixture::adminPassword)),
            Login::Outcome::Stay);
        QCOMPARE(f->dialogs.entries.size(), 2);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        // Nothing made a data file behind the user's back.
        QVERIFY(!QFile::exists(f->folder().defaultDataFile()));
    }
};

// LoginTest has no default constructor, so its registration must supply the engine, unlike that of
// EventGuardTest. The .moc include below is needed because a Q_OBJECT class is defined in this
// .cpp.
QINGHE_STORE_TEST(LoginTest)
#include "tst_login.moc"
