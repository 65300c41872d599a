// The supplier window and the supplier picker on the offscreen screen: the
// window from its command with its count, filter and navigator; the picker
// made once at start-up, choosing by Enter, "+", double-click or
// "保存[&S]" for the caller with the tag, and closing on Escape.
#include "foundation/ui/data_grid.h"
#include "masterdata/supplier_picker.h"
#include "masterdata/ui/tbm_ghs.h"
#include "masterdata/ui/txzghs.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

namespace {
// Drives the supplier window and the supplier picker through a logged-in main window with
// simulated clicks and keys. Before each test init() builds a fresh SQLite store and the main
// window over it; cleanup() closes the window and destroys both in reverse order. The window tests
// go through open() and read results from widgets and the row model. The picker test runs once per
// Gesture: a timer set before the blocking pick() performs the gesture inside the modal loop, and
// the chosen row comes back through a callback registered under the caller's tag.
enum class Gesture { Enter, Plus, DoubleClick, SaveButton, FilterThenEnter, Escape };
}
// Lets QTest carry a Gesture in a data column; the macro has to stand at global scope, hence after
// the unnamed namespace.
Q_DECLARE_METATYPE(Gesture)

class SupplierWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

    TBM_GHS* open()
    {
        main->runCommand(QStringLiteral("suppliers"));
        return qobject_cast<TBM_GHS*>(main->dispatcher().openWindow(QStringLiteral("suppliers")));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // Two suppliers beside the one the fixture's store already holds, which makes the 3
        // counted below.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC, LXR) VALUES ('002', '彩虹冲印', '李四'), "
                           "('003', '金像相框厂', '王五')"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        if (main) {
            // With no guard and a No waiting, close() cannot stop at a question nobody would
            // answer.
            main->setCloseGuard({});
            ModalAnswerer answerer({QMessageBox::No});
            main->close();
        }
        main.reset();
        f.reset();
    }

    void theWindowShowsCountFilterAndNavigator()
    {
        TBM_GHS* w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("供货商信息"));
        // The subwindow may reach its final size through later events, so the comparison is
        // retried until it fills the work area.
        QTRY_COMPARE(main->workArea()->subWindowList().first()->size(),
                     main->workArea()->viewport()->size());
        QCOMPARE(w->findChild<QToolButton*>(QStringLiteral("ToolButton_dc"))->text(),
                 QStringLiteral("导出[&O]"));
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("Edit_sl"))->text(), QStringLiteral("3"));
        QVERIFY(w->findChild<QLineEdit*>(QStringLiteral("Edit_sl"))->isReadOnly());
        QStringList labels;
        for (const QLabel* l : w->findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("过滤：")));
        QVERIFY(labels.contains(QStringLiteral("客户数量：")));
        for (auto b : {RowNavigator::First, RowNavigator::Prior, RowNavigator::Next,
                       RowNavigator::Last, RowNavigator::Insert, RowNavigator::Delete})
            QVERIFY(w->navigator()->button(b));

        DataGrid* grid = w->grid();
        QTest::mouseClick(w->navigator()->button(RowNavigator::Last), Qt::LeftButton);
        // Rows count from 0: Last goes to 2 of three rows, Prior to 1 and First to 0.
        QCOMPARE(w->list().rows().currentRow(), 2);
        QTest::mouseClick(w->navigator()->button(RowNavigator::Prior), Qt::LeftButton);
        QCOMPARE(w->list().rows().currentRow(), 1);
        QTest::mouseClick(w->navigator()->button(RowNavigator::First), Qt::LeftButton);
        QCOMPARE(grid->currentIndex().row(), 0);

        // Just one supplier, 003, matches 03; clearing the box brings the three rows back.
        QTest::keyClicks(w->filterBox(), QStringLiteral("03"));
        QCOMPARE(grid->model()->rowCount(), 1);
        w->filterBox()->clear();
        QCOMPARE(grid->model()->rowCount(), 3);
    }

    void saveRecountsTheSuppliers()
    {
        TBM_GHS* w = open();
        QVERIFY(w);
        QTest::mouseClick(w->navigator()->button(RowNavigator::Insert), Qt::LeftButton);
        RowTableModel& rows = w->list().rows();
        // The inserted row comes after the three loaded ones, at index 3.
        rows.setValue(3, QStringLiteral("BM"), QStringLiteral("004"));
        rows.setValue(3, QStringLiteral("MC"), QStringLiteral("新供货商"));
        // Has to exist before the click, because the message box blocks until it is answered.
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("ToolButton_bc")),
                          Qt::LeftButton);
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("Edit_sl"))->text(), QStringLiteral("4"));
    }

    void thePickerChoosesForItsCaller_data()
    {
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Enter") << Gesture::Enter << true;
        QTest::newRow("+") << Gesture::Plus << true;
        QTest::newRow("double-click") << Gesture::DoubleClick << true;
        QTest::newRow("保存") << Gesture::SaveButton << true;
        // The current row filtered away: the first one shown is chosen.
        QTest::newRow("filter, Enter") << Gesture::FilterThenEnter << true;
        QTest::newRow("Escape") << Gesture::Escape << false;
    }
    void thePickerChoosesForItsCaller()
    {
        QFETCH(Gesture, gesture);
        QFETCH(bool, chosen);
        Txzghs* picker = main->shared().get<Txzghs>();
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("供货商选择"));
        QCOMPARE(picker->size(), QSize(708, 465));
        QVERIFY(picker->isModal());

        QObject receipt;
        QVariantMap received;
        // The tag must equal the one given to pick() below, or the chosen row would not arrive
        // here.
        f->dm().pickerCallers().connect(SupplierPicker::pickerName(), QStringLiteral("TXSD"),
                                        &receipt,
                                        [&received](const QVariantMap& row) { received = row; });
        // Stands for text from an earlier use, which pick() must clear before the dialog shows.
        picker->filterBox()->setText(QStringLiteral("left over"));
        bool shown = false;
        // Set before pick(), which blocks until the dialog closes; the timer fires inside that
        // event loop, while the locals captured by reference are still alive.
        QTimer::singleShot(50, [&, picker] {
            shown = QApplication::activeModalWidget() == picker;
            QCOMPARE(picker->filterBox()->text(), QString()); // emptied for each showing
            DataGrid* grid = picker->grid();
            // Row 2 is supplier 003, the one the final checks expect.
            const QModelIndex third = grid->model()->index(2, 1);
            grid->setCurrentIndex(third);
            switch (gesture) {
            case Gesture::Enter:
                QTest::keyClick(grid, Qt::Key_Return);
                break;
            case Gesture::Plus:
                QTest::keyClick(grid, Qt::Key_Plus);
                break;
            case Gesture::DoubleClick: {
                const QPoint at = grid->visualRect(third).center();
                // visualRect() gives viewport coordinates, so the events go to the viewport; a
                // plain click precedes the double-click, as with a real mouse.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                break;
            }
            case Gesture::SaveButton:
                QTest::mouseClick(picker->findChild<QToolButton*>(QStringLiteral("ToolButton_bc")),
                                  Qt::LeftButton);
                break;
            case Gesture::FilterThenEnter:
                // Moves off 003 to the first row, which the filter then hides; Enter in the box
                // must choose 003, the one row left.
                grid->setCurrentIndex(grid->model()->index(0, 1));
                QTest::keyClicks(picker->filterBox(), QStringLiteral("03"));
                QTest::keyClick(picker->filterBox(), Qt::Key_Return);
                break;
            case Gesture::Escape:
                QTest::keyClick(grid, Qt::Key_Escape);
                break;
            }
        });
        QCOMPARE(picker->pick(QStringLiteral("TXSD")), chosen);
        // Proves that the timer ran while the picker was the active modal dialog.
        QVERIFY(shown);
        QVERIFY(!picker->isVisible());
        if (chosen) {
            QCOMPARE(received.value(QStringLiteral("BM")).toString(), QStringLiteral("003"));
            QCOMPARE(received.value(QStringLiteral("MC")).toString(), QStringLiteral("金像相框厂"));
        } else {
            // Escape must leave the callback uncalled, besides making pick() return false.
            QVERIFY(received.isEmpty());
        }
    }
};

QINGHE_TEST(SupplierWindowTest)
#include "tst_supplier_window.moc"
