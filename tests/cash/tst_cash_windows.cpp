// The cash document windows on the offscreen screen, opened from their commands.
#include "cash/ui/income_expense_window.h"
#include "cash/ui/tfkd.h"
#include "cash/ui/tskd.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/shared_windows.h"
#include "masterdata/supplier_picker.h"
#include "masterdata/ui/txz_xm.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/named_child.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testsupport::child;

// Works the payment, receipt, other income and expense windows through clicks, keys and picker
// deliveries, and checks their fields, messages and stored rows. init() gives supplier 001 an open
// amount of 200 with one matching document, logs in and activates the main window. Tests run a
// command through the dispatcher, cast the result to the expected window and press ToolButton_xz
// for a new document before filling it. Approving and saving open a message box, so a
// ModalAnswerer is set up first.
class CashWindowsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    // Declared after the fixture it works on, so it would also be destroyed first if cleanup() did
    // not run.
    std::unique_ptr<Tform1> main;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The supplier's ZHQK of 200 agrees with the QK of the document inserted next: 300 less
        // the 100 in SF. The payment tests expect this as one line with 200.00 in SS.
        f->store().execute(QStringLiteral("UPDATE BM_GHS SET ZHQK = 200 WHERE BM = '001'"));
        f->store().execute(
            QStringLiteral("INSERT INTO RKD_ZB (ID, RQ, GHSBM, GHSMC, ZSL, ZJE, SF, QK, HK, SH) "
                           "VALUES ('2024111000000001', '2024-11-10', '001', '通用供货商', 2, "
                           "300, 100, 200, 0, 'T')"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        main->activateWindow();
        // Some tests read QApplication::focusWidget(), which is null as long as no window of the
        // program is active.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    // The window goes first because it still works on the fixture's store and objects.
    void cleanup()
    {
        main.reset();
        f.reset();
    }

    void paymentVoucherFromNewToApproval()
    {
        QVERIFY(main->action(QStringLiteral("paymentVoucher"))->isEnabled());
        auto* window =
            qobject_cast<Tfkd*>(main->dispatcher().run(QStringLiteral("paymentVoucher")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("付款单"));
        // isVisibleTo() tells whether the field itself is hidden inside its window, whatever the
        // state of the windows around it.
        QVERIFY(!child<QLineEdit>(window, "TXMXZ")->isVisibleTo(window));
        // The user cannot type this sum; it is filled from the lines, as the check for 200.00
        // below shows.
        QVERIFY(child<QLineEdit>(window, "SS")->isReadOnly());

        child<QToolButton>(window, "ToolButton_xz")->click();
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        QCOMPARE(code->text(), QString());
        // A new document puts the cursor into the code box, so the keys below go where a user's
        // typing would go.
        QCOMPARE(QApplication::focusWidget(), code);
        QTest::keyClicks(code, QStringLiteral("001"));
        // Leaving the box is what takes the typed code: afterwards the name is filled in and the
        // supplier's one open document appears as a line.
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QStringLiteral("通用供货商"));
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("200.00"));

        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_sh")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("审核通过成功！")});
        }
        // Approval locks the entry fields, so the amounts that were just booked cannot be edited
        // any more.
        QVERIFY(!code->isEnabled());
        QVERIFY(!child<QLineEdit>(window, "SS")->isEnabled());
        // Approving the payment of 200 takes the supplier's balance from 200 to 0.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT ZHQK FROM BM_GHS WHERE BM = '001'"))
                     .toDouble(),
                 0.0);
        {
            // An approved document is not deleted; the click brings only this refusal.
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(window, "ToolButton_sc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("当前单据已“收款确认”不能删除！")});
        }
    }

    void theSupplierPickerFillsTheLines()
    {
        auto* window =
            qobject_cast<Tfkd*>(main->dispatcher().run(QStringLiteral("paymentVoucher")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        // Stands for a choice in the supplier picker. The row is delivered to the caller
        // registered as TFKD and must have the same effect as typing the code: name, one line and
        // 200.00.
        QVERIFY(f->dm().pickerCallers().deliver(
            SupplierPicker::pickerName(), QStringLiteral("TFKD"),
            {{QStringLiteral("BM"), QStringLiteral("001")},
             {QStringLiteral("MC"), QStringLiteral("通用供货商")}}));
        QCOMPARE(child<QLineEdit>(window, "KHBM")->text(), QStringLiteral("001"));
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("200.00"));
    }

    // Income and expense share one window class, so each row names the command, the caption, the
    // kind of item and the table that must belong together.
    void incomeAndExpenseWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("itemKind");
        QTest::addColumn<QString>("table");
        // The kind travels as an int, a type Qt Test already knows, so the enum needs no metatype
        // declaration here.
        QTest::newRow("income") << "otherIncome"
                                << "其它收入单" << int(Txz_xm::Kind::Income) << "SRD_ZB";
        QTest::newRow("expense") << "expense"
                                 << "费用支出单" << int(Txz_xm::Kind::Expense) << "ZCD_ZB";
    }
    void incomeAndExpenseWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(int, itemKind);
        QFETCH(QString, table);
        QVERIFY(main->action(command)->isEnabled());
        auto* window = qobject_cast<IncomeExpenseWindow*>(main->dispatcher().run(command));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), caption);
        // The dispatcher's widget sits inside an MDI sub-window; the size and the missing maximize
        // button belong to that frame and not to the widget.
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->size(), QSize(550, 325));
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));

        child<QToolButton>(window, "ToolButton_xz")->click();
        // The first number of the day: the date 20241118 followed by 00000001.
        QCOMPARE(child<QLineEdit>(window, "Edit_ID")->text(), QStringLiteral("2024111800000001"));

        // The item picker is asked for the document's kind of item.
        Txz_xm* picker = main->shared().get<Txz_xm>();
        QVERIFY(picker);
        // The shared picker is set to the opposite kind on purpose. The check after the click can
        // then pass only if the window itself has set the right one, not because it was left over.
        picker->picker().setKind(itemKind == int(Txz_xm::Kind::Income) ? Txz_xm::Kind::Expense
                                                                       : Txz_xm::Kind::Income);
        {
            ModalAnswerer answerer({});
            child<QToolButton>(window, "xmxz")->click();
        }
        QCOMPARE(int(picker->picker().kind()), itemKind);
        // The window's object name is the caller's name, so the same line serves both kinds of
        // window. Only MC is delivered, and that is enough to fill XM.
        QVERIFY(f->dm().pickerCallers().deliver(window->objectName(),
                                                {{QStringLiteral("MC"), QStringLiteral("杂项")}}));
        QCOMPARE(child<QLineEdit>(window, "XM")->text(), QStringLiteral("杂项"));

        QLineEdit* amount = child<QLineEdit>(window, "JE");
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("-50"));
        QTest::keyClick(amount, Qt::Key_Return); // moves on, which takes the amount
        // A negative amount is accepted and shown in red; -50 is stored with its sign below.
        QCOMPARE(amount->palette().color(QPalette::Text), QColor(Qt::red));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(window, "ToolButton_bc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        }
        // Needs no condition, because the fixture is fresh and this is the only document saved in
        // the table.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT JE FROM %1").arg(table)).toInt(), -50);

        // Unsaved work asks before closing.
        child<QPlainTextEdit>(window, "BZ")->setPlainText(QStringLiteral("改过"));
        {
            // The changed remark makes the document unsaved again. Answering No refuses the close,
            // so close() returns false.
            ModalAnswerer answerer({QMessageBox::No});
            QVERIFY(!window->close());
            QCOMPARE(answerer.seen,
                     QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
        }
    }

    void receiptVoucherFromTheMemberPickerToApproval()
    {
        // The member starts with 100 in ZHQK and 300 in ZHYE. The sale below carries the same open
        // amount: 300 less the 200 in SS leaves 100.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_KH (BM, MC, ZHQK, ZHYE) VALUES ('M001', '王芳', 100, 300)"));
        f->store().execute(QStringLiteral(
            "INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, ZSL, ZJE, SS, QK, HK, YYSH, SH) "
            "VALUES ('2024110100000001', '2024-11-01', 'M001', '王芳', 1, 300, "
            "200, 100, 0, 'T', 'T')"));
        QVERIFY(main->action(QStringLiteral("receiptVoucher"))->isEnabled());
        auto* window =
            qobject_cast<Tskd*>(main->dispatcher().run(QStringLiteral("receiptVoucher")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("收款单"));
        child<QToolButton>(window, "ToolButton_xz")->click();
        // Delivered after the new document was started, so that the member's name, the 300.00 in
        // TYE and the one open line go into that document.
        QVERIFY(f->dm().pickerCallers().deliver(QStringLiteral("TSKD"),
                                                {{QStringLiteral("BM"), QStringLiteral("M001")},
                                                 {QStringLiteral("MC"), QStringLiteral("王芳")}}));
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QStringLiteral("王芳"));
        QCOMPARE(child<QLineEdit>(window, "TYE")->text(), QStringLiteral("300.00"));
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("100.00"));
        // Ticking the box moves the whole sum from SS to CS: 100.00 becomes 0.00 in one and 100.00
        // in the other.
        child<QCheckBox>(window, "CheckBox3")->setChecked(true);
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("0.00"));
        QCOMPARE(child<QLineEdit>(window, "CS")->text(), QStringLiteral("100.00"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_sh")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("审核通过成功！")});
        }
        QVERIFY(!child<QCheckBox>(window, "CheckBox3")->isEnabled());
        // The 100 in CS is taken from the member's balance on approval: 300 less 100 leaves 200.
        QCOMPARE(child<QLineEdit>(window, "TYE")->text(), QStringLiteral("200.00"));
    }

    void aPaymentBeyondWhatIsOwedIsRefusedInTheGrid()
    {
        auto* window =
            qobject_cast<Tfkd*>(main->dispatcher().run(QStringLiteral("paymentVoucher")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        // Enters the supplier through the form directly, without typing; the lines must be loaded
        // before a cell can be edited.
        QVERIFY(window->form().counterpartEntered(QStringLiteral("001")));
        DataGrid* grid = child<DataGrid>(window, "DBGridEh1");
        // The column is looked up by field name, so the test does not depend on the order of the
        // grid's columns.
        const QModelIndex paid =
            grid->model()->index(0, window->form().lines().fieldIndex(QStringLiteral("BCSK")));
        grid->setFocus();
        grid->setCurrentIndex(paid);
        grid->edit(paid);
        // Opening the cell for editing moves the focus to its editor, which is how the test gets
        // hold of it. This too depends on the window being active.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // 250 is more than the 200 still open on the document.
        editor->setText(QStringLiteral("250"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            QTest::keyClick(editor, Qt::Key_Return);
            // The box may come after the key press has returned, so it is awaited inside the block
            // where the answerer lives. Its text must name the document concerned.
            QTRY_COMPARE(answerer.seen.size(), 1);
            QVERIFY2(answerer.seen.first().contains(QStringLiteral("2024111000000001")),
                     qPrintable(answerer.seen.first()));
        }
        // The refused entry leaves the line at 200, and the total in SS with it.
        QCOMPARE(window->form().lines().value(0, QStringLiteral("BCSK")).value<Decimal>(),
                 Decimal::fromInt(200));
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("200.00"));
    }
};

QINGHE_TEST(CashWindowsTest)
#include "tst_cash_windows.moc"
