// Two or more workstations on one store changing the same purchase receipts:
// every state change is decided on the stored row, lock waits are bounded,
// approvals lock their rows in one order, and a number taken meanwhile is
// replaced by the next free one.
#include "foundation/row_locks.h"
#include "purchasing/purchase_documents.h"
#include "purchasing/stock_take.h"
#include "support/decimal_text.h"
#include "support/second_workstation.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

using testsupport::dec;
constexpr auto value = testsupport::decValue;

const QString kBusy = QStringLiteral("数据正被其他工作站使用，请稍后再试");

// Another program on the same store, logged in as the same employee.
struct Workstation : testsupport::SecondWorkstation
{
    using SecondWorkstation::SecondWorkstation;
    // The form gets this workstation's own data module and dialogs, so a test can tell which
    // workstation was shown a message.
    std::unique_ptr<DocumentForm> receipt()
    {
        return std::make_unique<DocumentForm>(
            dm, dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
    }
};

// Writes a cell and then reports it through lineEdited, one field at a time, as the form expects
// of an edit. The row must exist already, and the quantity must be valid decimal text because the
// parse result is dereferenced unchecked.
void setLine(DocumentForm& form, int row, const QString& quantity, const char* price)
{
    form.lines().setValue(row, QStringLiteral("SL"),
                          QVariant::fromValue(*Decimal::parse(quantity)));
    form.lineEdited(row, QStringLiteral("SL"));
    form.lines().setValue(row, QStringLiteral("DJ"), value(price));
    form.lineEdited(row, QStringLiteral("DJ"));
}

// Turns the action names of the data tables into calls on the form and returns whether the form
// carried them out. Any name not matched here, such as "save", ends in the edit and save at the
// bottom. That edit sets 3 where storedReceipt stored 10, so a save that should have been refused
// shows up in RKD_MX.
bool act(DocumentForm& form, const QString& action)
{
    if (action == QLatin1String("approve"))
        return form.Shtg(true);
    if (action == QLatin1String("unapprove"))
        return form.Shtg(false);
    if (action == QLatin1String("delete"))
        return form.deleteDocument();
    // A save with a changed quantity.
    setLine(form, 0, QStringLiteral("3"), "5");
    return form.save();
}

// While a message is open, another workstation changes the product the
// approval moved: it can only when the approval holds no lock any more.
class OtherWorkstationWrites : public ScriptedUserDialogs
{
public:
    // Keeps only a reference, so the other store must outlive this object.
    explicit OtherWorkstationWrites(Store& other) : m_other(other) {}
    void message(const QString& text, const QString& title, Icon icon) override
    {
        try {
            // The same product row the approval updates. If the approval still held it, this
            // update would run into the other store's lock wait and end in a StoreError.
            m_other.execute(QStringLiteral("UPDATE BM_SP SET BZ = 'x' WHERE BM = '0101'"));
            writes << true;
        } catch (const StoreError&) {
            writes << false;
        }
        // The write is tried before the text is recorded, and once per message, so the entries of
        // writes and of the dialog texts correspond by position.
        ScriptedUserDialogs::message(text, title, icon);
    }
    QList<bool> writes;

private:
    Store& m_other;
};

} // namespace

// Races are built from one fixture store and further workstations opened on its context. Each test
// lets two sides read the same state, lets one of them change it, and then checks three things:
// what the other side was told, what its window shows, and what the store holds. The engine is
// passed in, and the few places where SQLite and PostgreSQL differ ask m_engine.
class DocumentRacesTest : public QObject
{
    Q_OBJECT
public:
    explicit DocumentRacesTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Stock, stock amount and cost start at zero, so a product's stock later equals the sum of
    // what approvals moved.
    void addProduct(const QString& code)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, KCSL, KCJE, CBJJ, JJ) "
                                          "VALUES (?, ?, 'XK', 0, 0, 0, 5)"),
                           {code, QString(QStringLiteral("相框") + code)});
    }
    Decimal stockOf(const QString& code)
    {
        return Decimal::fromVariant(
            f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = ?"), {code}));
    }
    // Returns LJJE first and ZHQK second, for supplier 001 only. The row is dereferenced
    // unchecked, so that supplier must exist.
    std::pair<Decimal, Decimal> supplier()
    {
        const auto row =
            f->store().firstRow(QStringLiteral("SELECT LJJE, ZHQK FROM BM_GHS WHERE BM = '001'"));
        return {Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1))};
    }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return f->store().scalar(sql, params).toInt();
    }
    // A stored receipt of 10 × 5.00 of product 0101, approved when asked.
    QString storedReceipt(bool approved)
    {
        auto form = std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
        form->newDocument();
        // QVERIFY contains a plain return, which does not compile in a function returning a
        // QString; the lambda called on the spot gives it a void function to return from. A
        // failure is still recorded, but the helper carries on.
        [&] { QVERIFY(form->addProductLine(QStringLiteral("0101"))); }();
        setLine(*form, 0, QStringLiteral("10"), "5");
        // Shtg(true) on an unsaved document saves it before approving, so one call is enough for
        // either state.
        [&] { QVERIFY(approved ? form->Shtg(true) : form->save()); }();
        return form->number();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // The employee row is stored with the same code, name and rights that the login below
        // uses.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', '张经理', 'zhang', 'QX-12,')"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-12,"));
        addProduct(QStringLiteral("0101"));
    }
    void cleanup() { f.reset(); }

    // Both windows show the same stored receipt; the first one's change
    // wins, the second changes nothing, says why and shows the stored state.
    void staleWindowChangesNothing_data()
    {
        QTest::addColumn<bool>("approvedBefore");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("approvedAfter");
        QTest::addColumn<bool>("stored");
        // The expected message depends on what the first window did, not on what the second one
        // tries.
        const QString approved = QStringLiteral("单据已被其他操作员审核，请重新打开");
        const QString unapproved = QStringLiteral("单据已被其他操作员取消审核，请重新打开");
        const QString deleted = QStringLiteral("单据已被其他操作员删除，请重新打开");
        // Traced through the test: both windows show the receipt unapproved, A approves and B
        // approves too. B is refused, and the stock is 10, not 20.
        QTest::newRow("double approve") << false << "approve"
                                        << "approve" << approved << true << true;
        QTest::newRow("save over an approval") << false << "approve"
                                               << "save" << approved << true << true;
        QTest::newRow("delete after an approval") << false << "approve"
                                                  << "delete" << approved << true << true;
        QTest::newRow("double unapprove") << true << "unapprove"
                                          << "unapprove" << unapproved << false << true;
        QTest::newRow("save over an unapproval") << true << "unapprove"
                                                 << "save" << unapproved << false << true;
        // After a deletion both final flags are false, since there is no receipt left to be
        // approved.
        QTest::newRow("approve a deleted one") << false << "delete"
                                               << "approve" << deleted << false << false;
        QTest::newRow("save a deleted one") << false << "delete"
                                            << "save" << deleted << false << false;
    }
    void staleWindowChangesNothing()
    {
        QFETCH(bool, approvedBefore);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(bool, approvedAfter);
        QFETCH(bool, stored);
        const QString number = storedReceipt(approvedBefore);
        Workstation a(f->context());
        Workstation b(f->context());
        auto formA = a.receipt();
        auto formB = b.receipt();
        // Both windows must load the receipt before either acts. Otherwise the second one would
        // see the first one's change and nothing would be stale.
        formA->setNumber(number);
        formB->setNumber(number);
        QCOMPARE(formB->isApproved(), approvedBefore);

        QVERIFY(act(*formA, first));
        QVERIFY(!act(*formB, second));
        QCOMPARE(b.dialogs.last().text, message);
        QCOMPARE(b.dialogs.last().title, QStringLiteral("提示"));
        // The last message alone would not show a success reported earlier, so the whole list is
        // searched.
        QVERIFY(!b.dialogs.texts().contains(QStringLiteral("审核通过成功！")));
        QVERIFY(!b.dialogs.texts().contains(QStringLiteral("取消审核成功！")));
        QVERIFY(!b.dialogs.texts().contains(QStringLiteral("删除成功!")));
        // The loser's window shows the stored document again.
        QCOMPARE(formB->isApproved(), approvedAfter);
        // A deleted receipt leaves the second window empty.
        QCOMPARE(formB->lines().rowCount(), stored ? 1 : 0);

        // Exactly one effect.
        const Decimal moved = approvedAfter ? dec("10") : dec("0");
        QCOMPARE(stockOf(QStringLiteral("0101")), moved);
        QCOMPARE(supplier().first, approvedAfter ? dec("50") : dec("0"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_ZB WHERE ID = ?"), {number}),
                 stored ? 1 : 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {number}),
                 stored ? 1 : 0);
        // For a deleted receipt there is no row to read the flag or the quantity from.
        if (stored) {
            QCOMPARE(f->store()
                         .scalar(QStringLiteral("SELECT SH FROM RKD_ZB WHERE ID = ?"), {number})
                         .toString(),
                     approvedAfter ? QStringLiteral("T") : QStringLiteral("F"));
            // Still the 10 of storedReceipt; the 3 that act enters for a save must not have
            // replaced it.
            QCOMPARE(Decimal::fromVariant(f->store().scalar(
                         QStringLiteral("SELECT SL FROM RKD_MX WHERE ID = ?"), {number})),
                     dec("10"));
        }
    }

    // The counter behind a stored document, as when the same employee on
    // another workstation stored it a moment after this one drew its number:
    // a new document takes the next free number and shows nothing of the other.
    void aNewDocumentNeverTakesAStoredNumber()
    {
        const QString number = storedReceipt(false);
        // With the counter back at 0, the next number it yields is the one just stored, so
        // newDocument has to notice the collision itself.
        f->store().execute(QStringLiteral("UPDATE GG_XZ SET DJSL = 0 WHERE DJLX = ?"),
                           {PurchaseRules::receiptType().typeCode});
        auto form = std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
        form->newDocument();
        QVERIFY(form->number() != number);
        QVERIFY(form->isNewDocument());
        // Had the form loaded the stored receipt under the colliding number, its line would show
        // here.
        QCOMPARE(form->lines().rowCount(), 0);
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        setLine(*form, 0, QStringLiteral("1"), "5");
        QVERIFY(form->save());
        // The old receipt keeps its single line of 10. A save under its number would have left the
        // quantity 1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {number}), 1);
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT SL FROM RKD_MX WHERE ID = ?"), {number})),
                 dec("10"));
    }

    // An approved document (printing saves it first) keeps what its approval
    // moved; its descriptive fields are saved.
    void anApprovedDocumentSavesOnlyItsDescriptiveFields()
    {
        const QString number = storedReceipt(true);
        auto form = std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
        form->setNumber(number);
        QVERIFY(form->isApproved());
        // storedReceipt used the same dialogs, so its messages are cleared before the list is
        // checked below.
        f->dialogs.clear();
        QVERIFY(form->setHeader(QStringLiteral("BZ"), QStringLiteral("月底补单")));
        // The form accepts these edits in the window although the receipt is approved; what
        // matters is that neither the total 999 nor the quantity 3 is stored.
        QVERIFY(form->setHeader(QStringLiteral("ZJE"), value("999")));
        setLine(*form, 0, QStringLiteral("3"), "5");
        // bc() reports nothing on success, whereas save() shows a message, hence the empty list
        // expected next.
        QVERIFY(form->bc());
        QCOMPARE(f->dialogs.texts(), QStringList());
        const auto header = f->store().firstRow(
            QStringLiteral("SELECT BZ, ZJE, SH FROM RKD_ZB WHERE ID = ?"), {number});
        QCOMPARE(header->value(0).toString(), QStringLiteral("月底补单"));
        // The total remains 10 × 5 = 50, the amount the approval posted.
        QCOMPARE(Decimal::fromVariant(header->value(1)), dec("50"));
        QCOMPARE(header->value(2).toString(), QStringLiteral("T"));
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT SL FROM RKD_MX WHERE ID = ?"), {number})),
                 dec("10"));
        // The window shows the stored lines again, and the reversal undoes the approval.
        QCOMPARE(form->lines().value(0, QStringLiteral("SL")).value<Decimal>(), dec("10"));
        // The reversal must take back the 10 that the approval moved. With the edited quantity it
        // would take back 3 and leave a stock of 7.
        QVERIFY(form->Shtg(false));
        QCOMPARE(stockOf(QStringLiteral("0101")), dec("0"));
        QCOMPARE(supplier(), std::make_pair(dec("0"), dec("0")));
    }

    // A save writes the lines; the approval after it writes only the flag and its effects.
    void anApprovalWritesTheLinesOnce()
    {
        // The trigger below adds one row here for each line inserted into RKD_MX, so the writes
        // are counted in the store, whichever code issues them.
        f->store().exec(QStringLiteral("CREATE TABLE LINE_WRITES (N INTEGER)"));
        // A SQLite trigger carries its own statements, while PostgreSQL needs a separate trigger
        // function.
        if (m_engine == testsupport::Engine::Sqlite) {
            f->store().exec(QStringLiteral("CREATE TRIGGER count_lines AFTER INSERT ON RKD_MX "
                                           "BEGIN INSERT INTO LINE_WRITES VALUES (1); END"));
        } else {
            f->store().exec(QStringLiteral(
                "CREATE FUNCTION count_lines() RETURNS trigger AS $$ BEGIN "
                "INSERT INTO LINE_WRITES VALUES (1); RETURN NEW; END $$ LANGUAGE plpgsql"));
            f->store().exec(QStringLiteral("CREATE TRIGGER count_lines AFTER INSERT ON RKD_MX "
                                           "FOR EACH ROW EXECUTE FUNCTION count_lines()"));
        }
        addProduct(QStringLiteral("0102"));
        auto form = std::make_unique<DocumentForm>(
            f->dm(), f->dialogs, PurchaseRules::receiptType(),
            std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
        form->newDocument();
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        QVERIFY(form->addProductLine(QStringLiteral("0102")));
        // The document has not been saved yet, so this call both saves and approves. Two lines
        // give two inserts; writing them again for the approval would give four.
        QVERIFY(form->Shtg(true));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LINE_WRITES")), 2);
        QVERIFY(!form->isUnsaved());
        QVERIFY(form->isApproved());
        QCOMPARE(form->headerText(QStringLiteral("SH")), QStringLiteral("T"));
        QVERIFY(form->Shtg(false));
        // The reversal does not rewrite the lines either, so the count stays at 2.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM LINE_WRITES")), 2);
        QCOMPARE(stockOf(QStringLiteral("0101")), dec("0"));
    }

    // The messages of an approval's effects wait for its transaction to end.
    void noMessageIsOpenWhileTheApprovalHoldsItsLocks()
    {
        Workstation other(f->context());
        // A short wait turns a lock that is still held into a quick StoreError, which the dialogs
        // record as false.
        other.dm.store().setLockWait(200);
        OtherWorkstationWrites dialogs(other.dm.store());
        auto rules = std::make_unique<StockTakeRules>();
        // The form takes ownership of the rules below, so a plain pointer is kept for calling
        // generate. It is valid for as long as the form lives.
        StockTakeRules* stockTake = rules.get();
        DocumentForm form(f->dm(), dialogs, StockTakeRules::type(), std::move(rules));
        form.newDocument();
        // One line, because 0101 is the only product in the store.
        QCOMPARE(stockTake->generate(form, true), 1);
        // A count of -2 provokes the warning about negative stock, a message that arises from the
        // approval's effects and not from the form's own checks.
        form.lines().setValue(0, QStringLiteral("XSL"), value("-2"));
        form.lineEdited(0, QStringLiteral("XSL"));
        QVERIFY(form.Shtg(true));
        // The warning still comes before the success message; waiting for the transaction to end
        // does not change their order.
        QCOMPARE(dialogs.texts(), (QStringList{QStringLiteral("操作后当前行库存数量可能会为负数！"),
                                               QStringLiteral("审核通过成功！")}));
        // Both writes went through, so the approval had already released the product row when the
        // first message opened.
        QCOMPARE(dialogs.writes, (QList<bool>{true, true}));
        QCOMPARE(stockOf(QStringLiteral("0101")), dec("-2"));
    }

    // Another workstation holds the rows past the wait limit: the failure
    // message, then why, and nothing changed.
    void aLockHeldTooLongChangesNothing_data()
    {
        QTest::addColumn<bool>("approvedBefore");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("held"); // "document" or "product"
        QTest::addColumn<QString>("failure");
        QTest::newRow("approve") << false << "approve"
                                 << "document"
                                 << "保存失败！";
        QTest::newRow("save") << false << "save"
                              << "document"
                              << "保存失败！";
        QTest::newRow("unapprove") << true << "unapprove"
                                   << "document"
                                   << "取消审核失败！";
        // Deleting has no failure text to compare here. The empty string makes the test check only
        // that the message before the last one is an error.
        QTest::newRow("delete") << false << "delete"
                                << "document"
                                << "";
        // On SQLite any write holds the whole file, so the save fails first.
        QTest::newRow("approve, product held")
            << false << "approve"
            << "product"
            << (m_engine == testsupport::Engine::Sqlite ? "保存失败！" : "审核通过失败！");
    }
    void aLockHeldTooLongChangesNothing()
    {
        QFETCH(bool, approvedBefore);
        QFETCH(QString, action);
        QFETCH(QString, held);
        QFETCH(QString, failure);
        const QString number = storedReceipt(approvedBefore);
        Workstation a(f->context());
        Workstation holder(f->context());
        // Only the acting workstation gets the short limit; the holder never has to wait in this
        // test.
        a.dm.store().setLockWait(300);
        auto form = a.receipt();
        // The receipt is loaded before the lock is taken, so the action itself is what meets the
        // lock.
        form->setNumber(number);

        QElapsedTimer waited;
        {
            // This transaction is never committed. Leaving the block ends it and frees the rows,
            // which the retry at the end depends on.
            Transaction hold(holder.dm.store());
            if (held == QLatin1String("document"))
                row_locks::lockDocument(holder.dm.store(), QStringLiteral("RKD_ZB"), number);
            else
                row_locks::lockInOrder(holder.dm.store(), QStringLiteral("BM_SP"),
                                       QStringLiteral("BM"), {QStringLiteral("0101")});
            // Started after the lock is held, so the time measured is that of the refused action
            // alone.
            waited.start();
            QVERIFY(!act(*form, action));
        }
        // The bound is far above the limit of 300 ms. It leaves room for a slow machine and still
        // catches a wait that ignores the limit.
        QVERIFY2(waited.elapsed() < 4000, "the wait is bounded by the store's limit");
        QCOMPARE(a.dialogs.last().text, kBusy);
        QCOMPARE(a.dialogs.last().title, QStringLiteral("提示"));
        // The reason is the last message, and the failure it explains stands directly before it,
        // so at least two entries are needed.
        const auto& before = a.dialogs.entries.at(a.dialogs.entries.size() - 2);
        if (failure.isEmpty())
            QCOMPARE(before.kind, ScriptedUserDialogs::Kind::Error);
        else
            QCOMPARE(before.text, failure);
        QCOMPARE(stockOf(QStringLiteral("0101")), approvedBefore ? dec("10") : dec("0"));
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM RKD_ZB WHERE ID = ?"), {number})
                     .toString(),
                 approvedBefore ? QStringLiteral("T") : QStringLiteral("F"));
        // For the "save" row this shows that the quantity 3 was not stored.
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT SL FROM RKD_MX WHERE ID = ?"), {number})),
                 dec("10"));
        // Once the other workstation is done, the same window succeeds.
        QVERIFY(act(*form, action));
    }

    // The same employee on two workstations draws the same number for two new receipts.
    void aNumberTakenMeanwhileMovesOnToTheNextFree()
    {
        addProduct(QStringLiteral("0102"));
        Workstation a(f->context());
        Workstation b(f->context());
        auto formA = a.receipt();
        auto formB = b.receipt();
        // Both numbers are drawn before either receipt is stored, which is what makes them equal.
        formA->newDocument();
        formB->newDocument();
        const QString drawn = formA->number();
        QCOMPARE(formB->number(), drawn);
        // One line in A's receipt and two in B's, so the line counts below tell whose lines ended
        // up under which number.
        QVERIFY(formA->addProductLine(QStringLiteral("0101")));
        QVERIFY(formB->addProductLine(QStringLiteral("0101")));
        QVERIFY(formB->addProductLine(QStringLiteral("0102")));
        QVERIFY(formA->save());

        QVERIFY(formB->save());
        const QString next = QStringLiteral("2024111800100002");
        QCOMPARE(formB->number(), next);
        // The user learns of the new number before the success message, and both numbers are
        // named.
        QCOMPARE(b.dialogs.texts(),
                 (QStringList{QStringLiteral("单据号“%1”已被其他单据使用，本单已保存为新单据号“%2”")
                                  .arg(drawn, next),
                              QStringLiteral("保存成功！")}));
        QCOMPARE(formB->lines().rowCount(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {drawn}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {next}), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_ZB")), 2);
        // The counter has moved past the replacement number as well, so the next document does not
        // collide again.
        QCOMPARE(f->dm().NextDocumentNumber(QStringLiteral("RKD")),
                 QStringLiteral("2024111800100003"));
        // A later save keeps the new number.
        QVERIFY(formB->save());
        QCOMPARE(formB->number(), next);
    }

    // A window that opened a number whose header was stored without lines
    // takes it for a new document; when another workstation stores lines
    // under it meanwhile, the window's lines go under the next free number.
    void linesStoredMeanwhileUnderANewDocumentsNumber()
    {
        const QString number = QStringLiteral("2024111800100001");
        // A header row without lines, written directly to the store.
        f->store().execute(QStringLiteral("INSERT INTO RKD_ZB (ID, GHSBM, GHSMC, SH) VALUES (?, "
                                          "'001', '通用供货商', 'F')"),
                           {number});
        Workstation b(f->context());
        auto form = b.receipt();
        form->setNumber(number);
        // A stored header alone does not make the document an existing one.
        QVERIFY(form->isNewDocument());
        // Stands for the other workstation storing its line. The quantity 7 differs from anything
        // the form enters, so the check below can tell the two apart.
        f->store().execute(
            QStringLiteral("INSERT INTO RKD_MX (ID, SPBM, SL, DJ, JE) VALUES (?, '0101', 7, 1, 7)"),
            {number});
        form->setCounterpart(QStringLiteral("001"), QStringLiteral("通用供货商"));
        QVERIFY(form->addProductLine(QStringLiteral("0101")));
        QVERIFY(form->save());
        QCOMPARE(form->number(), QStringLiteral("2024111800100002"));
        // The other workstation's line is neither replaced nor joined by the window's own.
        QCOMPARE(Decimal::fromVariant(f->store().scalar(
                     QStringLiteral("SELECT SL FROM RKD_MX WHERE ID = ?"), {number})),
                 dec("7"));
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {form->number()}), 1);
    }

    // As above, but both store the number at the same moment: the second
    // one waits for the first one's transaction, is refused by the key and
    // draws the next number.
    void aNumberStoredAtTheSameMomentMovesOn()
    {
        Workstation a(f->context());
        auto form = a.receipt();
        form->newDocument();
        const QString drawn = form->number();
        QVERIFY(form->addProductLine(QStringLiteral("0101")));

        // Tells the main thread that the other transaction has written its header but has not
        // committed it. Without this signal the save could run first and there would be no
        // collision.
        std::atomic<bool> holding{false};
        QString otherFailure;
        std::thread other([&] {
            // An exception leaving a thread function would end the program, so the store's error
            // is kept as text and checked after the join.
            try {
                // Created, used and destroyed within this thread, so its store is never shared
                // with the main one.
                Workstation b(f->context());
                Transaction tx(b.dm.store());
                b.dm.store().execute(
                    QStringLiteral("INSERT INTO RKD_ZB (ID, GHSBM, GHSMC, SH) VALUES (?, '001', "
                                   "'通用供货商', 'F')"),
                    {drawn});
                // The counter moves in the same transaction as the header, so the two become
                // visible together.
                b.dm.CommitDocumentNumber(QStringLiteral("RKD"), drawn);
                holding = true;
                // Keeps the header uncommitted while the main thread enters save(), which then has
                // to wait for the outcome.
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                tx.commit();
            } catch (const StoreError& e) {
                otherFailure = e.message();
                // Set on failure too, or the main thread would wait for the flag forever.
                holding = true;
            }
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The result is kept rather than checked at once. A failing QVERIFY returns from the test,
        // and destroying a thread that has not been joined ends the program.
        const bool saved = form->save();
        other.join();
        QCOMPARE(otherFailure, QString());
        QVERIFY(saved);
        QCOMPARE(form->number(), QStringLiteral("2024111800100002"));
        QVERIFY(a.dialogs.texts().contains(QStringLiteral("保存成功！")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_ZB")), 2);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX WHERE ID = ?"), {form->number()}), 1);
    }

    // Two workstations approve and unapprove receipts that list the same
    // products in opposite orders, at the same time: never a failure.
    void oppositeOrdersNeverDeadlock()
    {
        // Forty shared products make each approval take many rows, which raises the chance that
        // the two workers overlap in the middle of the list.
        QStringList products;
        for (int i = 1; i <= 40; ++i) {
            products << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            addProduct(products.last());
        }
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES ('002', '第二供货商')"));
        QStringList numbers;
        for (int r = 0; r < 2; ++r) {
            auto form = std::make_unique<DocumentForm>(
                f->dm(), f->dialogs, PurchaseRules::receiptType(),
                std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt));
            form->newDocument();
            // Different suppliers, so that only the products are shared.
            if (r == 1)
                form->setCounterpart(QStringLiteral("002"), QStringLiteral("第二供货商"));
            // The first receipt lists P01 to P40 and the second P40 to P01. If rows were locked in
            // the order of the lines, each worker could hold a product the other is waiting for.
            for (int i = 0; i < products.size(); ++i)
                QVERIFY(form->addProductLine(products.at(r == 0 ? i : products.size() - 1 - i)));
            QVERIFY(form->save());
            numbers << form->number();
        }
        // Both threads add to the counter, so it is atomic. The texts need no lock because each
        // worker writes only the list at its own index, and they are read after the joins.
        std::atomic<int> failures{0};
        QStringList failureTexts[2];
        auto worker = [&](int index) {
            Workstation w(f->context());
            auto form = w.receipt();
            form->setNumber(numbers.at(index));
            for (int round = 0; round < 25; ++round) {
                w.dialogs.clear();
                // A failed approval skips the reversal. When both succeed the round has no net
                // effect, so stock and supplier must be back at zero at the end.
                if (!form->Shtg(true) || !form->Shtg(false)) {
                    ++failures;
                    failureTexts[index] << w.dialogs.texts();
                }
            }
        };
        std::thread first(worker, 0);
        std::thread second(worker, 1);
        first.join();
        second.join();
        QVERIFY2(failures == 0,
                 qPrintable((failureTexts[0] + failureTexts[1]).join(QStringLiteral(" | "))));
        for (const QString& product : products)
            QCOMPARE(stockOf(product), dec("0"));
        QCOMPARE(supplier(), std::make_pair(dec("0"), dec("0")));
    }

    // Several workstations approving, unapproving, saving and deleting the
    // same receipts for a while (QINGHE_STRESS_SECONDS, 2 by default): the
    // stock and the payable are the sums over the receipts stored approved.
    void stressLeavesBalancesEqualToTheApprovedReceipts()
    {
        const int seconds = qEnvironmentVariableIsSet("QINGHE_STRESS_SECONDS")
                                ? qEnvironmentVariableIntValue("QINGHE_STRESS_SECONDS")
                                : 2;
        // With the defaults four workers share four receipts, so windows on the same receipt are
        // frequent.
        const int workers = qEnvironmentVariableIsSet("QINGHE_STRESS_WORKERS")
                                ? qEnvironmentVariableIntValue("QINGHE_STRESS_WORKERS")
                                : 4;
        QStringList products{QStringLiteral("0101")};
        for (int i = 2; i <= 6; ++i) {
            products << QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0'));
            addProduct(products.last());
        }
        // None of these receipts exists at the start. A worker that finds a number empty fills and
        // saves it, and after a deletion the number is used again.
        QStringList numbers;
        for (int r = 0; r < 4; ++r)
            numbers << QStringLiteral("2024111800100%1").arg(r + 1, 3, 10, QLatin1Char('0'));

        // Each worker counts only in its own element, and the vector has its full size before the
        // threads start, so counting needs no lock.
        struct Tally
        {
            int approved = 0, unapproved = 0, saved = 0, deleted = 0, refused = 0, other = 0;
            QStringList unexpected;
        };
        std::vector<Tally> tallies(workers);
        // Messages a worker may rightly get because another one was faster, or because the receipt
        // is in the wrong state for the action. A failed action with none of these texts counts as
        // a failure of the test.
        const QStringList expectedRefusals{
            QStringLiteral("单据已被其他操作员审核，请重新打开"),
            QStringLiteral("单据已被其他操作员取消审核，请重新打开"),
            QStringLiteral("单据已被其他操作员删除，请重新打开"),
            QStringLiteral("当前单据已“审核”不能删除！"),
            QStringLiteral("请先选择商品！"),
            // A window that read the lines just before another deleted the
            // document shows them without a header; its approval asks for one.
            QStringLiteral("请输入客户编码和姓名!"),
        };
        QElapsedTimer clock;
        clock.start();
        auto worker = [&](int index) {
            Workstation w(f->context());
            // The fixed seed gives each worker its own repeatable sequence of random numbers; how
            // the threads interleave still varies between runs.
            QRandomGenerator random(quint32(index + 1));
            Tally& tally = tallies[index];
            auto form = w.receipt();
            while (clock.elapsed() < seconds * 1000) {
                // Reloading shows the receipt as it is now, but another worker may change it
                // before the action below reaches the store.
                form->setNumber(numbers.at(random.bounded(numbers.size())));
                // Out of five values, 0 fills and saves, 1 and 2 switch the approval at once, 3
                // deletes and 4 switches it after a pause. An empty receipt is filled whatever the
                // value.
                const int choice = random.bounded(5);
                w.dialogs.clear();
                bool done = false;
                // An approved receipt is skipped here, because saving it would not store new
                // lines.
                if (choice == 0 || form->lines().rowCount() == 0) {
                    // Fill the receipt (a new one when it was deleted) and save it.
                    if (form->isApproved())
                        continue;
                    form->setCounterpart(QStringLiteral("001"), QStringLiteral("通用供货商"));
                    // Row 0 is removed again and again, as the remaining rows move up.
                    while (form->lines().rowCount() > 0)
                        form->deleteLine(0);
                    const int lines = 1 + random.bounded(4);
                    for (int i = 0; i < lines; ++i) {
                        form->addProductLine(products.at(random.bounded(products.size())));
                        // Quantities run from 1 to 9 at a price of 2.5, so a line of 3 comes to
                        // 7.5.
                        setLine(*form, i, QString::number(1 + random.bounded(9)), "2.5");
                    }
                    done = form->save();
                    tally.saved += done;
                } else if (choice == 1 || choice == 2) {
                    // Switches to the opposite of the state the window shows. After a success
                    // isApproved() gives the new state and so picks the matching count; after a
                    // refusal done is false and adds 0 to either one.
                    done = form->Shtg(!form->isApproved());
                    (form->isApproved() ? tally.approved : tally.unapproved) += done;
                } else if (choice == 3) {
                    // Also tried on approved receipts, where the refusal is one of the expected
                    // messages.
                    done = form->deleteDocument();
                    tally.deleted += done;
                } else {
                    // A window that stays open while others work.
                    std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(20)));
                    done = form->Shtg(!form->isApproved());
                    (form->isApproved() ? tally.approved : tally.unapproved) += done;
                }
                if (done)
                    continue;
                // One expected text among the messages is enough. A failed action that showed no
                // message at all is counted as other.
                bool expected = false;
                for (const QString& text : w.dialogs.texts())
                    expected = expected || expectedRefusals.contains(text);
                if (expected)
                    ++tally.refused;
                else {
                    ++tally.other;
                    tally.unexpected << w.dialogs.texts().join(u'/');
                }
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i)
            threads.emplace_back(worker, i);
        for (std::thread& t : threads)
            t.join();

        Tally total;
        QStringList unexpected;
        for (const Tally& t : tallies) {
            total.approved += t.approved;
            total.unapproved += t.unapproved;
            total.saved += t.saved;
            total.deleted += t.deleted;
            total.refused += t.refused;
            total.other += t.other;
            unexpected << t.unexpected;
        }
        // Printed on success too, so a run shows how many of its actions really met a conflict.
        qInfo("%s, %d workers, %d s: %d approvals, %d reversals, %d saves, %d deletes, %d stale "
              "or refused, %d other failures",
              m_engine == testsupport::Engine::Sqlite ? "SQLite" : "PostgreSQL", workers, seconds,
              total.approved, total.unapproved, total.saved, total.deleted, total.refused,
              total.other);
        // Limited to the first five, to keep the failure text readable.
        QVERIFY2(total.other == 0, qPrintable(unexpected.mid(0, 5).join(QStringLiteral(" | "))));
        // Without a single approval the sums below would all be zero and the comparison would
        // prove nothing.
        QVERIFY(total.approved > 0);

        // The products started with no stock, so KCSL must equal the quantities on the receipts
        // now stored as approved. An effect that was lost or applied twice would leave a
        // difference. COALESCE gives 0 for a product on no approved receipt.
        for (const QString& product : products) {
            const Decimal expected = Decimal::fromVariant(f->store().scalar(
                QStringLiteral("SELECT COALESCE(SUM(M.SL), 0) FROM RKD_MX M JOIN RKD_ZB Z ON "
                               "Z.ID = M.ID WHERE Z.SH = 'T' AND M.SPBM = ?"),
                {product}));
            QCOMPARE(stockOf(product), expected);
        }
        const Decimal payable = Decimal::fromVariant(f->store().scalar(
            QStringLiteral("SELECT COALESCE(SUM(ZJE), 0) FROM RKD_ZB WHERE SH = 'T'")));
        const Decimal owed = Decimal::fromVariant(f->store().scalar(
            QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM RKD_ZB WHERE SH = 'T'")));
        // LJJE is compared with the sum of the totals and ZHQK with the sum of what is still owed,
        // the same order in which supplier() returns them.
        QCOMPARE(supplier(), std::make_pair(payable, owed));
        // Lines only of stored receipts.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RKD_MX M WHERE NOT EXISTS "
                                      "(SELECT 1 FROM RKD_ZB Z WHERE Z.ID = M.ID)")),
                 0);
    }
};

QINGHE_STORE_TEST(DocumentRacesTest)
#include "tst_document_races.moc"
