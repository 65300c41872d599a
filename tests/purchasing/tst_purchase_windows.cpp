// The purchasing windows on the offscreen screen, opened from their commands.
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/txspx.h"
#include "purchasing/ui/purchase_window.h"
#include "purchasing/ui/tkc_kcdtb.h"
#include "purchasing/ui/tpdd.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/named_child.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using testsupport::child;

// Drives the purchasing windows as a user would: a command goes through the main window's
// dispatcher, the returned window is cast to its own type, and its widgets are found by object
// name. Clicks and keys go in at the widgets, while results are read from the widgets, from the
// form behind them or straight from the store. The expected figures rest on the one product that
// init() inserts, with price 35 and stock 4, so a change to that row shifts totals and row counts
// throughout. A modal message needs its ModalAnswerer alive before the action that raises it.
class PurchaseWindowsTest : public QObject
{
    Q_OBJECT
private:
    // Declared before main because members are destroyed in reverse order: the main window is
    // built from the fixture and has to go first.
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

private slots:
    // QTest runs this before each test function and again for each data row, so documents and
    // approvals made by one test do not reach the next.
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The figures agree with each other: 4 pieces at an average cost of 35 give a stock value
        // of 140. One piece bought at price 35 gives the 35.00 that the tests expect as total.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB, JJ, KCSL, KCJE, CBJJ) "
                           "VALUES ('0101', '欧式相框', 'OSXK', '01', 35, 4, 140, 35)"));
        // The category that the product's LB points to; the stock list test looks for it in the
        // tree as "01.相册相框".
        f->store().execute(
            QStringLiteral("INSERT INTO BM_SPLB (BM, MC) VALUES ('01', '相册相框')"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        // The tests depend on real focus changes: a box fills itself on entry, and cell editors
        // are found through the focus widget. Qt delivers those only in an active window, so
        // init() waits for activation.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    // Repeats the order of the member destructors by hand, window first and fixture second.
    // Resetting an empty pointer does nothing, so this also holds when init() stopped early.
    void cleanup()
    {
        main.reset(); // deleting asks no close questions

        f.reset();
    }

    // Follows one receipt through its life: new number, product by quick entry, payment, approval,
    // then the question on closing. The steps build on each other, so their order matters.
    void purchaseReceiptFromNewToApproval()
    {
        // The cast gives null when the command returns nothing or a window of another class, and
        // the check below catches both.
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("采购入库单"));
        // The name is passed as the failure message too, so a missing box is reported by its name.
        for (const char* name : {"Edit_id", "KHBM", "KHMC", "zdr", "TXMXZ", "YS", "SF", "WF", "HK"})
            QVERIFY2(child<QLineEdit>(window, name), name);
        QVERIFY(child<QToolButton>(window, "khxz"));
        QVERIFY(child<QComboBox>(window, "JBR"));
        QVERIFY(child<DataGrid>(window, "DBGridEh1"));
        QCOMPARE(child<QPushButton>(window, "BitBtn_sh")->text(), QStringLiteral("审核通过"));
        QCOMPARE(child<QPushButton>(window, "BitBtn_fsh")->text(), QStringLiteral("取消审核"));
        QCOMPARE(child<QPushButton>(window, "BitBtn1")->text(), QStringLiteral("选择商品"));
        QCOMPARE(child<QToolButton>(window, "ToolButton_xz")->text(), QStringLiteral("新增[&A]"));

        // New alone fills the number, supplier 001 with its name, and the user who is logged in;
        // nothing has been typed yet.
        child<QToolButton>(window, "ToolButton_xz")->click();
        QCOMPARE(child<QLineEdit>(window, "Edit_id")->text(), QStringLiteral("2024111800000001"));
        QCOMPARE(child<QLineEdit>(window, "KHBM")->text(), QStringLiteral("001"));
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QStringLiteral("通用供货商"));
        QCOMPARE(child<QLineEdit>(window, "zdr")->text(), QStringLiteral("系统管理员"));

        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        quick->setFocus();
        // The product's initials are stored as OSXK, so the lower-case text also shows that case
        // is ignored. It fits one product, which becomes a line at once without a list to choose
        // from.
        QTest::keyClicks(quick, QStringLiteral("osxk"));
        QTest::keyClick(quick, Qt::Key_Return);
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(quick->text(), QString());
        // The new line has quantity 1, so the total is 1 x 35 = 35.00.
        QCOMPARE(child<QLineEdit>(window, "YS")->text(), QStringLiteral("35.00"));

        // Entering the paid amount fills it with the total.
        child<QLineEdit>(window, "SF")->setFocus();
        QCOMPARE(child<QLineEdit>(window, "SF")->text(), QStringLiteral("35.00"));
        // WF follows as the total less the paid amount: 35.00 - 35.00 = 0.00.
        QCOMPARE(child<QLineEdit>(window, "WF")->text(), QStringLiteral("0.00"));

        {
            // The success message is modal, so click() returns only after it is answered. The
            // braces end this answerer before the next one is created.
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_sh")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("审核通过成功！")});
        }
        // Approval swaps the two buttons and locks the supplier code and the quick entry box.
        QVERIFY(!child<QPushButton>(window, "BitBtn_sh")->isEnabled());
        QVERIFY(child<QPushButton>(window, "BitBtn_fsh")->isEnabled());
        QVERIFY(!child<QLineEdit>(window, "KHBM")->isEnabled());
        QVERIFY(!quick->isEnabled());
        // Read from the store and not from the window, to show that approval booked the goods: 4
        // in stock + 1 received = 5.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT KCSL FROM BM_SP WHERE BM = '0101'")).toInt(),
            5);

        // Closing a document that was not saved since asks first.
        ModalAnswerer close({QMessageBox::No});
        // The input boxes checked above are locked after approval, so the change is marked on the
        // form directly.
        window->form().markChanged();
        // close() returns false when the window refuses to close, which is what the answer No
        // leads to.
        QVERIFY(!window->close());
        QCOMPARE(close.seen, QStringList{QStringLiteral("当前还没有保存，是否关闭当前窗口？")});
    }

    // Emptying the code has to clear the name box and the form's header as well; otherwise a save
    // could go through with the previous supplier.
    void clearingTheSupplierCodeBoxClearsTheSupplier()
    {
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        // With a product line present, the missing supplier is what the save below stops at.
        window->form().addProductLine(QStringLiteral("0101"));
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        code->setFocus();
        // New has put 001 in the box; selecting all of it lets a single Delete empty it.
        code->selectAll();
        QTest::keyClick(code, Qt::Key_Delete);
        QTest::keyClick(code, Qt::Key_Tab); // leaving the box
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QString());
        // The box is called KHBM, but the header field behind it is GHSBM.
        QCOMPARE(window->form().headerText(QStringLiteral("GHSBM")), QString());
        ModalAnswerer answerer({QMessageBox::Ok});
        child<QToolButton>(window, "ToolButton_bc")->click();
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("请输入客户编码和姓名!")});
    }

    // A refused quantity must leave the line, its amount and the total as they were, and the
    // window open.
    void aQuantityBeyondItsColumnIsRefusedInTheGrid()
    {
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        QVERIFY(window->form().addProductLine(QStringLiteral("0101")));
        DataGrid* grid = child<DataGrid>(window, "DBGridEh1");
        // The column comes from the field's position in the lines, which the grid's model shares,
        // so the test does not depend on a fixed column number.
        const QModelIndex quantity =
            grid->model()->index(0, window->form().lines().fieldIndex(QStringLiteral("SL")));
        grid->setFocus();
        grid->setCurrentIndex(quantity);
        grid->edit(quantity);
        // The grid creates the editor when editing starts and gives it the focus, so the focus
        // widget is the way to reach it.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("900000000000000"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            QTest::keyClick(editor, Qt::Key_Return);
            // The comparison is repeated while events run, because the message need not have been
            // answered when keyClick() returns. The answerer has to live until then.
            QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("数值超出范围！")});
        }
        // The line keeps the values it was added with: quantity 1, amount 1 x 35 = 35, total
        // 35.00.
        QCOMPARE(window->form().lines().value(0, QStringLiteral("SL")).value<Decimal>(),
                 Decimal::fromInt(1));
        QCOMPARE(window->form().lines().value(0, QStringLiteral("JE")).value<Decimal>(),
                 Decimal::fromInt(35));
        QCOMPARE(child<QLineEdit>(window, "YS")->text(), QStringLiteral("35.00"));
        QVERIFY(window->isVisible());
    }

    // QTest pairs this with the slot of the same name without "_data". The value in "box" is used
    // twice by the test, as the widget's name and as the header field's name.
    void thePaidBoxRefusesLetters_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::newRow("receipt") << "purchaseReceipt"
                                 << "SF"
                                 << "“实付”只能输入数字！";
        QTest::newRow("return") << "purchaseReturn"
                                << "SS"
                                << "“实收”只能输入数字！";
    }
    // Covers receipt and return in one body; they differ in the command, the name of the paid box
    // and the wording of the message.
    void thePaidBoxRefusesLetters()
    {
        QFETCH(QString, command);
        QFETCH(QString, box);
        QFETCH(QString, message);
        // Cast to the shared base class, since the rows open windows of different classes.
        auto* window = qobject_cast<PurchaseWindow*>(main->dispatcher().run(command));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        window->form().addProductLine(QStringLiteral("0101"));
        QLineEdit* paid = child<QLineEdit>(window, box.toLatin1().constData());
        paid->setFocus();
        // Setting the focus has already filled in the total, so the selection below replaces
        // 35.00.
        QCOMPARE(paid->text(), QStringLiteral("35.00"));
        paid->selectAll();
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            // "3" and "0" are accepted and the "a" raises the message, once. What was typed before
            // it stays, so 30 stands as the amount.
            QTest::keyClicks(paid, QStringLiteral("30a"));
            QCOMPARE(answerer.seen, QStringList{message});
        }
        // The box shows the amount that stands.
        QCOMPARE(paid->text(), QStringLiteral("30.00"));
        QCOMPARE(window->form().headerDecimal(box), Decimal::fromInt(30));
        // 35.00 - 30 = 5.00, so the remainder was worked out from the amount that was kept.
        QCOMPARE(child<QLineEdit>(window, "WF")->text(), QStringLiteral("5.00"));
    }

    // With more than one match nothing is added at first: the match list opens, and the row chosen
    // there becomes the line.
    void severalMatchesOpenTheMatchListWhoseChoiceIsANewLine()
    {
        // SMXK and the first product's OSXK both end in XK, so "xk" fits two products.
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB, JJ) VALUES ('0102', "
                                          "'实木相框', 'SMXK', '01', 28)"));
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        quick->setFocus();
        QTest::keyClicks(quick, QStringLiteral("xk"));
        QTest::keyClick(quick, Qt::Key_Return);
        // The list is fetched by type from the main window's shared windows, the same instance
        // that the quick entry opened.
        Txspx* matches = main->shared().get<Txspx>();
        QTRY_VERIFY(matches->isVisible());
        // Because the list is not modal, the key press returns while it is open and no answerer is
        // needed.
        QVERIFY(!matches->isModal());
        QCOMPARE(matches->picker().rows().rowCount(), 2);
        // Rows count from 0, so this picks the second match, 0102. Choosing 0101 would not tell
        // the choice from a plain first hit.
        QVERIFY(matches->picker().choose(1));
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(window->form().lines().value(0, QStringLiteral("SPBM")).toString(),
                 QStringLiteral("0102"));
        // The quick entry box is emptied after a choice from the list, just as after a direct hit.
        QCOMPARE(quick->text(), QString());
    }

    void theProductCodeCellOpensTheProductPicker()
    {
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_xz")->click();
        // An empty line is inserted to have a product code cell to edit; a new document starts
        // without lines.
        window->form().insertLine();
        DataGrid* grid = child<DataGrid>(window, "DBGridEh1");
        const QModelIndex code =
            grid->model()->index(0, window->form().lines().fieldIndex(QStringLiteral("SPBM")));
        grid->setCurrentIndex(code);
        grid->edit(code);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // The button inside the cell editor is an action found by its object name; triggering it
        // stands for a click.
        QAction* ellipsis = editor->findChild<QAction*>(QStringLiteral("EllipsisButton"));
        QVERIFY(ellipsis);
        // No answers are given, so the dialog that opens is recorded under "unexpected", and its
        // name there shows which one it was.
        ModalAnswerer answerer({});
        ellipsis->trigger();
        // The picker opens; the empty line it is for stays.
        QCOMPARE(answerer.unexpected, QStringList{QStringLiteral("TXZSP")});
        QCOMPARE(window->form().lines().rowCount(), 1);
    }

    // Two windows are open at once, and a choice delivered to one of them must leave the other
    // alone.
    void pickerChoicesReachTheirWindow()
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES ('002', '广州影像器材有限公司')"));
        auto* receipt =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        auto* giveBack =
            qobject_cast<Tthd*>(main->dispatcher().run(QStringLiteral("purchaseReturn")));
        QVERIFY(receipt && giveBack);
        // Both documents start with supplier 001 and no lines, so any change afterwards comes from
        // the deliveries.
        child<QToolButton>(receipt, "ToolButton_xz")->click();
        child<QToolButton>(giveBack, "ToolButton_xz")->click();
        // One registry in the data module serves both windows; the caller's tag decides which of
        // them receives the values.
        PickerCallers& callers = f->dm().pickerCallers();
        // The supplier picker knows the receipt as "TXSD" and the return as "Tthd".
        QVERIFY(callers.deliver(QStringLiteral("Txzghs"), QStringLiteral("TXSD"),
                                {{QStringLiteral("BM"), QStringLiteral("002")},
                                 {QStringLiteral("MC"), QStringLiteral("广州影像器材有限公司")}}));
        QCOMPARE(child<QLineEdit>(receipt, "KHBM")->text(), QStringLiteral("002"));
        QCOMPARE(child<QLineEdit>(receipt, "KHMC")->text(), QStringLiteral("广州影像器材有限公司"));
        QCOMPARE(child<QLineEdit>(giveBack, "KHBM")->text(), QStringLiteral("001"));
        // The product picker's code goes into the current line of the caller with the tag.
        QVERIFY(callers.deliver(QStringLiteral("tthd"),
                                {{QStringLiteral("SPBM"), QStringLiteral("0101")},
                                 {QStringLiteral("LINE"), QStringLiteral("current")}}));
        // The return had no line yet, so the delivery for the "current" line creates the first
        // one. The receipt still has none.
        QCOMPARE(giveBack->form().lines().rowCount(), 1);
        QCOMPARE(receipt->form().lines().rowCount(), 0);
    }

    void typingANumberLoadsIt()
    {
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        QVERIFY(window);
        // The store holds no document with this number, so it opens as a new document that keeps
        // the number asked for.
        window->openNumber(QStringLiteral("2024010100000009"));
        QVERIFY(window->form().isNewDocument());
        QCOMPARE(window->form().number(), QStringLiteral("2024010100000009"));
        // Ctrl+Up from the number box steps to the next number.
        QLineEdit* number = child<QLineEdit>(window, "Edit_id");
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Up, Qt::ControlModifier);
        // The step carries into the next digit and keeps the length: ...0009 becomes ...0010.
        QCOMPARE(number->text(), QStringLiteral("2024010100000010"));
    }

    void stockTakeGenerates()
    {
        auto* window = qobject_cast<Tpdd*>(main->dispatcher().run(QStringLiteral("stockTake")));
        QVERIFY(window);
        QPushButton* generate = child<QPushButton>(window, "BitBtn2");
        QCOMPARE(generate->text(), QStringLiteral("生 成"));
        QCOMPARE(child<QCheckBox>(window, "CheckBox3")->text(), QStringLiteral("含库存为零商品"));
        QCOMPARE(child<QPushButton>(window, "BitBtn1")->text(), QStringLiteral("选 择"));
        QVERIFY(!generate->isEnabled()); // no document yet
        child<QToolButton>(window, "ToolButton_xz")->click();
        QVERIFY(generate->isEnabled());
        // Generating fills the document from stock, and the single product with 4 pieces gives a
        // single line.
        generate->click();
        QCOMPARE(window->form().lines().rowCount(), 1);
    }

    void stockListShowsTheTreeAndTheRows()
    {
        auto* window =
            qobject_cast<TKC_KCDTB*>(main->dispatcher().run(QStringLiteral("stockList")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("库存明细表"));
        QTreeWidgetItem* root = window->tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("商品类别"));
        QCOMPARE(root->child(0)->text(0), QStringLiteral("01.相册相框"));
        // Loads all rows before counting, so the result does not depend on how many were fetched
        // for display.
        window->list().rows().fetchAll();
        QCOMPARE(window->list().shown().rowCount(), 1);
        QCOMPARE(child<QCheckBox>(window, "CheckBox1")->text(),
                 QStringLiteral("显示库存数量为零的商品"));
        // The shortcut button opens the same window.
        main->findChild<QPushButton*>(QStringLiteral("SpeedButton_stockList"))->click();
        // Still one window in the work area: the second opening brings back the first one and does
        // not add another.
        QCOMPARE(main->workArea()->subWindowList().size(), 1);
    }
};

// The engine is fixed in init(), so the class is registered without one. The .moc include below is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QINGHE_TEST(PurchaseWindowsTest)
#include "tst_purchase_windows.moc"
