// The employee window on the offscreen screen, opened from its command in
// a real main window: it fills the work area, its columns and buttons, the
// administrator not listed, and the navigator and save reaching the logic.
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/tbm_yg.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

// Runs the employee window inside a real main window over a fresh SQLite fixture. Each test opens
// the window by running the "employees" command and then asks the dispatcher for it under the same
// key. From there a test clicks real buttons or writes to the row model, and reads BM_YG back
// through the fixture's store to see what was written. The main window is built on the fixture, so
// it has to be taken down first.
class EmployeeWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

private slots:
    // Seeds one employee, 001, before the main window exists. The row counts of 1 and 2 in the
    // tests follow from this row.
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(
            QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC) VALUES ('001', '张三', 'zs')"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        // Activation arrives through the event loop, so the tests wait for it before they send
        // clicks.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        if (main) {
            // The guard is emptied before close(), so that it has no say in this close.
            main->setCloseGuard({});
            // A modal box would block inside close(), so the answerer must exist before the call.
            // No is its answer if a test left unsaved edits.
            ModalAnswerer answerer({QMessageBox::No});
            main->close();
        }
        // The main window goes before the fixture it was built on.
        main.reset();
        f.reset();
    }

    void opensFillingTheWorkArea()
    {
        main->runCommand(QStringLiteral("employees"));
        auto* w = qobject_cast<TBM_YG*>(main->dispatcher().openWindow(QStringLiteral("employees")));
        // The cast gives null both when no window is open under the key and when it is of another
        // class, so this check covers both.
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("员工资料"));
        // The size compared is that of the sub-window, the frame around the employee window. It
        // settles through later events, hence the polling.
        QTRY_COMPARE(main->workArea()->subWindowList().first()->size(),
                     main->workArea()->viewport()->size());
        QCOMPARE(w->findChild<QToolButton*>(QStringLiteral("ToolButton_bc"))->text(),
                 QStringLiteral("保存[&S]"));
        QCOMPARE(w->findChild<QToolButton*>(QStringLiteral("ToolButton_tc"))->text(),
                 QStringLiteral("退出[&E]"));
        QVERIFY(!w->findChild<QToolButton*>(QStringLiteral("ToolButton_dc")));
        // The navigator offers insert and delete only.
        QVERIFY(w->navigator()->button(RowNavigator::Insert));
        QVERIFY(w->navigator()->button(RowNavigator::Delete));
        QVERIFY(!w->navigator()->button(RowNavigator::First));

        // Hidden columns are skipped, and the rest are taken in model order.
        DataGrid* grid = w->grid();
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"编码", "姓名", "登录名称", "部门", "电话", "地址",
                                      "公历生日", "农历生日", "备注"}));
        QCOMPARE(grid->model()->rowCount(), 1); // not the administrator
    }

    void theNavigatorAndTheSaveReachTheList()
    {
        main->runCommand(QStringLiteral("employees"));
        auto* w = qobject_cast<TBM_YG*>(main->dispatcher().openWindow(QStringLiteral("employees")));
        QVERIFY(w);
        QTest::mouseClick(w->navigator()->button(RowNavigator::Insert), Qt::LeftButton);
        RowTableModel& rows = w->list().rows();
        QCOMPARE(rows.rowCount(), 2);
        // The new row follows 001, so it is row 1. The list's current row and the grid's must
        // agree on it.
        QCOMPARE(rows.currentRow(), 1);
        QCOMPARE(w->grid()->currentIndex().row(), 1);
        rows.setValue(1, QStringLiteral("BM"), QStringLiteral("002"));
        rows.setValue(1, QStringLiteral("MC"), QStringLiteral("李四"));
        // Made before the click, because the save ends in a message box that needs an answer.
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("ToolButton_bc")),
                          Qt::LeftButton);
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_YG WHERE BM = '002'")).toString(),
            QStringLiteral("李四"));

        // The current row is still the new one, 002. The count is read with no second click on
        // save, so the deletion itself must reach the store.
        QTest::mouseClick(w->navigator()->button(RowNavigator::Delete), Qt::LeftButton);
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM BM_YG WHERE BM = '002'"))
                     .toInt(),
                 0);
    }

    void closingWithAnUnwrittenRowAsks()
    {
        main->runCommand(QStringLiteral("employees"));
        auto* w = qobject_cast<TBM_YG*>(main->dispatcher().openWindow(QStringLiteral("employees")));
        QVERIFY(w);
        RowTableModel& rows = w->list().rows();
        rows.setCurrentRow(0);
        rows.setData(rows.index(0, rows.fieldIndex(QStringLiteral("ZW"))), QStringLiteral("前台"));
        {
            // The block ends this answerer before the next one is made, so each question meets
            // only its own answer.
            ModalAnswerer answerer({QMessageBox::Cancel});
            QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("ToolButton_tc")),
                              Qt::LeftButton);
            QTRY_COMPARE(answerer.seen,
                         QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
        }
        // Cancel must leave the window open with its edit, or the second click would have nothing
        // to ask about.
        QVERIFY(main->dispatcher().openWindow(QStringLiteral("employees")));
        ModalAnswerer answerer({QMessageBox::Yes});
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("ToolButton_tc")),
                          Qt::LeftButton);
        // The window leaves the dispatcher through later events, and w must not be used after
        // that.
        QTRY_VERIFY(!main->dispatcher().openWindow(QStringLiteral("employees")));
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT ZW FROM BM_YG WHERE BM = '001'")).toString(),
            QStringLiteral("前台"));
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a source file.
QINGHE_TEST(EmployeeWindowTest)
#include "tst_employee_window.moc"
