// The item window and the item picker on the offscreen screen: the window
// from its command at its size with a new row ticked "支出", and the
// picker, kept above the main window, listing the kind its caller asks for.
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/tbmxm.h"
#include "masterdata/ui/txz_xm.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QTest>
#include <QToolButton>

// Opens the item window through its main window command and the picker through the main window's
// shared objects, then works both with simulated mouse and keyboard input. The item window is
// checked through its grid, so the tick, titles and filter are seen as the user sees them. The
// picker is shown twice, for one kind and then the other, and its choice comes back through the
// caller connected under the tag.
class IncomeExpenseWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // Two expenses and one income item, with 租 in two of the names. The row counts below rest
        // on this.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_XM (BM, MC, SZ) VALUES "
                           "('01', '房租', 1), ('02', '场地出租', 0), ('03', '水电费', 1)"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        if (main) {
            // The guard is emptied and an answer made ready before close(), which could otherwise
            // stop at a question about the row a test left unsaved.
            main->setCloseGuard({});
            ModalAnswerer answerer({QMessageBox::No});
            main->close();
        }
        main.reset();
        f.reset();
    }

    void theWindowOpensAtItsSizeAndTicksNewItems()
    {
        main->runCommand(QStringLiteral("incomeExpenseItems"));
        auto* w = qobject_cast<TBMXM*>(
            main->dispatcher().openWindow(QStringLiteral("incomeExpenseItems")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("收支项目资料"));
        // The size belongs to the parent, the sub-window around the item window, and is reached
        // only after pending events.
        QTRY_COMPARE(w->parentWidget()->size(), QSize(758, 465));
        QVERIFY(w->findChild<QToolButton*>(QStringLiteral("ToolButton_dc")));
        QVERIFY(w->filterBox());
        QTest::mouseClick(w->navigator()->button(RowNavigator::Insert), Qt::LeftButton);
        DataGrid* grid = w->grid();
        QCOMPARE(grid->model()->rowCount(), 4);
        const int sz = w->list().rows().fieldIndex(QStringLiteral("SZ"));
        // The new item is row 3, after the three seeded ones. The check state is read, since that
        // is what draws the tick.
        QCOMPARE(grid->model()->index(3, sz).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(grid->model()->headerData(sz, Qt::Horizontal).toString(), QStringLiteral("支出"));
        w->filterBox()->setText(QStringLiteral("租"));
        // Of the four rows only 房租 and 场地出租 match, so the still empty new row is filtered out too.
        QCOMPARE(grid->model()->rowCount(), 2);
    }

    void thePickerListsTheKindAndChoosesByDoubleClick()
    {
        Txz_xm* picker = main->shared().get<Txz_xm>();
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("项目选择"));
        QObject document;
        QString item;
        f->dm().pickerCallers().connect(
            QStringLiteral("TSRD"), &document,
            [&item](const QVariantMap& row) { item = row.value(QStringLiteral("MC")).toString(); });
        picker->showFor(QStringLiteral("TSRD"), Txz_xm::Kind::Income);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QVERIFY(!picker->isModal());
        QCOMPARE(picker->parentWidget(), main.get()); // kept above the main window
        DataGrid* grid = picker->grid();
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("项目名称"));
        // visualRect gives viewport coordinates, so the clicks go to the viewport and not to the
        // grid itself.
        const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // Compared without waiting, so the choice must be delivered during the double click. Only
        // the hiding may come later.
        QCOMPARE(item, QStringLiteral("场地出租"));
        QTRY_VERIFY(!picker->isVisible());

        // The same picker is shown again and must drop the income listing for the two expenses, 01
        // and 03.
        picker->showFor(QStringLiteral("TZCD"), Txz_xm::Kind::Expense);
        QCOMPARE(picker->grid()->model()->rowCount(), 2);
        // The key is sent to the grid, and the picker around it must still close.
        QTest::keyClick(picker->grid(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->isVisible());
    }
};

QINGHE_TEST(IncomeExpenseWindowTest)
#include "tst_income_expense_window.moc"
