// The permission window's logic, the change of password, SetupQX and
// HasPermission against a real store.
#include "foundation/menu_permissions.h"
#include "foundation/password_hash.h"
#include "maintenance/password_change.h"
#include "maintenance/permission_editor.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

// Checks how permissions are stored in BM_YG, edited and then applied, and how a password is
// changed. PermissionEditor turns the strings QX1 to QX4 and QXQT into ticks and writes them back;
// SetupQX and HasPermission read the same columns for the employee logged in. For menus, an empty
// string allows everything and the text null allows nothing, and several tests depend on that
// difference. Employees are inserted straight into the table, then logged in through the fixture.
class PermissionsTest : public QObject
{
    Q_OBJECT
public:
    explicit PermissionsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Entries missing from menus become empty strings, so passing {} leaves all four menus
    // unrestricted. The login name is the code and the password is "old", which the password test
    // relies on.
    void addEmployee(const QString& code, const QString& name, const QStringList& menus,
                     const QString& other)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4, QXQT) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, name, code, PasswordHash::hash(QStringLiteral("old")), menus.value(0),
             menus.value(1), menus.value(2), menus.value(3), other});
    }
    // A column name cannot be bound, so it is put into the SQL text, while the code is bound.
    QString column(const QString& code, const char* name)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT %1 FROM BM_YG WHERE BM = ?").arg(QLatin1String(name)),
                    {code})
            .toString();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
    }
    void cleanup() { f.reset(); }

    void listsFollowTheMenus()
    {
        const QStringList system = PermissionEditor::menuLines(1);
        QCOMPARE(system.size(), 14);
        // Separators are lines too and use up a number: index 3 of menu 1 is code 113. A code is
        // the menu times 100, plus 10, plus the index, so the 14 lines here run from 110 to 123.
        QCOMPARE(system.at(3), QStringLiteral("-"));
        QCOMPARE(system.at(7), QStringLiteral("导入导出")); // hidden items are listed too
        QCOMPARE(PermissionEditor::menuLines(4).size(), 27);
        QCOMPARE(PermissionEditor::menuLines(4).last(), QStringLiteral("交班结账"));
        QCOMPARE(PermissionEditor::rightCaptions().last(), QStringLiteral("导出权"));
    }

    void emptyStringsShowEverythingTickedAndSaveTheFullLists()
    {
        addEmployee(QStringLiteral("001"), QStringLiteral("张经理"), {}, QString());
        PermissionEditor editor(f->dm(), f->dialogs);
        QVERIFY(editor.loadEmployees());
        QCOMPARE(editor.employees(),
                 (QStringList{QStringLiteral("系统管理员"), QStringLiteral("张经理")}));
        editor.select(QStringLiteral("张经理"));
        for (int menu = 1; menu <= 4; ++menu)
            QVERIFY(!editor.menuTicks(menu).contains(false));
        // Rights work the other way round from menus: an empty string ticks none of them.
        QVERIFY(!editor.rightTicks().contains(true));
        QVERIFY(editor.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        // Saving replaces the empty string with every code written out, so the stored text changes
        // though no tick did.
        QCOMPARE(column(QStringLiteral("001"), "QX1"),
                 QStringLiteral("110,111,112,113,114,115,116,117,118,119,120,121,122,123,"));
        QCOMPARE(column(QStringLiteral("001"), "QX3"),
                 QStringLiteral("310,311,312,313,314,315,316,317,318,319,320,321,322,323,324,"));
        QCOMPARE(column(QStringLiteral("001"), "QX4"),
                 QStringLiteral("410,411,412,413,414,415,416,417,418,419,420,421,422,423,424,"
                                "425,426,427,428,429,430,431,432,433,434,435,436,"));
        // The prefix is written even when no right is ticked.
        QCOMPARE(column(QStringLiteral("001"), "QXQT"), QStringLiteral("QX-"));
    }

    void nothingTickedIsNullAndRightsKeepTheirOrder()
    {
        // The second string is deliberately out of order, and the third is empty to show that it
        // still allows its whole menu.
        addEmployee(QStringLiteral("002"), QStringLiteral("李摄影"),
                    {"110,", "215,210,", "", "417,"}, QStringLiteral("QX-12,"));
        PermissionEditor editor(f->dm(), f->dialogs);
        editor.loadEmployees();
        editor.select(QStringLiteral("李摄影"));
        QCOMPARE(editor.menuTicks(2).count(true), 2);
        // Code 210 is index 0 and 215 is index 5, whatever their order in the string.
        QVERIFY(editor.menuTicks(2).at(0) && editor.menuTicks(2).at(5));
        // Right 12 is at index 2, so the rights count from 10; the last one, saved below as 18, is
        // index 8.
        QCOMPARE(editor.rightTicks().indexOf(true), 2);
        editor.menuTicks(4).fill(false);
        editor.rightTicks().fill(false);
        editor.rightTicks().last() = true; // 导出权 only
        QVERIFY(editor.save());
        // This is the word null as text. A database NULL would read back as an empty string here,
        // and empty means that everything is allowed.
        QCOMPARE(column(QStringLiteral("002"), "QX4"), QStringLiteral("null"));
        QCOMPARE(column(QStringLiteral("002"), "QX2"), QStringLiteral("210,215,")); // list order
        QCOMPARE(column(QStringLiteral("002"), "QXQT"), QStringLiteral("QX-18,"));

        // What was saved is what the main window applies.
        f->loginAs(QStringLiteral("002"), QStringLiteral("李摄影"));
        // SetupQX works for the employee logged in, hence the login just before. Its keys keep the
        // trailing comma, as in the stored strings.
        const QHash<QString, bool> enabled = menu_permissions::SetupQX(f->dm());
        QVERIFY(enabled.value(QStringLiteral("110,")));
        QVERIFY(!enabled.value(QStringLiteral("111,")));
        QVERIFY(enabled.value(QStringLiteral("215,")));
        QVERIFY(!enabled.value(QStringLiteral("214,")));
        QVERIFY(enabled.value(QStringLiteral("324,"))); // QX3 empty: all
        QVERIFY(!enabled.value(QStringLiteral("410,")));
        // Code 417 was allowed when the employee was added, so this shows that the save took it
        // away.
        QVERIFY(!enabled.value(QStringLiteral("417,")));
    }

    void theAdministratorCanBeEditedButKeepsItsMenus()
    {
        PermissionEditor editor(f->dm(), f->dialogs);
        editor.loadEmployees();
        editor.select(QStringLiteral("系统管理员"));
        for (int menu = 1; menu <= 4; ++menu)
            editor.menuTicks(menu).fill(false);
        QVERIFY(editor.save());
        // The cleared menus really are stored for 000, yet SetupQX still enables everything for
        // that employee.
        QCOMPARE(column(QStringLiteral("000"), "QX1"), QStringLiteral("null"));
        const QHash<QString, bool> enabled = menu_permissions::SetupQX(f->dm());
        QVERIFY(!enabled.values().contains(false));
    }

    void saveWithoutAnEmployeeWritesNothing()
    {
        PermissionEditor editor(f->dm(), f->dialogs);
        editor.loadEmployees();
        // This is the prompt text, not an employee's name, so nobody is selected and save must
        // refuse.
        editor.select(QStringLiteral("请选择员工"));
        QVERIFY(!editor.save());
        QCOMPARE(f->dialogs.last().text, QStringLiteral("请选择员工"));
    }

    void hasPermissionReadsTheCurrentRights()
    {
        addEmployee(QStringLiteral("003"), QStringLiteral("王前台"), {}, QStringLiteral("QX-16,"));
        f->loginAs(QStringLiteral("003"), QStringLiteral("王前台"), QStringLiteral("QX-16,"));
        QVERIFY(f->dm().HasPermission(QStringLiteral("16")));
        QVERIFY(!f->dm().HasPermission(QStringLiteral("12")));
        // The row is changed behind the login, which still carries 16. The answers below follow
        // the table, so a change counts without logging in again.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-12,' WHERE BM = '003'"));
        QVERIFY(f->dm().HasPermission(QStringLiteral("12")));
        QVERIFY(!f->dm().HasPermission(QStringLiteral("16")));
    }

    void aDeletedEmployeeGetsNoMenus()
    {
        addEmployee(QStringLiteral("004"), QStringLiteral("赵临时"), {}, QString());
        f->loginAs(QStringLiteral("004"), QStringLiteral("赵临时"));
        // A missing row must not be treated like empty strings, which would allow every menu.
        f->store().execute(QStringLiteral("DELETE FROM BM_YG WHERE BM = '004'"));
        QVERIFY(!menu_permissions::SetupQX(f->dm()).values().contains(true));
    }

    // Each refused row breaks one rule and keeps the others: the empty new password is repeated as
    // empty, so the mismatch message cannot be the reason. The message column is the only text
    // expected.
    void changePassword_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong old") << "bad"
                                   << "new1"
                                   << "new1"
                                   << "原密码错！";
        QTest::newRow("empty new") << "old"
                                   << ""
                                   << ""
                                   << "新密码不能为空！";
        QTest::newRow("repeat differs") << "old"
                                        << "new1"
                                        << "new2"
                                        << "新密码与验证密码不一致！";
        QTest::newRow("changed") << "old"
                                 << "new1"
                                 << "new1"
                                 << "密码修改成功！";
    }
    void changePassword()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        addEmployee(QStringLiteral("005"), QStringLiteral("孙会计"), {}, QString());
        f->loginAs(QStringLiteral("005"), QStringLiteral("孙会计"));
        // Set to something unlike either password, so that an overwrite would be seen at the end.
        f->context().settings.setValue(keys::DlPassword, QStringLiteral("remembered"));
        PasswordChange change(f->dm(), f->dialogs);
        QCOMPARE(change.caption(), QStringLiteral("修改密码 :孙会计"));
        const bool changed = change.confirm(oldPassword, newPassword, repeat);
        QCOMPARE(f->dialogs.texts(), QStringList{message});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        const QString stored = column(QStringLiteral("005"), "MM");
        // Exactly one of the two passwords must fit the stored hash: new1 after a change, old
        // after a refusal. Checking both catches a refusal that still wrote and a change that did
        // not.
        QCOMPARE(PasswordHash::verify(QStringLiteral("new1"), stored), changed);
        QCOMPARE(PasswordHash::verify(QStringLiteral("old"), stored), !changed);
        QVERIFY(PasswordHash::isHashed(stored));
        // The remembered login password is not touched.
        QCOMPARE(f->context().settings.value(keys::DlPassword), QStringLiteral("remembered"));
    }
};

QINGHE_STORE_TEST(PermissionsTest)
#include "tst_permissions.moc"
