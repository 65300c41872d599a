// The operations log: its chain, its rows written with their events, and
// two workstations writing at once, on both engines.
#include "foundation/audit_trail.h"
#include "foundation/login.h"
#include "maintenance/operations_log.h"
#include "maintenance/password_change.h"
#include "photoorders/photo_order.h"
#include "purchasing/purchase_documents.h"
#include "support/decimal_text.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <thread>

namespace {

using testsupport::dec;
// Used for the numbers that go into the cells of a line, while dec() gives the Decimal that
// results are compared with.
constexpr auto value = testsupport::decValue;

} // namespace

// Checks the log table GG_RZ from both sides: which actions of the program write a row, and
// whether verify() finds the chain of rows whole. Employee 001 is signed in at the start of each
// test.
class AuditTrailTest : public QObject
{
    Q_OBJECT
public:
    explicit AuditTrailTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Counts the rows of all kinds. Tests that expect 0 rely on loginAs() and save() writing none.
    int rows() { return f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM GG_RZ")).toInt(); }
    // Gives a purchase receipt that is not saved yet, with one line of 10 pieces at 5, so 50.00 in
    // all. Tests that need it in the database call save() themselves.
    std::unique_ptr<DocumentForm> receiptWithLine()
    {
        // The product must exist before addProductLine looks for it. Its stock starts at 0, which
        // lets a test see whether an approval moved it.
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, KCSL, KCJE, CBJJ, JJ, "
                                          "SLHS) VALUES ('0101', '相框', 'XK', 0, 0, 0, 5, ?)"),
                           {true});
        auto form = std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
        form->newDocument();
        form->addProductLine(QStringLiteral("0101"));
        form->lines().setValue(0, QStringLiteral("SL"), value("10"));
        // setValue only puts the number into the row. lineEdited tells the form which field
        // changed, so it follows each of the two values.
        form->lineEdited(0, QStringLiteral("SL"));
        form->lines().setValue(0, QStringLiteral("DJ"), value("5"));
        form->lineEdited(0, QStringLiteral("DJ"));
        return form;
    }
    // Makes the database itself refuse a row, to test what the program does when a write fails
    // halfway. The trigger stays in place until the fixture goes.
    void refuseInserts(const char* table)
    {
        const QString t = QString::fromLatin1(table);
        if (m_engine == testsupport::Engine::Sqlite) {
            // ABORT takes back only the statement that failed and leaves the transaction open, so
            // whatever was written before it has to be rolled back by the program.
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(t));
        } else {
            // PostgreSQL triggers call a function, so that has to be created first.
            f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                .arg(t));
        }
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // The login name and the rights are stored here because the login tests read them from the
        // table. loginAs below then signs the same employee in without going through Login, so the
        // log starts empty.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
    }
    void cleanup() { f.reset(); }

    void theChainFindsTheFirstEditedOrRemovedRow_data()
    {
        QTest::addColumn<QString>("tampering");
        // The number XH of the row that verify() should name as the first broken one, or 0 if the
        // chain is to be whole.
        QTest::addColumn<qint64>("broken");
        QTest::newRow("intact") << QString() << qint64(0);
        QTest::newRow("details edited") << "UPDATE GG_RZ SET NR = 'x' WHERE XH = 3" << qint64(3);
        QTest::newRow("employee edited")
            << "UPDATE GG_RZ SET YGMC = '李四' WHERE XH = 2" << qint64(2);
        QTest::newRow("hash rewritten")
            << "UPDATE GG_RZ SET HX = QH WHERE XH = 4" << qint64(4);
        // A removed row cannot be named itself. The gap shows at the row after it, so removing 2
        // is reported at 3, and removing 1 at 2. An edited row is reported at its own number.
        QTest::newRow("row removed") << "DELETE FROM GG_RZ WHERE XH = 2" << qint64(3);
        QTest::newRow("first row removed") << "DELETE FROM GG_RZ WHERE XH = 1" << qint64(2);
    }
    void theChainFindsTheFirstEditedOrRemovedRow()
    {
        QFETCH(QString, tampering);
        QFETCH(qint64, broken);
        // The store is new, so these rows get the numbers 1 to 5 that the tampering statements
        // above refer to.
        for (int i = 1; i <= 5; ++i)
            audit_trail::record(f->dm(), {audit_trail::kind::cashDrawer, {}, {},
                                          QStringLiteral("第%1次").arg(i)});
        // Goes straight to the table and past audit_trail, so no hash is brought up to date with
        // the change.
        if (!tampering.isEmpty())
            f->store().execute(tampering);
        const audit_trail::ChainCheck check = audit_trail::verify(f->store());
        // For a whole chain firstBroken is empty, not 0, so the two cases are checked apart.
        if (broken == 0) {
            QCOMPARE(check.rows, qint64(5));
            QVERIFY(!check.firstBroken);
        } else {
            QVERIFY(check.firstBroken);
            QCOMPARE(*check.firstBroken, broken);
            QVERIFY(!check.reason.isEmpty());
        }
    }

    void anApprovalAndItsRowGoTogether()
    {
        // The receipt has not been saved when it is approved, yet the log row must already carry
        // its final number.
        auto form = receiptWithLine();
        QVERIFY(form->Shtg(true));
        // The newest row comes first, so the checks below read the one that the approval has just
        // written.
        const auto row = f->store().firstRow(
            QStringLiteral("SELECT YGBM, YGMC, LX, DJLX, DJ_ID, NR, GZZ FROM GG_RZ ORDER BY XH DESC"));
        QVERIFY(row);
        QCOMPARE(row->value(0).toString(), QStringLiteral("001"));
        QCOMPARE(row->value(2).toString(), audit_trail::kind::approve);
        QCOMPARE(row->value(3).toString(), QStringLiteral("采购入库单"));
        QCOMPARE(row->value(4).toString(), form->number());
        // The supplier's payable before and after.
        QVERIFY2(row->value(5).toString().contains(QStringLiteral("应付 0.00→50.00")),
                 qPrintable(row->value(5).toString()));
        QVERIFY(!row->value(6).toString().isEmpty());
        // Taking the approval back writes a row of its own. The first row stays, and the check at
        // the end covers the link between the two.
        QVERIFY(form->Shtg(false));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT LX FROM GG_RZ ORDER BY XH DESC"))
                     .toString(),
                 audit_trail::kind::unapprove);
        QVERIFY(!audit_trail::verify(f->store()).firstBroken);
    }

    // The approval and its log row belong to one transaction. If the log cannot be written, stock,
    // document and the form on the screen must all be as before.
    void aRefusedLogRowLeavesTheApprovalUndone()
    {
        auto form = receiptWithLine();
        // Saved before the trigger is set, so that the document is in the table and its SH can be
        // read after the failed approval.
        QVERIFY(form->save());
        refuseInserts("GG_RZ");
        QVERIFY(!form->Shtg(true));
        QVERIFY(!form->isApproved());
        // Had the approval stayed in part, the stock would be 10 here.
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = '0101'"))),
                 dec("0"));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM RKD_ZB WHERE ID = ?"), {form->number()})
                     .toString(),
                 QStringLiteral("F"));
        QCOMPARE(rows(), 0);
    }

    // The other direction: when the document cannot be written, the log must not claim that it was
    // approved.
    void aRefusedDocumentWriteLeavesNoRow()
    {
        auto form = receiptWithLine();
        QVERIFY(form->save());
        // The supplier refuses its update: the approval fails after its stock moved.
        if (m_engine == testsupport::Engine::Sqlite) {
            // The trigger fires for each row that is updated, so it works only because the receipt
            // has a supplier found in BM_GHS.
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON BM_GHS BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END"));
        } else {
            f->store().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                           "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON BM_GHS "
                                           "FOR EACH ROW EXECUTE FUNCTION refuse()"));
        }
        QVERIFY(!form->Shtg(true));
        // A log row written apart from the approval would be left over here.
        QCOMPARE(rows(), 0);
        // A deletion and its row.
        QVERIFY(form->deleteDocument());
        // The query needs no order, as the log was empty until the deletion. The supplier trigger
        // is still in place and does not hinder deleting an unapproved receipt.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT LX FROM GG_RZ")).toString(),
                 audit_trail::kind::deleteDocument);
    }

    void loginsPasswordsAndTypedPrices()
    {
        // The employee of init has no password, so it is set here, before the first attempt.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET MM = ? WHERE BM = '001'"),
                           {QStringLiteral("secret")});
        Login login(f->dm(), f->dialogs);
        login.loginName = QStringLiteral("zhang");
        login.password = QStringLiteral("wrong");
        // The failed attempt is part of the test, as it must leave a row too.
        QCOMPARE(login.attempt(), Login::Outcome::Stay);
        login.password = QStringLiteral("secret");
        QCOMPARE(login.attempt(), Login::Outcome::Accepted);
        PasswordChange change(f->dm(), f->dialogs);
        QVERIFY(change.confirm(QStringLiteral("secret"), QStringLiteral("new-one"),
                               QStringLiteral("new-one")));
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT LX, YGBM, NR FROM GG_RZ ORDER BY XH"));
        QStringList kinds;
        while (q.next()) {
            kinds << q.value(0).toString();
            // Holds for the failed attempt as well: its row names the employee whose login name
            // was typed.
            QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
            // Never a password in the log.
            QVERIFY(!q.value(2).toString().contains(QStringLiteral("secret")));
            QVERIFY(!q.value(2).toString().contains(QStringLiteral("new-one")));
        }
        // The list must match in number and order, so an extra row fails as well. The outer
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(kinds, (QStringList{audit_trail::kind::failedLogin, audit_trail::kind::login,
                                     audit_trail::kind::password}));
        QVERIFY(!audit_trail::verify(f->store()).firstBroken);
    }

    void theLogWindowIsTheAdministratorsAndListsByDayAndKind()
    {
        // Employee 001 has a right of their own but is not the administrator, so the window stays
        // closed and says why.
        QVERIFY(!OperationsLog::mayOpen(f->dm(), f->dialogs));
        QCOMPARE(f->dialogs.last().text, QStringLiteral("本功能仅管理员可用！"));
        f->loginAs(QStringLiteral("000"), QStringLiteral("管理员"));
        QVERIFY(OperationsLog::mayOpen(f->dm(), f->dialogs));

        const audit_trail::Actor actor{QStringLiteral("001"), QStringLiteral("张经理"),
                                       QStringLiteral("前台")};
        // The four times lie on both sides of the borders of 18 November: 23:00 the evening
        // before, 0:00 and 23:00 on the day, and 0:00 the day after.
        const auto at = [](int day, int hour) {
            return QDateTime(QDate(2024, 11, day), QTime(hour, 0));
        };
        audit_trail::record(f->store(), actor, {audit_trail::kind::login, {}, {}, {}}, at(17, 23));
        audit_trail::record(f->store(), actor, {audit_trail::kind::cashDrawer, {}, {}, {}},
                            at(18, 0));
        audit_trail::record(f->store(), actor, {audit_trail::kind::login, {}, {}, {}}, at(18, 23));
        audit_trail::record(f->store(), {QStringLiteral("002"), QStringLiteral("李四"), {}},
                            {audit_trail::kind::login, {}, {}, {}}, at(19, 0));
        OperationsLog log(f->dm(), f->dialogs);
        // An empty employee name stands for everybody. Both rows of the 18th are found, while
        // midnight of the 19th already belongs to the next day.
        QVERIFY(log.query(QDate(2024, 11, 18), QDate(2024, 11, 18), {}, OperationsLog::allKinds()));
        QCOMPARE(log.rows().rowCount(), 2); // the whole day, both ends
        // Of the four rows the second is no login and the fourth is by 李四, which leaves the first
        // and the third.
        QVERIFY(log.query(QDate(2024, 11, 17), QDate(2024, 11, 19), QStringLiteral("张经理"),
                          audit_trail::kind::login));
        QCOMPARE(log.rows().rowCount(), 2);
        // The filter text narrows shown() within the rows already queried. That query held 张经理
        // alone, so nothing is left.
        log.setFilterText(QStringLiteral("李四"));
        QCOMPARE(log.shown().rowCount(), 0);
        // The names come from the whole log and not from the last query, or 李四 would be missing.
        QCOMPARE(log.employees(), (QStringList{QStringLiteral("张经理"), QStringLiteral("李四")}));
        QVERIFY(!log.check().firstBroken);
        // Row 4 is not among the rows queried last. The check must find it all the same, as it
        // goes through the whole chain.
        f->store().execute(QStringLiteral("UPDATE GG_RZ SET YGMC = '王五' WHERE XH = 4"));
        QCOMPARE(*log.check().firstBroken, qint64(4));
        QVERIFY(f->dialogs.last().text.startsWith(QStringLiteral("操作日志已被改动：")));
    }

    void aPriceTypedOverIsLoggedAPackagePriceIsNot()
    {
        // The product costs 100 by itself and 80 within the package, so a line shows which of the
        // two prices it was given.
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LSJ, TDZ) VALUES "
                                          "('0201', '相册', 'XC', 100, ?)"),
                           {true});
        f->store().execute(QStringLiteral("INSERT INTO BM_TXLB (BM, MC) VALUES ('01', '婚纱套系')"));
        f->store().execute(
            QStringLiteral("INSERT INTO BM_TX (LB, BM, MC, DJ, SL) VALUES ('01', '0201', '相册', 80, 1)"));
        auto form = PhotoOrderRules::createForm(f->dm(), f->dialogs);
        form->newDocument();
        QVERIFY(form->addProductLine(QStringLiteral("0201")));
        // Changes the price from 100 to 90 the way a user would, and this alone must give a row
        // with both prices.
        QVERIFY(form->editLine(0, QStringLiteral("DJ"), value("90")));
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT LX, NR FROM GG_RZ"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), audit_trail::kind::priceTyped);
        QCOMPARE(q.value(1).toString(), QStringLiteral("商品 0201：单价 100.00→90.00"));
        QVERIFY(!q.next());
        // A package charges its own price: nobody typed it.
        PhotoOrderRules* rules = nullptr;
        // createForm also hands out the rules through the pointer, because addPackage is called on
        // them and not on the form.
        auto packaged = PhotoOrderRules::createForm(f->dm(), f->dialogs, &rules);
        packaged->newDocument();
        QVERIFY(rules->addPackage(*packaged, QStringLiteral("婚纱套系")));
        QCOMPARE(packaged->lines().value(0, QStringLiteral("DJ")).value<Decimal>(), dec("80"));
        // The price of 80 differs from the 100 of the product, yet the count stays at 1, which is
        // the row of the first form.
        QCOMPARE(rows(), 1);
    }

    void aPriceTypedIntoTheGridIsLogged()
    {
        // The cell editors of the grid type through the line model, as a clerk does.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-12,14,' WHERE BM = '001'"));
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LSJ, TDZ) VALUES "
                                          "('0201', '相册', 'XC', 100, ?)"),
                           {true});
        auto form = PhotoOrderRules::createForm(f->dm(), f->dialogs);
        form->newDocument();
        QVERIFY(form->addProductLine(QStringLiteral("0201")));
        RowTableModel& lines = form->lines();
        // Finds the column by its field name, so the test does not depend on the order of the
        // columns in the grid.
        const auto cell = [&lines](const char* field) {
            return lines.index(0, lines.fieldIndex(QString::fromLatin1(field)));
        };
        // Passes the price as text, as a cell editor does. No lineEdited call follows: setData
        // itself has to see to the amount and the log.
        QVERIFY(lines.setData(cell("DJ"), QStringLiteral("90"), Qt::EditRole));
        QCOMPARE(lines.value(0, QStringLiteral("JE")).value<Decimal>(), dec("90"));
        // A quantity is no price.
        QVERIFY(lines.setData(cell("SL"), QStringLiteral("2"), Qt::EditRole));
        // Read after both edits, so a row written for the quantity would turn up as a second one.
        QSqlQuery q = f->store().exec(QStringLiteral("SELECT LX, NR FROM GG_RZ"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), audit_trail::kind::priceTyped);
        QCOMPARE(q.value(1).toString(), QStringLiteral("商品 0201：单价 100.00→90.00"));
        QVERIFY(!q.next());
    }

    // Each new row builds on the last one, so two writers that read the same last row would split
    // the chain. The test lets them race and then checks the count and the links.
    void twoWorkstationsKeepOneChain()
    {
        constexpr int perWorkstation = 40;
        // The connection is opened inside the thread, as Qt allows a database connection to be
        // used only in the thread that made it. From the fixture the writers take just the
        // context.
        auto writer = [this](const QString& code) {
            TDM_CS dm(f->context());
            dm.openConnection();
            for (int i = 0; i < perWorkstation; ++i) {
                // Repeats the same i until it is written. A failed attempt must leave no row
                // behind, or the count at the end would be too high.
                for (int attempt = 0;; ++attempt) {
                    try {
                        audit_trail::record(dm.store(), {code, code, code},
                                            {audit_trail::kind::cashDrawer, {}, {},
                                             QString::number(i)});
                        // Leaves only the loop of attempts and goes on with the next i. Attempts 0
                        // to 50 may fail; a failure of the one after that is thrown on and ends
                        // the test program, as nothing in the thread catches it.
                        break;
                    } catch (const StoreError&) {
                        // SQLite's writers may find the file busy; PostgreSQL's wait.
                        if (attempt > 50)
                            throw;
                    }
                }
            }
        };
        std::thread a(writer, QStringLiteral("A"));
        std::thread b(writer, QStringLiteral("B"));
        // Both writers must be finished before the chain is read, and before the fixture they
        // refer to is released.
        a.join();
        b.join();
        const audit_trail::ChainCheck check = audit_trail::verify(f->store());
        // Two times 40 rows make 80: none lost and none written twice.
        QCOMPARE(check.rows, qint64(2 * perWorkstation));
        QVERIFY2(!check.firstBroken, qPrintable(check.reason));
    }
};

QINGHE_STORE_TEST(AuditTrailTest)
#include "tst_audit_trail.moc"
