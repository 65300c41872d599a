// The cash document windows on the offscreen screen, opened from their commands.
#include "cash/ui/tfkd.h"
#include "foundation/ui/data_grid.h"
#include "masterdata/supplier_picker.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class CashWindowsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

    template <class T> T* child(QWidget* window, const char* name)
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qWarning("missing %s", name);
        return w;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral("UPDATE BM_GHS SET ZHQK = 200 WHERE BM = '001'"));
        f->store().execute(
            QStringLiteral("INSERT INTO RKD_ZB (ID, RQ, GHSBM, GHSMC, ZSL, ZJE, SF, QK, HK, SH) "
                           "VALUES ('2024111000000001', '2024-11-10', '001', '通用供货商', 2, "
                           "300, 100, 200, 0, 'T')"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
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
        QVERIFY(!child<QLineEdit>(window, "TXMXZ")->isVisibleTo(window));
        QVERIFY(child<QLineEdit>(window, "SS")->isReadOnly());

        child<QToolButton>(window, "ToolButton_xz")->click();
        QLineEdit* code = child<QLineEdit>(window, "KHBM");
        QCOMPARE(code->text(), QString());
        QCOMPARE(QApplication::focusWidget(), code);
        QTest::keyClicks(code, QStringLiteral("001"));
        QTest::keyClick(code, Qt::Key_Tab);
        QCOMPARE(child<QLineEdit>(window, "KHMC")->text(), QStringLiteral("通用供货商"));
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("200.00"));

        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_sh")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("审核通过成功！")});
        }
        QVERIFY(!code->isEnabled());
        QVERIFY(!child<QLineEdit>(window, "SS")->isEnabled());
        QCOMPARE(f->store()
                     .scalar(QStringLiteral("SELECT ZHQK FROM BM_GHS WHERE BM = '001'"))
                     .toDouble(),
                 0.0);
        {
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
        QVERIFY(f->dm().pickerCallers().deliver(
            SupplierPicker::pickerName(), QStringLiteral("TFKD"),
            {{QStringLiteral("BM"), QStringLiteral("001")},
             {QStringLiteral("MC"), QStringLiteral("通用供货商")}}));
        QCOMPARE(child<QLineEdit>(window, "KHBM")->text(), QStringLiteral("001"));
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "SS")->text(), QStringLiteral("200.00"));
    }
};

QINGHE_TEST(CashWindowsTest)
#include "tst_cash_windows.moc"
