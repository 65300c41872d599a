// The member-account document windows on the offscreen screen, opened from
// their commands: typing, the member search and picker, the approval buttons.
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/txzjfsp.h"
#include "masterdata/ui/txzkh.h"
#include "memberaccounts/ui/tczd.h"
#include "memberaccounts/ui/tdxjfd.h"
#include "support/light_window_host.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/named_child.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testsupport::child;

// Plays a clerk at the top-up and points-redemption windows and checks the member row after each
// approval or cancel. init() seeds two members and one gift in a fresh SQLite store and logs in
// the main window, whose dispatcher opens the document windows. Widgets are found by object name,
// and member() reads the stored figures of member 0001 past the user interface. Modal pickers and
// message boxes block the test, so a timer or a ModalAnswerer is put in place before the action
// that opens them.
class MemberAccountWindowsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

    // Reads one column of member 0001 straight from the store. The column name is spliced into the
    // SQL because an identifier cannot be bound, so pass literals. Going through Decimal gives
    // plain number text such as 1220, whatever type the store returns.
    QString member(const char* column)
    {
        return Decimal::fromVariant(
                   f->store().scalar(QStringLiteral("SELECT %1 FROM BM_KH WHERE BM = '0001'")
                                         .arg(QLatin1String(column))))
            .toString();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // Both names begin with 张, so that text finds two members, while 912345 occurs in the
        // first one's phone number alone. Member 0001 starts with a balance of 20 and 5 points.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_KH (BM, KH, MC, JP, DH, ZHYE, ZJF, DXJF, SYJF, TSJ) VALUES "
            "('0001', 'K100', '张三', 'ZS', '13912345678', 20, 5, 0, 5, 0), "
            "('0002', 'K200', '张四', 'ZS', '13822221111', 0, 0, 0, 0, 0)"));
        // The gift costs 2 points, the figure the redemption test subtracts.
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES ('J01', '相框', '个', 2, 10)"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        main->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the tests below compare it.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        // The main window works on the fixture's data, so it goes first.
        main.reset();
        f.reset();
    }

    void topUpFromNewToApprovalAndBack()
    {
        QVERIFY(main->action(QStringLiteral("memberTopUp"))->isEnabled());
        auto* window = qobject_cast<TCZD*>(main->dispatcher().run(QStringLiteral("memberTopUp")));
        QVERIFY(window);
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->size(), QSize(550, 325));
        QCOMPARE(sub->pos(), QPoint(0, 0));

        child<QToolButton>(window, "ToolButton_xz")->click();
        QCOMPARE(child<QLineEdit>(window, "Edit_ID")->text(), QStringLiteral("2024111800000001"));
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        QCOMPARE(QApplication::focusWidget(), code);
        // The phone number finds the member; Enter moves on.
        QTest::keyClicks(code, QStringLiteral("912345"));
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(code->text(), QStringLiteral("0001"));
        QCOMPARE(child<QLineEdit>(window, "KH")->text(), QStringLiteral("张三"));
        // Money is shown with two decimals, points without.
        QCOMPARE(child<QLineEdit>(window, "ZHYE")->text(), QStringLiteral("20.00"));
        QCOMPARE(child<QLineEdit>(window, "SYJF")->text(), QStringLiteral("5"));

        QLineEdit* amount = child<QLineEdit>(window, "JE");
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("1000"));
        QTest::keyClick(amount, Qt::Key_Return);
        // The bonus box is still empty and counts as nothing in the total.
        QCOMPARE(child<QLineEdit>(window, "ZJE")->text(), QStringLiteral("1000.00"));
        QLineEdit* bonus = child<QLineEdit>(window, "ZS");
        QCOMPARE(QApplication::focusWidget(), bonus);
        QTest::keyClicks(bonus, QStringLiteral("200"));
        QTest::keyClick(bonus, Qt::Key_Return);
        // 1000 paid plus 200 bonus.
        QCOMPARE(child<QLineEdit>(window, "ZJE")->text(), QStringLiteral("1200.00"));
        QLineEdit* points = child<QLineEdit>(window, "ZSJF");
        QCOMPARE(QApplication::focusWidget(), points);
        // No Enter and no change of focus follows, since click() does not move the focus; approval
        // must still count the 50 as typed.
        QTest::keyClicks(points, QStringLiteral("50"));
        // Paid by card: the cash-up counts it apart from the cash.
        auto* method = child<QComboBox>(window, "FS");
        QCOMPARE(method->currentText(), QStringLiteral("现金"));
        // This way of paying must not be among the choices for a top-up.
        QCOMPARE(method->findText(QStringLiteral("充值抵扣")), -1);
        method->setCurrentText(QStringLiteral("刷卡"));

        auto* approve = child<QPushButton>(window, "BitBtn_sh");
        auto* cancel = child<QPushButton>(window, "BitBtn_fsh");
        QVERIFY(approve->isEnabled());
        QVERIFY(!cancel->isEnabled());
        {
            // The answerer lives in its own block, so each message is checked against a fresh
            // list.
            ModalAnswerer answerer({QMessageBox::Ok});
            approve->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("审核成功！")});
        }
        // 20 before, plus 1000 and the bonus 200; the points go from 5 to 55.
        QCOMPARE(member("ZHYE"), QStringLiteral("1220"));
        QCOMPARE(member("SYJF"), QStringLiteral("55"));
        QVERIFY(!approve->isEnabled());
        QVERIFY(cancel->isEnabled());
        // An approved document is locked: the figures turn read-only until the approval is
        // cancelled.
        QVERIFY(amount->isReadOnly());
        QVERIFY(!method->isEnabled());
        // Needs no WHERE, as the fresh store holds this one top-up.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT FS FROM CZD_ZB")).toString(),
                 QStringLiteral("刷卡"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(window, "ToolButton_sc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("当前单据已“审核”不能删除！")});
        }
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            cancel->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("取消审核成功！")});
        }
        // The cancel takes off 1200 and 50 again, which gives the seeded 20 and 5.
        QCOMPARE(member("ZHYE"), QStringLiteral("20"));
        QCOMPARE(member("SYJF"), QStringLiteral("5"));
        QVERIFY(approve->isEnabled());
        QVERIFY(!amount->isReadOnly());
    }

    void severalMembersOpenThePickerWithTheText()
    {
        auto* window = qobject_cast<TCZD*>(main->dispatcher().run(QStringLiteral("memberTopUp")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        Txzkh* picker = main->shared().get<Txzkh>();
        QVERIFY(picker);
        QString searched;
        // Queued before Enter is pressed, because that key press does not return until the modal
        // picker closes. The choice is made from inside the picker's loop.
        QTimer::singleShot(0, picker, [&] {
            searched = picker->filterBox()->text();
            // The picker's choice goes to the window.
            RowTableModel& rows = picker->picker().rows();
            // Looks the member up by code, so the test does not depend on the order of the rows.
            for (int row = 0; row < rows.rowCount(); ++row)
                if (rows.value(row, QStringLiteral("BM")).toString() == QLatin1String("0002"))
                    picker->picker().choose(row);
            picker->accept();
        });
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        code->setText(QStringLiteral("张"));
        QTest::keyClick(code, Qt::Key_Return);
        // Filled by the timer, so it also proves that the picker opened with the typed text as its
        // filter.
        QCOMPARE(searched, QStringLiteral("张"));
        QCOMPARE(code->text(), QStringLiteral("0002"));
        QCOMPARE(child<QLineEdit>(window, "KH")->text(), QStringLiteral("张四"));
        QCOMPARE(child<QLineEdit>(window, "ZHYE")->text(), QStringLiteral("0.00"));
    }

    void redemptionThroughTheMemberAndGiftPickers()
    {
        QVERIFY(main->action(QStringLiteral("pointsRedemption"))->isEnabled());
        auto* window =
            qobject_cast<TDXJFD*>(main->dispatcher().run(QStringLiteral("pointsRedemption")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("兑换积分单"));
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QCOMPARE(sub->size(), main->workArea()->viewport()->size() - QSize(6, 4));
        // Asks whether the box itself is hidden within the window, whether or not the window is on
        // screen.
        QVERIFY(!child<QLineEdit>(window, "TXMXZ")->isVisibleTo(window));

        child<QToolButton>(window, "ToolButton_xz")->click();
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        QCOMPARE(QApplication::focusWidget(), code);
        // The member picker's choice shows the redeemable points.
        QVERIFY(f->dm().pickerCallers().deliver(QStringLiteral("TDXD"),
                                                {{QStringLiteral("BM"), QStringLiteral("0001")},
                                                 {QStringLiteral("MC"), QStringLiteral("张三")}}));
        QCOMPARE(code->text(), QStringLiteral("0001"));
        QCOMPARE(child<QLineEdit>(window, "Edit_kdhjf")->text(), QStringLiteral("5"));

        // The gift picker from the code's ellipsis fills the current line.
        TXZJFSP* gifts = main->shared().get<TXZJFSP>();
        QVERIFY(gifts);
        window->form().insertLine();
        // The picked gift goes to the current line, so the new line is made current first.
        window->form().lines().setCurrentRow(0);
        // Must be waiting before the signal below opens the picker; it takes the first row, the
        // one gift seeded.
        QTimer::singleShot(50, gifts, [gifts] {
            gifts->picker().choose(0);
            gifts->accept();
        });
        // Emits the grid's signal directly, in place of a click on the button in row 0, column 2.
        // The line is already filled when the emit returns.
        Q_EMIT window->grid()->ellipsisClicked(0, 2);
        QCOMPARE(window->form().lines().value(0, QStringLiteral("SPMC")).toString(),
                 QStringLiteral("相框"));
        // One gift at 2 points.
        QCOMPARE(child<QLineEdit>(window, "BCJF")->text(), QStringLiteral("2"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_sh")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("审核通过成功！")});
        }
        // Approval moves the 2 points: the remaining ones go from 5 to 3, the redeemed ones from 0
        // to 2.
        QCOMPARE(member("SYJF"), QStringLiteral("3"));
        QCOMPARE(member("DXJF"), QStringLiteral("2"));
        QVERIFY(!code->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_fsh")->isEnabled());
    }

    void ctrlKeypadZeroRunsTheReceiptQuery()
    {
        // A light host in place of the main window records the commands it is asked to run. It is
        // declared before the window, so it outlives it.
        testsupport::LightWindowHost host(f->dm());
        host.show();
        TCZD window(host);
        window.show();
        // The key goes to an edit box inside the window, so the shortcut must work while a figure
        // is being typed.
        QTest::keyClick(child<QLineEdit>(&window, "JE"), Qt::Key_0,
                        Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(host.commands, QStringList{QStringLiteral("receiptVoucherQuery")});
        // The zero of the main key row lacks the keypad modifier and must not run the command, so
        // the count stays 1.
        QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(host.commands.size(), 1);
    }
};

QINGHE_TEST(MemberAccountWindowsTest)
#include "tst_member_account_windows.moc"
