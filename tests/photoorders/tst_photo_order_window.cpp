// The photo order window on the offscreen screen, opened from the main
// window's command: its layout and key legend, the keys, the customer and
// quick select, and the rights it shows.
#include "foundation/password_hash.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/shared_windows.h"
#include "masterdata/ui/txspx.h"
#include "masterdata/ui/txzsp.h"
#include "photoorders/ui/txsd.h"
#include "photoorders/ui/txsdjz.h"
#include "reports/ui/tgg_dj.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/named_child.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testsupport::child;

namespace {

// Decodes a UTF-8 byte string at run time. QStringLiteral takes a literal only, so texts held in a
// const char* variable, like the form names looped over in the design test, have to go through
// here.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Drives the real window from outside: init() logs a main window in over a fresh fixture, open()
// runs the menu command on it, and the tests then press keys and compare three places, the
// widgets, the window's form() and the rows in the store. Modal windows block the call that opens
// them, so whatever answers them (a ModalAnswerer or a QTimer::singleShot) is set up before the
// key press or click.
class PhotoOrderWindowTest : public QObject
{
    Q_OBJECT
private:
    // Declared before the main window so that it is destroyed after it: members go in reverse
    // order, and cleanup() keeps the same order by hand.
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

    // Null when the command is missing, when it is disabled for the logged-in user, or when the
    // dispatcher yields something other than a Txsd. Callers therefore check the result with
    // QVERIFY before touching it.
    Txsd* open()
    {
        QAction* item = main->action(QStringLiteral("photoOrder"));
        if (!item || !item->isEnabled())
            return nullptr;
        auto* window = qobject_cast<Txsd*>(main->dispatcher().run(QStringLiteral("photoOrder")));
        // One turn of the event loop, so that events posted while the window opened are handled
        // before the test looks at it.
        if (window)
            QTest::qWait(0);
        return window;
    }
    /// Logs in through the login window as employee 001 with these rights.
    void loginAsClerk(const QString& rights)
    {
        // The administrator's main window from init() is destroyed first, so the clerk's login
        // starts without it on the same fixture.
        main.reset();
        // The three question marks take the name, the password's hash and the rights text, in that
        // order. The login below types the plain password, so the stored hash has to match it.
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QXQT) "
                                          "VALUES ('001', ?, 'clerk', ?, '', ?)"),
                           {u("李店员"), PasswordHash::hash(QStringLiteral("clerk-pass")), rights});
        // Nothing is checked here, as a QVERIFY in a helper would leave only the helper. Tests
        // check main themselves afterwards.
        main = testsupport::loggedInMainWindow(*f, QStringLiteral("clerk"),
                                               QStringLiteral("clerk-pass"));
    }
    // The labels share one object name, so they are found as a group. The texts come in the order
    // findChildren meets them, which makes the comparison in the layout test one of order as well
    // as wording.
    static QStringList legend(Txsd* window)
    {
        QStringList texts;
        for (QLabel* label : window->findChildren<QLabel*>(QStringLiteral("keyLegend")))
            texts << label->text();
        return texts;
    }

private slots:
    // Runs before each test function and again for each data row, so no order or employee carries
    // over. The prices are what the totals below are built from: 88 for 1001, 30 for 1002 and 45
    // for 1003.
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The one product whose initials are SJXC, so typing them in the quick box gives a single
        // match and adds a line without a list.
        addProduct(f->store(), QStringLiteral("1001"), u("水晶相册"), QString(),
                   {{QStringLiteral("JP"), QStringLiteral("SJXC")},
                    {QStringLiteral("LSJ"), 88},
                    {QStringLiteral("TDZ"), true},
                    {QStringLiteral("TJF"), true},
                    {QStringLiteral("SLHS"), true}});
        // This product and the next both have initials starting with MZ, which is what makes "MZ"
        // ambiguous in the picker test.
        addProduct(f->store(), QStringLiteral("1002"), u("木质相框"), QString(),
                   {{QStringLiteral("JP"), QStringLiteral("MZXK")}, {QStringLiteral("LSJ"), 30}});
        addProduct(f->store(), QStringLiteral("1003"), u("木质摆台"), QString(),
                   {{QStringLiteral("JP"), QStringLiteral("MZBT")}, {QStringLiteral("LSJ"), 45}});
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        // Keyboard focus and QApplication::focusWidget() depend on an active window, so the tests
        // wait for activation before they send keys.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    // Also runs after a failed test. The main window works on the fixture's store, so it has to go
    // first.
    void cleanup()
    {
        main.reset();
        f.reset();
    }

    // Looks at a window in which no order has been started: no F1 is pressed here.
    void layoutAndKeyLegend()
    {
        Txsd* window = open();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), u("照相取件单"));
        QCOMPARE(legend(window),
                 QStringList({u("新  增：F1"), u("选择客户：F2"), u("快捷选择：F3"),
                              u("收  款：F4"), u("照相审核：/或F5(打印)、F6（不打印）"),
                              u("取件确认：F7"), u("弹出钱箱：F8 （仅管理员可用）")}));
        QCOMPARE(child<QLineEdit>(window, "ZHYE")->text(), QStringLiteral("0.00"));
        QCOMPARE(child<QLineEdit>(window, "ZHQK")->text(), QStringLiteral("0.00"));
        // The staff name doubles as the failure message, so a failure tells which of the five
        // boxes is not editable.
        for (const char* staff : {"JBR", "SYR", "SYZL", "HZR", "HQR"})
            QVERIFY2(child<QComboBox>(window, staff)->isEditable(), staff);
        QComboBox* level = child<QComboBox>(window, "ComboBox1");
        QCOMPARE(level->count(), 6);
        QCOMPARE(level->itemText(0), QStringLiteral("0"));
        QCOMPARE(level->itemText(5), QStringLiteral("5"));
        QCOMPARE(child<QComboBox>(window, "TXXZ")->placeholderText(), u("套系选择"));
        QCOMPARE(child<QGroupBox>(window, "GroupBox1")->title(), u("已收金额"));
        // A line edit in spite of its object name. It is disabled from the start; the approval
        // test later finds text in it.
        QVERIFY(!child<QLineEdit>(window, "ComboBox2")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "Button_sbjf")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "Button_qxsb")->isEnabled());
        // The captions are gathered first and compared as one list, so a button with the wrong
        // text shows up by its index.
        QStringList buttons;
        for (const char* name : {"BitBtn_YY", "BitBtn_FYY", "BitBtn_sh", "BitBtn_fsh", "BitBtn_qx",
                                 "BitBtn_fqx", "BitBtn_WC", "BitBtn_WWC", "BitBtn_dy", "BitBtn_lc",
                                 "BitBtn_yydy", "BitBtn_qjdy", "BitBtn_dysz", "TTJKH"})
            buttons << child<QPushButton>(window, name)->text();
        QCOMPARE(buttons, QStringList({u("预约审核"), u("取消预约"), u("照相审核"), u("取消审核"),
                                       u("取件确认"), u("取件反确认"), u("完成"), u("取消"),
                                       u("照相打印"), u("流程打印"), u("预约打印"), u("取件打印"),
                                       u("打印设置"), u("添加新客户")}));
        QVERIFY(!window->findChildren<QLabel*>().isEmpty());
        bool hint = false, note = false;
        // The two hints are searched by text over all labels, since either may sit on any of them;
        // |= keeps a hit once it is found.
        for (QLabel* label : window->findChildren<QLabel*>()) {
            hint |= label->text() == u("可直接输入编码、条码、简拼进行选择！也可直接输入数量！");
            note |= label->text() == u("收款、找零在点审核按钮后跳出");
        }
        QVERIFY(hint);
        QVERIFY(note);

        // The grid's columns in order; the hidden and the read-only ones.
        RowTableModel& lines = window->form().lines();
        // Hidden columns are skipped and field names upper-cased, so the comparison covers the
        // visible order and not the spelling's case. JJ and ML are in the expected list because
        // init() logs in with the cost right; without it they are hidden, as the rights test
        // checks.
        QStringList shown;
        for (int c = 0; c < lines.columnCount(); ++c) {
            if (!lines.column(c).hidden)
                shown << lines.column(c).field.toUpper();
        }
        QCOMPARE(shown, QStringList({"SPBM", "SPMC", "SLHS", "XH", "DW", "SCCJ", "ZQDJ", "SL", "MJ",
                                     "ZK", "DJ", "JE", "JJ", "ML", "BZ", "MXJF"}));
        // Checked both ways: a visible read-only column must have a fill colour, and a visible
        // editable one must have none.
        for (int c = 0; c < lines.columnCount(); ++c) {
            const GridColumn& column = lines.column(c);
            if (!column.hidden)
                QCOMPARE(column.fillColor.isValid(), column.readOnly);
        }
    }

    // Follows one order through the quick box: F1, a line by initials, a quantity, then a text
    // that matches nothing. The box has to be empty after each entry, because keyClicks appends to
    // what is there.
    void f1StartsAnOrderAndQuickSelectAddsLines()
    {
        Txsd* window = open();
        QVERIFY(window);
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QVERIFY(!window->form().number().isEmpty());
        QCOMPARE(child<QLineEdit>(window, "Edit_id")->text(), window->form().number());
        // A new order starts on the walk-in customer 999, whose name stays editable, unlike a
        // member's name in the customer tests.
        QCOMPARE(child<QLineEdit>(window, "KHBM")->text(), QStringLiteral("999"));
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), u("普通客户"));
        QVERIFY(!child<QLineEdit>(window, "KHMC")->isReadOnly()); // the walk-in's name
        // The staff boxes are prefilled with the name of the logged-in user, who is the
        // administrator after init().
        QCOMPARE(child<QComboBox>(window, "JBR")->currentText(), u("系统管理员"));
        QCOMPARE(child<QComboBox>(window, "HZR")->currentText(), u("系统管理员"));
        // F1 moves the focus from the number box to the quick box, so products can be typed
        // straight away.
        QCOMPARE(QApplication::focusWidget(), quick);

        // One match adds a line; a small number is the current line's quantity.
        QTest::keyClicks(quick, QStringLiteral("SJXC"));
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(window->form().lines().value(0, QStringLiteral("SPBM")).toString(),
                 QStringLiteral("1001"));
        QCOMPARE(quick->text(), QString());
        // One piece at 88 gives 88.00.
        QCOMPARE(child<QLineEdit>(window, "ZJE")->text(), QStringLiteral("88.00"));
        // "3" is read as a quantity and not as a product search: the row count stays 1 and the
        // total becomes 3 x 88 = 264.00.
        QTest::keyClicks(quick, QStringLiteral("3"));
        // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so both codes
        // have to be handled by the box.
        QTest::keyClick(quick, Qt::Key_Enter, Qt::KeypadModifier); // the keypad's Enter too
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "ZJE")->text(), QStringLiteral("264.00"));

        // Nothing matches: said so, no line.
        {
            // The message box appears while keyClick is still running, so the answerer has to
            // exist before the key is pressed.
            ModalAnswerer answerer({QMessageBox::Ok});
            QTest::keyClicks(quick, QStringLiteral("NOSUCH"));
            QTest::keyClick(quick, Qt::Key_Return);
            QCOMPARE(answerer.seen, QStringList{u("您输入的商品不存在！")});
        }
        QCOMPARE(window->form().lines().rowCount(), 1);
    }

    // Covers the two ways a picker opens from the quick box: an ambiguous text opens the match
    // list, an empty box opens the full picker. They differ in when the line appears: after the
    // choice in the first case, before it in the second.
    void severalMatchesAndAnEmptyBoxOpenTheProductPickers()
    {
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        RowTableModel& lines = window->form().lines();

        // Two products' initials start with MZ: the match list, its choice a new line.
        auto* matches = main->shared().get<Txspx>();
        QTest::keyClicks(quick, QStringLiteral("MZ"));
        QTest::keyClick(quick, Qt::Key_Return);
        // Polled rather than checked once, as the list may become visible only after keyClick has
        // returned.
        QTRY_VERIFY(matches->isVisible());
        QCOMPARE(matches->grid()->model()->rowCount(), 2);
        QTest::keyClick(matches->grid(), Qt::Key_Return);
        QCOMPARE(lines.rowCount(), 1);
        // Either match will do: the prefix "100" fits both 1002 and 1003, so the test does not
        // depend on how the list is sorted.
        QVERIFY(
            lines.value(0, QStringLiteral("SPBM")).toString().startsWith(QStringLiteral("100")));
        QCOMPARE(quick->text(), QString());

        // The empty box: a blank line first, then the picker for "txsd" fills it.
        {
            // No answers are given, so the picker is recorded by its name under "unexpected". That
            // it turned up at all is the point of this check.
            ModalAnswerer answerer({});
            QTest::keyClick(quick, Qt::Key_Return);
            QCOMPARE(answerer.unexpected, QStringList{QStringLiteral("TXZSP")});
        }
        // The blank line was added before any choice was made, and it is the current one (index
        // 1), so the picked product has a place to go.
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.currentRow(), 1);
        // Hands over a product row in place of a click in the picker. With LINE set to "current"
        // it fills the blank line instead of adding one, so the count stays at 2.
        QVERIFY(f->dm().pickerCallers().deliver(
            QStringLiteral("txsd"), {{QStringLiteral("SPBM"), QStringLiteral("1001")},
                                     {QStringLiteral("LINE"), QStringLiteral("current")}}));
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("1001"));
    }

    // One added line is enough to count as unsaved work.
    void closingUnsavedWorkAsksFirst()
    {
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        QTest::keyClicks(quick, QStringLiteral("1002"));
        QTest::keyClick(quick, Qt::Key_Return);
        {
            // With No the close is refused: close() returns false and the window must still be
            // visible afterwards.
            ModalAnswerer answerer({QMessageBox::No});
            QVERIFY(!window->close());
            QCOMPARE(answerer.seen, QStringList{u("当前还没有保存，是否关闭当前窗口？")});
        }
        QVERIFY(window->isVisible());
        // Lives to the end of the function, so it is still in place when close() asks the question
        // a second time.
        ModalAnswerer answerer({QMessageBox::Yes});
        QVERIFY(window->close());
    }

    // The modifier decides: an asterisk key without one leaves the box empty, while the same
    // character with Shift is typed as text.
    void starIsNeverTyped()
    {
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        QTest::keyClick(quick, Qt::Key_Asterisk);
        QCOMPARE(quick->text(), QString());
        QTest::keyClicks(quick, QStringLiteral("*"), Qt::ShiftModifier); // Shift+8 types it
        QCOMPARE(quick->text(), QStringLiteral("*"));
    }

    // Follows an order from "/" to the approved state. The key saves the order and opens the
    // checkout with SH still "F"; confirm() turns it to "T". Window and database are both checked,
    // so an approval that is shown but not stored would fail.
    void slashOpensTheCheckoutAndConfirmingApproves()
    {
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        QTest::keyClicks(quick, QStringLiteral("1001"));
        QTest::keyClick(quick, Qt::Key_Return);
        // An unapproved order with a line offers approval and appointment, while the button that
        // cancels an approval stays off. After the approval the first and last of these swap.
        QVERIFY(child<QPushButton>(window, "BitBtn_sh")->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_YY")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "BitBtn_fsh")->isEnabled());

        auto* checkout = main->shared().get<TXSDJZ>();
        QVERIFY(checkout);
        QTest::keyClick(quick, Qt::Key_Slash);
        QCOMPARE(quick->text(), QString()); // swallowed
        QTRY_VERIFY(checkout->isVisible());
        QCOMPARE(checkout->checkout().stage(), OrderStage::Shooting);
        // Kept for the two queries below, so both read the row of the same order.
        const QString number = window->form().number();
        // The first pass saved the order and approved nothing yet.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM XSD_ZB WHERE ID = ?"), {number})
                     .toString(),
                 QStringLiteral("F"));
        QTest::qWait(100); // the checkout takes the amount due
        {
            // confirm() returns after its success message is dismissed, so the answer has to be
            // ready beforehand.
            ModalAnswerer answerer({QMessageBox::Ok});
            checkout->confirm();
            QCOMPARE(answerer.seen, QStringList{u("审核通过成功！")});
        }
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT SH FROM XSD_ZB WHERE ID = ?"), {number})
                     .toString(),
                 QStringLiteral("T"));
        // One 1001 at 88 was due and the checkout took it in full, so the amount received shows
        // 88.00.
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("88.00"));
        // Approved: the order is locked, cancelling and pickup are offered.
        QVERIFY(!child<QPushButton>(window, "BitBtn_sh")->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_fsh")->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_qx")->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_WC")->isEnabled());
        QVERIFY(!quick->isEnabled());
        QVERIFY(!child<QLineEdit>(window, "KHBM")->isEnabled());
        QVERIFY(child<QLineEdit>(window, "KHMC")->isReadOnly()); // even the walk-in's
        QVERIFY(!child<QPushButton>(window, "TTJKH")->isEnabled());
        // Without edit triggers no cell can be opened by key or mouse, which locks the lines as
        // the disabled boxes lock the header.
        QCOMPARE(window->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!child<QLineEdit>(window, "ComboBox2")->text().isEmpty());
        // "/" now does nothing.
        QTest::keyClick(window->grid(), Qt::Key_Slash);
        QVERIFY(!checkout->isVisible());
    }

    // F4 chooses the stage itself: on a new order it is the appointment, while "/" goes to the
    // shooting stage.
    void f4CollectsTheNextDueStage()
    {
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        QTest::keyClicks(quick, QStringLiteral("1002"));
        QTest::keyClick(quick, Qt::Key_Return);
        auto* checkout = main->shared().get<TXSDJZ>();
        QTest::keyClick(quick, Qt::Key_F4);
        QTRY_VERIFY(checkout->isVisible());
        QCOMPARE(checkout->checkout().stage(), OrderStage::Appointment);
        checkout->hide(); // closed without effect
        // The order is saved when the checkout opens, since "F" can only be read from an existing
        // row, but closing without confirm() leaves the appointment unapproved.
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT YYSH FROM XSD_ZB WHERE ID = ?"),
                             {window->form().number()})
                     .toString(),
                 QStringLiteral("F"));
    }

    // Exercises the refusal: a clerk with the empty rights list "QX-" presses F8 and gets the
    // message. No F1 comes before it, so the answer does not depend on a started order.
    void f8OpensTheDrawerOnlyForTheAdministrator()
    {
        loginAsClerk(QStringLiteral("QX-"));
        QVERIFY(main);
        Txsd* window = open();
        QVERIFY(window);
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::keyClick(child<QLineEdit>(window, "TXMXZ"), Qt::Key_F8);
        QCOMPARE(answerer.seen, QStringList{u("本功能仅管理员可用！")});
    }

    // An order is saved and its window closed, then a second window has to load it from the number
    // alone. This checks the single window per command, loading by text and stepping between
    // numbers.
    void theShortcutButtonAndANumberWrittenIntoTheBoxOpenAnOrder()
    {
        // An order saved by an earlier window.
        QString number;
        {
            Txsd* first = open();
            QVERIFY(first);
            QTest::keyClick(child<QLineEdit>(first, "Edit_id"), Qt::Key_F1);
            QLineEdit* quick = child<QLineEdit>(first, "TXMXZ");
            // One 1001 and one 1003 give 88 + 45 = 133, the total expected again after reloading.
            for (const char* code : {"1001", "1003"}) {
                QTest::keyClicks(quick, QString::fromLatin1(code));
                QTest::keyClick(quick, Qt::Key_Return);
            }
            // Copied while the window still exists; the window is gone by the time the number is
            // used.
            number = first->form().number();
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(first, "ToolButton_bc")->click();
            QCOMPARE(answerer.seen, QStringList{u("保存成功！")});
            // The order has just been saved, so closing raises no question. qWait then delivers
            // the deferred deletion, without which findChild below could still find the old
            // window.
            first->close();
            QTest::qWait(0);
        }
        QVERIFY(!main->findChild<Txsd*>());

        // The shortcut button makes the window once; a query then writes the number.
        auto* shortcut = main->findChild<QPushButton*>(QStringLiteral("SpeedButton_photoOrder"));
        QVERIFY(shortcut);
        QCOMPARE(shortcut->text(), u("照相取件"));
        shortcut->click();
        // openWindow returns the window of a command if one is open and null otherwise; the print
        // settings check further down relies on the null.
        auto* window =
            qobject_cast<Txsd*>(main->dispatcher().openWindow(QStringLiteral("photoOrder")));
        QVERIFY(window);
        shortcut->click();
        QCOMPARE(main->findChildren<Txsd*>().size(), 1);
        main->runCommand(QStringLiteral("photoOrder"));
        // setText emits textChanged but not textEdited, and no Return follows. The order therefore
        // has to load on a plain change of the text, which is how another window can hand over a
        // number.
        child<QLineEdit>(window, "Edit_id")->setText(number);
        QCOMPARE(window->form().number(), number);
        QCOMPARE(window->form().lines().rowCount(), 2);
        QCOMPARE(child<QLineEdit>(window, "ZJE")->text(), QStringLiteral("133.00"));
        // Saved is not approved: the reloaded order can still be approved, and there is no
        // approval to cancel.
        QVERIFY(child<QPushButton>(window, "BitBtn_sh")->isEnabled());
        QVERIFY(!child<QPushButton>(window, "BitBtn_fsh")->isEnabled());

        // Ctrl+Down steps to the number before it, which holds no lines: fresh.
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(window->form().number() != number);
        QCOMPARE(window->form().lines().rowCount(), 0);
        // Stepping up again must bring back the saved order with its two lines, so visiting the
        // empty number has not changed it.
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(window->form().number(), number);
        QCOMPARE(window->form().lines().rowCount(), 2);
    }

    void designShowsTheFourFormsAndPrintSettingsOpensTheSettings()
    {
        Txsd* window = open();
        QVERIFY(window);
        QStringList names;
        // Scheduled before the click, because the design window is modal and click() does not
        // return until it closes. If another window is active, names stays empty and the checks
        // below fail.
        QTimer::singleShot(50, [&names] {
            auto* design = qobject_cast<TGG_DJ*>(QApplication::activeModalWidget());
            if (!design)
                return;
            // All cells are collected, as the test does not fix the column the names stand in.
            // item() is null for a cell never filled, hence the check.
            for (int row = 0; row < design->grid()->rowCount(); ++row)
                for (int c = 0; c < design->grid()->columnCount(); ++c)
                    if (QTableWidgetItem* item = design->grid()->item(row, c))
                        names << item->text();
            // Ends the modal loop so that click() can return; without it the test would hang.
            design->reject();
        });
        child<QToolButton>(window, "ToolButton_sj")->click();
        for (const char* name : {"照相单打印格式", "婚纱摄影流程单", "照相预约单", "取件单"})
            QVERIFY2(names.contains(u(name)), name);

        // Null here shows that the settings window was not open already, so the check after the
        // click proves the button opened it.
        QVERIFY(!main->dispatcher().openWindow(QStringLiteral("systemSettings")));
        child<QPushButton>(window, "BitBtn_dysz")->click();
        QVERIFY(main->dispatcher().openWindow(QStringLiteral("systemSettings")));
    }

    void typedCustomerWithSeveralMatchesOpensThePicker()
    {
        // Both codes start with "010", the text typed later, so it cannot settle on one customer.
        // Price name, balance 50 and debt 20 are the values expected in the header afterwards.
        for (const char* code : {"0101", "0102"})
            f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, JG, ZK, ZHYE, ZHQK, ZJF, "
                                              "DXJF, SYJF, LJXF) VALUES (?, ?, ?, 0.9, 50, 20, 0, "
                                              "0, 0, 0)"),
                               {QString::fromLatin1(code), u("王小姐"), u("售价二")});
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        code->setFocus();
        // The box already holds 999 after F1; selecting it makes the typed text replace it rather
        // than extend it.
        code->selectAll();
        {
            // The picker opens on the typed text; its first row is taken.
            QTimer::singleShot(50, [] {
                // Runs inside the picker's own event loop. Return takes the row that is current
                // when it opens, expected to be 0101.
                if (QWidget* picker = QApplication::activeModalWidget())
                    QTest::keyClick(picker, Qt::Key_Return);
            });
            QTest::keyClicks(code, QStringLiteral("010"));
            QTest::keyClick(code, Qt::Key_Return);
        }
        QCOMPARE(window->form().headerText(QStringLiteral("KHBM")), QStringLiteral("0101"));
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), u("王小姐"));
        // A member's name cannot be changed in the order, in contrast to the walk-in's. The price
        // name 售价二 shows as level "2".
        QVERIFY(child<QLineEdit>(window, "KHMC")->isReadOnly());
        QCOMPARE(child<QComboBox>(window, "ComboBox1")->currentText(), QStringLiteral("2"));
        QCOMPARE(child<QLineEdit>(window, "ZHYE")->text(), QStringLiteral("50.00"));
        QCOMPARE(child<QLineEdit>(window, "ZHQK")->text(), QStringLiteral("20.00"));
    }

    void quickAddMemberHandsTheNewMemberToTheOrder()
    {
        Txsd* window = open();
        QVERIFY(window);
        QTest::keyClick(child<QLineEdit>(window, "Edit_id"), Qt::Key_F1);
        QString code;
        // Fills in and confirms the dialog from a timer, as the click that opens it blocks until
        // it closes.
        QTimer::singleShot(50, [&code] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("TTJKH"))
                return;
            // Set only once the right dialog has been recognised, so a non-empty code later proves
            // that it opened.
            code = QStringLiteral("0201");
            child<QLineEdit>(dialog, "Edit_bm")->setText(code);
            child<QLineEdit>(dialog, "Edit_mc")->setText(u("赵六"));
            child<QComboBox>(dialog, "ComboBox_jg")->setCurrentText(u("售价一"));
            // A refusal would say why and keep the dialog open: no test hangs on it.
            QTimer::singleShot(500, dialog, [dialog] {
                // A closed dialog needs nothing more. With the dialog as context, the timer is
                // also dropped if the dialog is destroyed first.
                if (!dialog->isVisible())
                    return;
                // A message box lies on top of the dialog and has its own loop, so it is closed
                // before the dialog is rejected.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->accept();
                dialog->reject();
            });
            child<QPushButton>(dialog, "Button_qd")->click();
        });
        child<QPushButton>(window, "TTJKH")->click();
        QVERIFY(!code.isEmpty());
        // The code must reach both the order's data and the visible box; the name and price level
        // 售价一, shown as "1", follow from the new member.
        QCOMPARE(window->form().headerText(QStringLiteral("KHBM")), code);
        QCOMPARE(child<QLineEdit>(window, "KHBM")->text(), code);
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), u("赵六"));
        QVERIFY(child<QLineEdit>(window, "KHMC")->isReadOnly());
        QCOMPARE(child<QComboBox>(window, "ComboBox1")->currentText(), QStringLiteral("1"));
    }

    // The rights text is "QX-" followed by numbers, each ending in a comma. The single rows tie 10
    // to the costs and 17 to the number box; 14 and 16 occur only together, in "all", next to
    // prices and print.
    void rightsShownByTheWindow_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("costs");
        QTest::addColumn<bool>("prices");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("number");
        QTest::newRow("none") << QStringLiteral("QX-") << false << false << false << false;
        QTest::newRow("all") << QStringLiteral("QX-10,14,16,17,") << true << true << true << true;
        QTest::newRow("costs only") << QStringLiteral("QX-10,") << true << false << false << false;
        QTest::newRow("number only") << QStringLiteral("QX-17,") << false << false << false << true;
    }
    void rightsShownByTheWindow()
    {
        QFETCH(QString, rights);
        QFETCH(bool, costs);
        QFETCH(bool, prices);
        QFETCH(bool, print);
        QFETCH(bool, number);
        // Replaces the administrator's window that init() opened for this row, so what is shown
        // depends on the row's rights alone.
        loginAsClerk(rights);
        QVERIFY(main);
        Txsd* window = open();
        QVERIFY(window);
        RowTableModel& lines = window->form().lines();
        // Looks a column up by field name, so the checks do not depend on its position, and
        // returns a copy of it.
        auto column = [&lines](const char* name) {
            return lines.column(lines.fieldIndex(QString::fromLatin1(name)));
        };
        QCOMPARE(!column("JJ").hidden, costs);
        QCOMPARE(!column("ML").hidden, costs);
        // Without the price right these four columns stay visible but become read-only and filled,
        // unlike the cost columns, which disappear.
        for (const char* price : {"ZQDJ", "ZK", "DJ", "JE"}) {
            QCOMPARE(column(price).readOnly, !prices);
            QCOMPARE(column(price).fillColor.isValid(), !prices);
        }
        QCOMPARE(child<QToolButton>(window, "ToolButton_dy")->isEnabled(), print);
        QCOMPARE(child<QLineEdit>(window, "Edit_id")->isReadOnly(), !number);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here
// after the class.
QINGHE_TEST(PhotoOrderWindowTest)
#include "tst_photo_order_window.moc"
