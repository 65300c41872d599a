// The sales return window on the offscreen screen, opened from its command.
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/txzkh.h"
#include "photoorders/ui/txtd.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/named_child.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

using testsupport::child;

// Qt Test calls init before and cleanup after each private slot, so a test starts from a fresh
// SQLite store holding one product and two customers, with a logged-in main window on top. The
// tests drive the child widgets by object name, then compare three places: the widgets, the form
// behind them and the stored rows.
class SalesReturnWindowTest : public QObject
{
    Q_OBJECT
private:
    // Declared before the main window, which is built from it. Members are destroyed in reverse
    // order, so the window goes first even without cleanup.
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

    // Gives null when the command returns no Txtd, so callers check the pointer before using it.
    Txtd* open()
    {
        return qobject_cast<Txtd*>(main->dispatcher().run(QStringLiteral("salesReturn")));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The opening stock is 4 at a cost of 35, hence the amount 140. The approval test watches
        // KCSL go from 4 to 5 and back.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LSJ, CBJJ, TDZ, TJF, SLHS, KCSL, KCJE) "
                           "VALUES ('0101', '欧式相框', 'OSXK', 300, 35, 1, 1, 1, 4, 140)"));
        // Both phone numbers contain 138, but only the one of H001 contains 0000001. The search
        // test relies on this to get a single match and then several.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_KH (BM, MC, JP, DH, JG, ZK) VALUES ('H001', '王芳', 'WF', "
            "'13800000001', '售价二', 0.9), ('H002', '王丽', 'WL', '13800000002', '原价', NULL)"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        // setFocus and the focus changes caused by Tab only take effect in an active window, so
        // the tests must not start earlier.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        main.reset(); // deleting asks no close questions
        f.reset();
    }

    void theMenuItemOpensTheReturn()
    {
        QAction* item = main->findChild<QAction*>(QStringLiteral("salesReturn"));
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        item->trigger();
        auto* window = qobject_cast<Txtd*>(main->workArea()->activeSubWindow()->widget());
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("销售退货单"));
        // The parent is the QMdiSubWindow, so the size includes its frame and title bar.
        QCOMPARE(window->parentWidget()->size(), QSize(858, 505));
        QCOMPARE(window->parentWidget()->pos(), QPoint(0, 0));
    }

    void aWalkInReturnFromNewToApproval()
    {
        Txtd* window = open();
        QVERIFY(window);
        for (const char* name :
             {"Edit_id", "KHBM", "KHMC", "zdr", "TXMXZ", "YS", "SF", "WF", "HK", "JF"})
            QVERIFY2(child<QLineEdit>(window, name), name);
        QVERIFY(child<QComboBox>(window, "ComboBox1"));
        QCOMPARE(child<QPushButton>(window, "BitBtn_sh")->text(), QStringLiteral("审核通过"));
        QCOMPARE(child<QPushButton>(window, "BitBtn_fsh")->text(), QStringLiteral("取消审核"));

        // A new document has its number, the walk-in customer 999 and the logged-in user's name
        // filled in before anything is typed.
        child<QToolButton>(window, "ToolButton_xz")->click();
        QVERIFY(!child<QLineEdit>(window, "Edit_id")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(window, "KHBM")->text(), QStringLiteral("999"));
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QStringLiteral("普通客户"));
        QCOMPARE(child<QLineEdit>(window, "zdr")->text(), QStringLiteral("系统管理员"));
        // The walk-in customer's name is typed.
        QLineEdit* name = child<QLineEdit>(window, "KHMC");
        QVERIFY(!name->isReadOnly());
        // Without the selection the typed letters would join the default name instead of replacing
        // it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Li"));
        // Read from the form rather than the box, to show that the typing reached the document's
        // header.
        QCOMPARE(window->form().headerText(QStringLiteral("KHMC")), QStringLiteral("Li"));

        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        quick->setFocus();
        // Typed in lower case although the product's initials are stored as OSXK. Return adds the
        // line and empties the box for the next entry.
        QTest::keyClicks(quick, QStringLiteral("osxk"));
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(quick->text(), QString());
        // One piece at the retail price of 300 is taken as refunded in full, which leaves nothing
        // owed.
        QCOMPARE(child<QLineEdit>(window, "YS")->text(), QStringLiteral("300.00"));
        QCOMPARE(child<QLineEdit>(window, "SF")->text(), QStringLiteral("300.00"));
        QCOMPARE(child<QLineEdit>(window, "WF")->text(), QStringLiteral("0.00"));
        QCOMPARE(child<QLineEdit>(window, "HK")->text(), QStringLiteral("0.00"));

        // The refund box moves what is still owed.
        QLineEdit* refund = child<QLineEdit>(window, "SF");
        refund->setFocus();
        refund->selectAll();
        QTest::keyClicks(refund, QStringLiteral("200"));
        // 300 - 200 = 100, and the box already shows it while the focus is still in the refund
        // box.
        QCOMPARE(child<QLineEdit>(window, "WF")->text(), QStringLiteral("100.00"));

        {
            // The answerer has to exist before the click, because a modal message box keeps
            // click() from returning until it is answered.
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(window, "ToolButton_bc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        }
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT QK FROM XTD_ZB WHERE ID = ?"),
                             {window->form().number()})
                     .toInt(),
                 100);
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT KHMC FROM XTD_ZB WHERE ID = ?"),
                             {window->form().number()})
                     .toString(),
                 QStringLiteral("Li"));

        {
            ModalAnswerer approval({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_sh")->click();
            QCOMPARE(approval.seen, QStringList{QStringLiteral("审核通过成功！")});
        }
        // The returned piece goes back into stock: 4 + 1 = 5.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = '0101'")).toInt(),
            5);
        QVERIFY(!child<QPushButton>(window, "BitBtn_sh")->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_fsh")->isEnabled());
        for (const char* locked : {"SF", "KHBM", "TXMXZ"})
            QVERIFY2(!child<QLineEdit>(window, locked)->isEnabled(), locked);
        QVERIFY(!child<QToolButton>(window, "khxz")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "BitBtn1")->isEnabled());
        // The name box is made read-only on approval, while the boxes checked above are disabled.
        QVERIFY(child<QLineEdit>(window, "KHMC")->isReadOnly());
        QCOMPARE(child<DataGrid>(window, "DBGridEh1")->editTriggers(),
                 QAbstractItemView::NoEditTriggers);

        {
            ModalAnswerer cancel({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_fsh")->click();
            QCOMPARE(cancel.seen, QStringList{QStringLiteral("取消审核成功！")});
        }
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = '0101'")).toInt(),
            4);
        QVERIFY(child<QLineEdit>(window, "SF")->isEnabled());
        // The customer is still the walk-in one, so the name can be typed again once the approval
        // is cancelled.
        QVERIFY(!child<QLineEdit>(window, "KHMC")->isReadOnly());
    }

    // A typed code searches code, card, name, initials and phone; several
    // matches open the member picker on the text.
    void aTypedCustomerCodeIsSearched()
    {
        Txtd* window = open();
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        QLineEdit* code = child<QLineEdit>(window, "KHBM");

        code->setFocus();
        code->selectAll();
        QTest::keyClicks(code, QStringLiteral("0000001"));
        // The search runs when the focus leaves the box.
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(window->form().headerText(QStringLiteral("KHBM")), QStringLiteral("H001"));
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QStringLiteral("王芳"));
        // A member's name comes from the customer record, so it cannot be typed over as the
        // walk-in name can.
        QVERIFY(child<QLineEdit>(window, "KHMC")->isReadOnly());
        // The member's price level and discount.
        QCOMPARE(child<QComboBox>(window, "ComboBox1")->currentText(), QStringLiteral("2"));
        // Computed as 9 / 10 in Decimal, so the comparison with the stored 0.9 involves no binary
        // rounding.
        QCOMPARE(window->rules().customerDiscount(), Decimal::fromInt(9) / Decimal::fromInt(10));

        QString searched;
        // Set before the key press, since the modal picker blocks keyClick until it closes; the
        // timer fires inside the picker's own event loop. If no picker is open, the text stays
        // empty and the comparison below fails.
        QTimer::singleShot(50, [&searched] {
            auto* picker = qobject_cast<Txzkh*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            searched = picker->filterBox()->text();
            picker->chooseCurrent();
        });
        code->setFocus();
        code->selectAll();
        QTest::keyClicks(code, QStringLiteral("138"));
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(searched, QStringLiteral("138"));
        QVERIFY(!window->form().headerText(QStringLiteral("KHBM")).isEmpty());
        // Either customer may be the picker's current row, so only the shared first letter is
        // checked. It also rules out a leftover "138".
        QVERIFY(window->form().headerText(QStringLiteral("KHBM")).startsWith(u'H'));
    }
};

QINGHE_TEST(SalesReturnWindowTest)
#include "tst_sales_return_window.moc"
