// The points adjustment window in a host of its own, without the main
// window: its keypad shortcut runs the receipt query through the host.
#include "foundation/password_hash.h"
#include "memberaccounts/ui/tjfxg.h"
#include "support/light_window_host.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

class PointsAdjustmentHostTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The right is read from the employee's row at every check.
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QXQT) VALUES "
                                          "('001', '张经理', 'zhang', ?, '', 'QX-15,')"),
                           {PasswordHash::hash(QStringLiteral("pw"))});
        f->store().execute(QStringLiteral(
            "INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF) VALUES ('0001', '张三', 50, 10, 40)"));
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-15,"));
    }
    void cleanup() { f.reset(); }

    void ctrlKeypadZeroAsksTheHostForTheReceiptQuery()
    {
        testsupport::LightWindowHost host(f->dm());
        host.show();
        auto* dialog = new TJFXG(f->dm(), host);
        QVERIFY(dialog->openFor(QStringLiteral("0001")));
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(&host));
        QTest::keyClick(dialog, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(host.commands, QStringList{QStringLiteral("receiptVoucherQuery")});
        QTest::keyClick(dialog, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(host.commands.size(), 1); // the main keyboard's 0 is no shortcut
        QVERIFY(dialog->isVisible());
    }
};

QINGHE_TEST(PointsAdjustmentHostTest)
#include "tst_points_adjustment_host.moc"
