// The points adjustment window on the offscreen screen: opened by the member
// window's "积分修改", guarded by the right "15", writing the figures and
// reloading the member list.
#include "app/tdl.h"
#include "app/tform1.h"
#include "foundation/password_hash.h"
#include "foundation/ui/data_grid.h"
#include "masterdata/ui/tbm_kh.h"
#include "memberaccounts/ui/tjfxg.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Drives the adjustment window the way a user does: log in through the main window, open the
// member list, pick a row and click its adjustment button. The tests find the widgets by object
// name, type into the boxes for the new figures and press buttons or Enter. Message boxes are
// answered by a ModalAnswerer, and the result is read from the widgets, the reloaded member list
// and the number of rows in JF_XG. The window frees itself on closing, so tests follow it with a
// QPointer.
class PointsAdjustmentWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

    // Uses the employee seeded in init(), so that row, and any change to its rights, must be in
    // the store first.
    std::unique_ptr<Tform1> logIn()
    {
        return testsupport::loggedInMainWindow(*f, QStringLiteral("zhang"), QStringLiteral("pw"));
    }
    // Returns null when no such box exists; the callers use the result directly.
    QLineEdit* box(QWidget* w, const char* name)
    {
        return w->findChild<QLineEdit*>(QLatin1String(name));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The password is stored as a hash because the tests log in with the plain "pw".
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QXQT) VALUES "
                                          "('001', '张经理', 'zhang', ?, '', 'QX-15,')"),
                           {PasswordHash::hash(QStringLiteral("pw"))});
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, ZJF, DXJF, SYJF) VALUES "
                           "('0001', '张三', 50, 10, 40), ('0002', '李四', 100, 0, 100)"));
    }
    void cleanup() { f.reset(); }

    void theButtonOpensTheAdjustmentOfTheCurrentMember()
    {
        auto main = logIn();
        QVERIFY(main);
        auto* members = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        QVERIFY(members);
        // The second row is 0002. A window that ignored the cursor and took the first member would
        // show 0001 and fail below.
        members->members().rows().setCurrentRow(1);
        members->findChild<QToolButton*>(QStringLiteral("ToolButton_jfxg"))->click();
        // The member window hands out its open adjustment window here; without one the result is
        // null.
        auto* dialog = qobject_cast<TJFXG*>(members->pointsAdjustment());
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("积分修改"));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box(dialog, "Edit_rq")->text(), QStringLiteral("2024-11-18"));
        QCOMPARE(box(dialog, "Edit_khbm")->text(), QStringLiteral("0002"));
        QCOMPARE(box(dialog, "Edit_khmc")->text(), QStringLiteral("李四"));
        QVERIFY(box(dialog, "Edit_zjf")->isReadOnly());
        QCOMPARE(box(dialog, "Edit_syjf")->text(), QStringLiteral("100"));
        // The Edit_x_ boxes hold the new figures and start with the old ones.
        QCOMPARE(box(dialog, "Edit_x_syjf")->text(), QStringLiteral("100"));
        QCOMPARE(dialog->findChild<QGroupBox*>(QStringLiteral("GroupBox_xg"))->title(),
                 QStringLiteral("修改为："));
        QCOMPARE(dialog->adjustment().number(), QStringLiteral("2024111800100001"));

        // Figures that do not add up are refused; the dialog stays.
        box(dialog, "Edit_x_zjf")->setText(QStringLiteral("100"));
        box(dialog, "Edit_x_dxjf")->setText(QStringLiteral("30"));
        // 100 - 30 is 70, not 60.
        box(dialog, "Edit_x_syjf")->setText(QStringLiteral("60"));
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("Button_qd"));
        QCOMPARE(confirm->text(), QStringLiteral("确 定"));
        {
            // The answerer must exist before the click, because the message box is modal and
            // click() does not return until it is answered.
            ModalAnswerer answerer({QMessageBox::Ok});
            confirm->click();
            QCOMPARE(answerer.seen,
                     QStringList{QStringLiteral("总积分减去兑现积分应该等于剩余积分！")});
        }
        QVERIFY(dialog->isVisible());

        // The raw pointer must not be used once the window has closed; this one turns null when it
        // is deleted.
        QPointer<TJFXG> watch(dialog);
        box(dialog, "Edit_x_syjf")->setText(QStringLiteral("70"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            confirm->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("修改成功！")});
        }
        // The deletion may come only when the event loop runs, so the check waits for it instead
        // of testing once.
        QTRY_VERIFY(watch.isNull()); // closing frees it
        // The member list was read again, the cursor on the member.
        RowTableModel& rows = members->members().rows();
        QCOMPARE(rows.value(rows.currentRow(), QStringLiteral("BM")).toString(),
                 QStringLiteral("0002"));
        // The list showed 100 before; 70 can only come from reading the member again.
        QCOMPARE(rows.value(rows.currentRow(), QStringLiteral("SYJF")).value<Decimal>(),
                 Decimal::fromInt(70));
        // The refused attempt left no row, so only the successful one is counted.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM JF_XG")).toInt(), 1);
    }

    void clearAndTypedTextThatIsNoNumber()
    {
        auto main = logIn();
        QVERIFY(main);
        auto* members = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        QVERIFY(members);
        members->members().rows().setCurrentRow(0);
        members->findChild<QToolButton*>(QStringLiteral("ToolButton_jfxg"))->click();
        auto* dialog = qobject_cast<TJFXG*>(members->pointsAdjustment());
        QVERIFY(dialog);
        // Zeroes the three boxes without asking and without closing the window.
        dialog->findChild<QPushButton*>(QStringLiteral("Button_qk"))->click();
        for (const char* name : {"Edit_x_zjf", "Edit_x_dxjf", "Edit_x_syjf"})
            QCOMPARE(box(dialog, name)->text(), QStringLiteral("0"));
        QLineEdit* total = box(dialog, "Edit_x_zjf");
        // The box needs the focus first, because the typed text is taken over when Return ends the
        // edit.
        total->setFocus();
        total->setText(QStringLiteral("abc"));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            QTest::keyClick(total, Qt::Key_Return); // ends the edit, Enter goes on
            QCOMPARE(answerer.seen.size(), 1);
        }
        // The box falls back to the last accepted value, the 0 from clearing, and not to the
        // member's original 50.
        QCOMPARE(total->text(), QStringLiteral("0"));
        QPointer<TJFXG> watch(dialog);
        // Leaves without confirming, so the cleared figures are dropped and nothing is logged.
        dialog->findChild<QPushButton*>(QStringLiteral("Button_tc"))->click();
        QTRY_VERIFY(watch.isNull());
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM JF_XG")).toInt(), 0);
    }

    void enterGoesFromFieldToFieldAndAnUntouchedConfirmWritesNothing()
    {
        auto main = logIn();
        QVERIFY(main);
        auto* members = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        QVERIFY(members);
        members->members().rows().setCurrentRow(0);
        members->findChild<QToolButton*>(QStringLiteral("ToolButton_jfxg"))->click();
        // Held in a QPointer from the start, since the last Return closes and frees the window.
        QPointer<TJFXG> dialog = qobject_cast<TJFXG*>(members->pointsAdjustment());
        QVERIFY(dialog);
        // It opens on the first new figure; Enter walks the figures, then
        // reaches "确 定" (not "清空积分"), and nothing is written on the way.
        ModalAnswerer answerer(QList<QMessageBox::StandardButton>{});
        // The expected focus order. The answerer above has no answers prepared, as no message is
        // expected during the whole walk.
        const QStringList walk{"Edit_x_zjf", "Edit_x_dxjf", "Edit_x_syjf", "Button_qd"};
        for (int i = 0; i < walk.size(); ++i) {
            QWidget* focused = dialog->focusWidget();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), walk[i]);
            // Return is pressed on the three boxes only. On the button it would confirm, and that
            // is left until after the loop so the figures can be checked first.
            if (i + 1 < walk.size())
                QTest::keyClick(focused, Qt::Key_Return);
            QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM JF_XG")).toInt(), 0);
        }
        // Passing through a box with Enter must not empty or change it, or the confirmation would
        // no longer be an untouched one.
        for (const char* name : {"Edit_x_zjf", "Edit_x_dxjf", "Edit_x_syjf"})
            QVERIFY(!box(dialog, name)->text().isEmpty());
        QCOMPARE(box(dialog, "Edit_x_zjf")->text(), QStringLiteral("50"));
        // Confirming the untouched figures closes without a log row or a message.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(dialog.isNull());
        // Both lists must be empty: no message was answered and none came up unplanned.
        QCOMPARE(answerer.seen, QStringList());
        QCOMPARE(answerer.unexpected, QStringList());
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM JF_XG")).toInt(), 0);
    }

    void withoutRight15TheButtonOnlySaysSo()
    {
        // Changed before the login, with right 18 in place of 15, so the session never has the
        // right.
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = 'QX-18,' WHERE BM = '001'"));
        auto main = logIn();
        QVERIFY(main);
        auto* members = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        QVERIFY(members);
        members->members().rows().setCurrentRow(0);
        ModalAnswerer answerer({QMessageBox::Ok});
        members->findChild<QToolButton*>(QStringLiteral("ToolButton_jfxg"))->click();
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("您没有权操作，请联系管理员！")});
        // The refusal comes before a window is kept, so the member window has none to hand out.
        QVERIFY(!members->pointsAdjustment());
    }
};

QINGHE_TEST(PointsAdjustmentWindowTest)
#include "tst_points_adjustment_window.moc"
