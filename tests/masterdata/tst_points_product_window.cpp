// The points-product window and its picker on the offscreen screen: the
// window from its command at its size, the navigator reaching the list, and
// the picker choosing by double-click or "保存[&S]" for the redemption.
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/tjfsp.h"
#include "masterdata/ui/txzjfsp.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QTest>
#include <QToolButton>

// Drives the real points-product window and its picker inside a logged-in main window, on SQLite
// alone. For each test, init stores two products, builds the main window and waits until it is
// active, since the tests send real mouse clicks. The list window is opened by its command and
// worked through the navigator, while the picker is taken from the main window's shared forms and
// run through pick. Results are read from the store or from the callback registered for the
// redemption tag.
class PointsProductWindowTest : public QObject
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
        f->store().execute(
            QStringLiteral("INSERT INTO BM_JFSP (BM, MC, DW, KCSL, JF) VALUES "
                           "('J01', '相册', '本', 5, 500), ('J02', '保温杯', '个', 10, 300)"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        // The main window is missing when init stopped early, so it is tested before use. The
        // close guard is emptied and a No is prepared before close, because a message box opened
        // by it would otherwise wait for a user who isn't there.
        if (main) {
            main->setCloseGuard({});
            ModalAnswerer answerer({QMessageBox::No});
            main->close();
        }
        main.reset();
        f.reset();
    }

    void theWindowOpensAtItsSize()
    {
        main->runCommand(QStringLiteral("pointsProducts"));
        auto* w =
            qobject_cast<TJFSP*>(main->dispatcher().openWindow(QStringLiteral("pointsProducts")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("积分兑换商品"));
        // The size belongs to the widget around the form, and it may settle only after some events
        // have run, so the comparison is retried.
        QTRY_COMPARE(w->parentWidget()->size(), QSize(800, 465));
        QStringList titles;
        for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
            titles << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"商品编码", "商品名称", "型号", "单位", "备注", "库存数量",
                                      "所需积分"}));
        QCOMPARE(w->grid()->model()->rowCount(), 2);

        // Moving off an edited row writes it.
        QTest::mouseClick(w->navigator()->button(RowNavigator::First), Qt::LeftButton);
        RowTableModel& rows = w->list().rows();
        QVERIFY(rows.setData(rows.index(0, rows.fieldIndex(QStringLiteral("MC"))),
                             QStringLiteral("婚纱相册")));
        QTest::mouseClick(w->navigator()->button(RowNavigator::Next), Qt::LeftButton);
        QCOMPARE(rows.currentRow(), 1);
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_JFSP WHERE BM = 'J01'")).toString(),
            QStringLiteral("婚纱相册"));
    }

    void thePickerChoosesForTheRedemption_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("double-click") << false;
        QTest::newRow("保存") << true;
    }
    void thePickerChoosesForTheRedemption()
    {
        QFETCH(bool, byButton);
        TXZJFSP* picker = main->shared().get<TXZJFSP>();
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), QStringLiteral("积分兑换商品选择"));
        QCOMPARE(picker->size(), QSize(800, 465));
        QObject redemption;
        QString code;
        f->dm().pickerCallers().connect(
            PointsProductPicker::pickerName(), QStringLiteral("TDXD"), &redemption,
            [&code](const QVariantMap& row) { code = row.value(QStringLiteral("BM")).toString(); });
        // J03 is stored after the picker object was obtained but before it is shown. Finding three
        // rows later proves that the list is read on showing, not on creation.
        f->store().execute(QStringLiteral("INSERT INTO BM_JFSP (BM, MC) VALUES ('J03', '钥匙扣')"));
        // pick doesn't return until a choice is made, so the clicks must be scheduled beforehand
        // and run from its event loop. A comparison failing in here leaves only the lambda, before
        // any choice has been made.
        QTimer::singleShot(50, [picker, byButton] {
            DataGrid* grid = picker->grid();
            QCOMPARE(grid->model()->rowCount(), 3); // read when shown
            const QModelIndex last = grid->model()->index(2, 1);
            grid->setCurrentIndex(last);
            if (byButton) {
                QTest::mouseClick(picker->findChild<QToolButton*>(QStringLiteral("ToolButton_bc")),
                                  Qt::LeftButton);
            } else {
                // visualRect is in viewport coordinates, so the clicks go to the viewport and not
                // to the grid itself.
                const QPoint at = grid->visualRect(last).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
        });
        QVERIFY(picker->pick(QStringLiteral("TDXD")));
        // The code is already set when pick returns, so the callback ran before the picker was
        // finished.
        QCOMPARE(code, QStringLiteral("J03"));
        QVERIFY(!picker->isVisible());
    }
};

QINGHE_TEST(PointsProductWindowTest)
#include "tst_points_product_window.moc"
