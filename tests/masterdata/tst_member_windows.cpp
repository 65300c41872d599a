// The member, level, quick add and picker windows on the offscreen screen,
// opened as the program opens them: through a real main window after login.
#include "app/tdl.h"
#include "app/tform1.h"
#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/progress_window.h"
#include "masterdata/ui/tbm_kh.h"
#include "masterdata/ui/tbm_khjb.h"
#include "masterdata/ui/ttjkh.h"
#include "masterdata/ui/txzkh.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Drives the windows through their widgets and checks the effect in the models and in the store.
// Each slot logs in to get a main window, then takes a window from the dispatcher or a shared
// dialog from the main window, and clicks or types in it. Modal dialogs block the call that opens
// them, so the answer is always arranged beforehand, by a ModalAnswerer or by a zero timer that
// fires inside the modal loop. Widgets are found by object name, which makes those names part of
// what is tested.
class MemberWindowsTest : public QObject
{
    Q_OBJECT
private:
    // The main window of a slot is a local and is destroyed when the slot returns, before cleanup
    // drops the fixture under it.
    std::unique_ptr<StudioFixture> f;

    std::unique_ptr<Tform1> logIn() { return testsupport::loggedInMainWindow(*f); }
    // Searches the whole tree below the parent by object name and gives null when nothing of that
    // name and type exists. Where a missing widget should be reported by name, test the pointer
    // first, as the navigation buttons do.
    template <class T> static T* child(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QLatin1String(name));
    }
    // Turns the single value into text, so a count is compared with "2" and NULL reads as an empty
    // string.
    QString stored(const char* sql) { return f->store().scalar(QString::fromUtf8(sql)).toString(); }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // Two members share a level and the third has none; the cards K1 to K3 and the initials
        // are what the filters look for. Together with the walk-in customer the table holds 4
        // rows. The slots below rely on these figures, so a fourth member here would shift the
        // counts and the proposed codes.
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC, KH, JP, JB, ZJF, DXJF, SYJF, ZHYE) VALUES "
                           "('0001', '张三', 'K1', 'ZS', '金卡', 10, 0, 10, 100), "
                           "('0002', '李四', 'K2', 'LS', '金卡', 0, 0, 0, 0), ('0003', '王五', "
                           "'K3', 'WW', NULL, 0, 0, 0, 0)"));
        f->store().execute(QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES "
                                          "('01', '金卡', 0.9, 0, 0)"));
    }
    void cleanup() { f.reset(); }

    void theMemberWindowOpensFillsTheWorkAreaAndSaves()
    {
        auto main = logIn();
        QVERIFY(main);
        main->runCommand(QStringLiteral("members"));
        // runCommand gives no window back here, so the open one is looked up under its command
        // name. The other slots use run, whose result is the window.
        auto* window =
            qobject_cast<TBM_KH*>(main->dispatcher().openWindow(QStringLiteral("members")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("会员资料"));
        const QList<std::pair<const char*, const char*>> buttons{{"ToolButton_bc", "保存[&S]"},
                                                                 {"ToolButton_dc", "导出[&O]"},
                                                                 {"ToolButton_tc", "退出[&E]"},
                                                                 {"ToolButton_jp", "简拼[&J]"},
                                                                 {"ToolButton_jfxg", "积分修改"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(child<QToolButton>(window, name)->text(), QString::fromUtf8(text));
        for (const char* nav :
             {"Nav_first", "Nav_prior", "Nav_next", "Nav_last", "Nav_insert", "Nav_delete"})
            QVERIFY2(child<QToolButton>(window, nav), nav);
        QCOMPARE(child<QLineEdit>(window, "Edit_ts")->text(), QStringLiteral("0"));
        QCOMPARE(child<QPushButton>(window, "Button_cx")->text(), QStringLiteral("查询"));
        auto* count = child<QComboBox>(window, "ComboBox_khsl");
        // 3 members plus the walk-in customer. The second entry counts the two members of the one
        // level in use.
        QCOMPARE(count->currentText(), QStringLiteral("4"));
        QCOMPARE(count->count(), 2);
        QCOMPARE(count->itemText(1), QStringLiteral("有2个金卡"));
        // The dispatcher puts the window into an MDI frame, so it is the parent whose size has to
        // match the viewport of the work area.
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->size(), main->workArea()->viewport()->size());
        DataGrid* grid = child<DataGrid>(window, "DBGrid1");
        // One less than the count box: the list leaves out the walk-in customer.
        QCOMPARE(grid->model()->rowCount(), 3);
        // Pins the column order by position; inserting a column before this one breaks the check.
        QCOMPARE(grid->model()->headerData(8, Qt::Horizontal).toString(),
                 QStringLiteral("公历生日"));

        // Lower case ls finds the initials LS of 0002 only. The filter is emptied again before the
        // insert, because the new code follows the last row shown.
        QTest::keyClicks(child<QLineEdit>(window, "Edit_gl"), QStringLiteral("ls"));
        QCOMPARE(grid->model()->rowCount(), 1);
        child<QLineEdit>(window, "Edit_gl")->clear();
        QCOMPARE(grid->model()->rowCount(), 3);

        child<QToolButton>(window, "Nav_insert")->click();
        QCOMPARE(grid->model()->rowCount(), 4);
        // 0003 is the last row shown, so the new row at index 3 gets 0004.
        QCOMPARE(window->members().rows().value(3, QStringLiteral("BM")).toString(),
                 QStringLiteral("0004"));
        {
            // Has to exist before the click: the success message is modal and the click returns
            // only after it is answered. The block ends the answerer before the next step.
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(window, "ToolButton_bc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        }
        // Nobody typed a price tier, so the stored value is the default of the new row.
        QCOMPARE(stored("SELECT JG FROM BM_KH WHERE BM = '0004'"), QStringLiteral("原价"));
        // The box follows the save: 4 + 1 = 5.
        QCOMPARE(count->currentText(), QStringLiteral("5"));

        // The recent-members query from its box.
        child<QLineEdit>(window, "Edit_ts")->setText(QStringLiteral("1"));
        child<QPushButton>(window, "Button_cx")->click();
        // The seeded members have no joined date, so asking for one day finds none of them, and
        // 0004 is not listed either.
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    void closingWithPendingChangesAsks()
    {
        auto main = logIn();
        QVERIFY(main);
        auto* window = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        QVERIFY(window);
        // Becomes null when the window is destroyed, so its end can be tested without touching a
        // dangling pointer.
        QPointer<TBM_KH> watch(window);
        // Changes the model directly, which is enough to make the window ask; no cell editor is
        // involved.
        window->members().rows().setValue(0, QStringLiteral("MC"), QStringLiteral("张三丰"));
        {
            ModalAnswerer answerer({QMessageBox::Cancel});
            child<QToolButton>(window, "ToolButton_tc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
        }
        // Cancel leaves the window and the pending edit alive, which the second click below needs
        // in order to ask again.
        QVERIFY(watch);
        {
            ModalAnswerer answerer({QMessageBox::No});
            child<QToolButton>(window, "ToolButton_tc")->click();
            QCOMPARE(answerer.seen.size(), 1);
        }
        // The window is not necessarily gone when the click returns, so the check runs the event
        // loop until the pointer is null.
        QTRY_VERIFY(watch.isNull());
        QCOMPARE(stored("SELECT MC FROM BM_KH WHERE BM = '0001'"), QStringLiteral("张三"));
    }

    void initialsRunThroughTheProgressWindow()
    {
        auto main = logIn();
        QVERIFY(main);
        auto* window = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        QVERIFY(window);
        QVERIFY(main->shared().get<ProgressWindow>());
        // The seeded initials are already ZS. A wrong value goes in first, so that ZS afterwards
        // can only come from the new run.
        window->members().rows().setValue(0, QStringLiteral("JP"), QStringLiteral("X"));
        ModalAnswerer answerer({QMessageBox::Yes});
        // The click returns after the question and the whole run, which is why the results can be
        // read on the next lines.
        child<QToolButton>(window, "ToolButton_jp")->click();
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("您确定要重新生成简拼吗？")});
        QCOMPARE(window->members().rows().value(0, QStringLiteral("JP")).toString(),
                 QStringLiteral("ZS"));
        QVERIFY(!main->shared().get<ProgressWindow>()->isVisible()); // closed itself at the end
    }

    void theLevelWindowOpensFromItsCommand()
    {
        auto main = logIn();
        QVERIFY(main);
        auto* window =
            qobject_cast<TBM_KHJB*>(main->dispatcher().run(QStringLiteral("memberLevels")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("会员级别"));
        // The size is that of the MDI frame around the window, not of its contents, and unlike the
        // member window it does not fill the work area.
        QCOMPARE(window->parentWidget()->size(), QSize(500, 300));
        for (const char* name : {"ToolButton_bc", "ToolButton_dc", "ToolButton_tc", "Nav_insert"})
            QVERIFY2(child<QToolButton>(window, name), name);
        QCOMPARE(child<QToolButton>(window, "ToolButton_dc")->text(), QStringLiteral("导出[&O]"));
        DataGrid* grid = child<DataGrid>(window, "DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 1);
        child<QToolButton>(window, "Nav_insert")->click();
        QCOMPARE(grid->model()->rowCount(), 2);
        RowTableModel& rows = window->levels().rows();
        // Column 0 takes the code. The other columns of the row are not typed: ZK must then read
        // 1, meaning no discount.
        QVERIFY(rows.setData(rows.index(1, 0), QStringLiteral("02")));
        QCOMPARE(rows.value(1, QStringLiteral("ZK")).value<Decimal>(), Decimal::fromInt(1));
        // Created only now, since the steps before it open no message box.
        ModalAnswerer answerer({QMessageBox::Ok});
        child<QToolButton>(window, "ToolButton_bc")->click();
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        // The seeded level plus the new one.
        QCOMPARE(stored("SELECT COUNT(*) FROM BM_KHJB"), QStringLiteral("2"));
    }

    void thePickerDeliversToTheCallerByTag_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("delivered");
        // Plus and Return both choose the current row; Escape closes the picker with nothing
        // delivered.
        QTest::newRow("plus") << int(Qt::Key_Plus) << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << true;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false;
    }
    void thePickerDeliversToTheCallerByTag()
    {
        QFETCH(int, key);
        QFETCH(bool, delivered);
        auto main = logIn();
        QVERIFY(main);
        auto* picker = main->shared().get<Txzkh>();
        QVERIFY(picker);
        QObject caller;
        QList<QVariantMap> received;
        // The receiver is registered under a tag, and choose below names the same tag; that is the
        // only link between picker and caller.
        f->dm().pickerCallers().connect(QStringLiteral("TXSD"), &caller,
                                        [&](const QVariantMap& row) { received << row; });
        // A failed check inside the lambda leaves only the lambda. The flag stays false then, as
        // it does if the timer never fires, and the check after choose fails the slot.
        bool checked = false;
        // Queued before choose, which blocks in its modal loop; the timer fires in that loop,
        // while the picker is on screen.
        QTimer::singleShot(0, [&] {
            QCOMPARE(QApplication::activeModalWidget(), picker);
            QCOMPARE(picker->windowTitle(), QStringLiteral("客户选择"));
            QCOMPARE(picker->size(), QSize(708, 465));
            QCOMPARE(child<QPushButton>(picker, "BitBtn_bc")->text(), QStringLiteral("保存[&S]"));
            QCOMPARE(child<QPushButton>(picker, "BitBtn_tc")->text(), QStringLiteral("退出[&E]"));
            // The text handed to choose is already in the filter box and applied: k matches the
            // three cards K1, K2 and K3.
            QCOMPARE(picker->filterBox()->text(), QStringLiteral("k"));
            QCOMPARE(picker->grid()->model()->rowCount(), 3); // the walk-in customer has no card
            // Typing adds to the text, giving k2, and leaves 0002 alone in the grid.
            QTest::keyClicks(picker->filterBox(), QStringLiteral("2"));
            QCOMPARE(picker->grid()->model()->rowCount(), 1);
            // Sent to the grid, so the choice must work from there too and not just from the
            // filter box.
            QTest::keyClick(picker->grid(), Qt::Key(key));
            checked = true;
        });
        QCOMPARE(picker->choose(QStringLiteral("TXSD"), QStringLiteral("k")), delivered);
        QVERIFY(checked);
        // Escape must not reach the caller with an empty row; nothing may arrive at all.
        QCOMPARE(received.size(), delivered ? 1 : 0);
        if (delivered) {
            QCOMPARE(received.first().value(QStringLiteral("BM")).toString(),
                     QStringLiteral("0002"));
            QCOMPARE(received.first().value(QStringLiteral("MC")).toString(),
                     QStringLiteral("李四"));
        }
        // The picker is shared and outlives this showing. Box and filter are both reset, or the
        // next caller would start with k2.
        QVERIFY(picker->filterBox()->text().isEmpty());
        QCOMPARE(picker->picker().shown().filterText(), QString());
    }

    void quickAddStoresTheMemberWithTheReferrerFromThePicker()
    {
        f->context().settings.setValue(keys::XsdReferrerPoints, QStringLiteral("5"));
        auto main = logIn();
        QVERIFY(main);
        auto* dialog = main->shared().get<TTJKH>();
        QVERIFY(dialog);
        bool checked = false;
        // Runs inside the modal loop of addMember below and plays the user from the first look to
        // the confirming click.
        QTimer::singleShot(0, [&] {
            QCOMPARE(QApplication::activeModalWidget(), dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("添加会员"));
            QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(child<QLineEdit>(dialog, "Edit_bm")->text(), QStringLiteral("0004"));
            QCOMPARE(child<QLineEdit>(dialog, "Edit_zk")->text(), QStringLiteral("1"));
            QCOMPARE(child<QLineEdit>(dialog, "Edit_jf")->text(), QStringLiteral("5"));
            QCOMPARE(child<QComboBox>(dialog, "ComboBox_jg")->currentText(),
                     QStringLiteral("原价"));
            QCOMPARE(child<QDateEdit>(dialog, "DateEdit_rq")->date(), QDate(2024, 11, 18));
            QCOMPARE(child<QPushButton>(dialog, "Button_qd")->text(), QStringLiteral("确 定"));
            QCOMPARE(child<QPushButton>(dialog, "Button_qk")->text(), QStringLiteral("清 空"));
            QCOMPARE(child<QPushButton>(dialog, "Button_tc")->text(), QStringLiteral("退 出"));
            // The multiplier box takes digits and points only.
            QTest::keyClicks(child<QLineEdit>(dialog, "Edit_zk"), QStringLiteral("a.5"));
            // The box starts with 1; the letter is dropped and .5 is added behind it, giving 1.5.
            QCOMPARE(child<QLineEdit>(dialog, "Edit_zk")->text(), QStringLiteral("1.5"));
            child<QLineEdit>(dialog, "Edit_zk")->setText(QStringLiteral("0.9"));
            child<QLineEdit>(dialog, "Edit_mc")->setText(QStringLiteral("赵六"));
            // "..." opens the member picker for the referrer.
            QTimer::singleShot(0, [] {
                auto* picker = qobject_cast<Txzkh*>(QApplication::activeModalWidget());
                QVERIFY(picker);
                // The initials ZS belong to 0001, the member with 10 points, and Return in the
                // filter box takes that row.
                QTest::keyClicks(picker->filterBox(), QStringLiteral("zs"));
                QTest::keyClick(picker->filterBox(), Qt::Key_Return);
            });
            child<QToolButton>(dialog, "Button_jsr")->click();
            QCOMPARE(child<QLineEdit>(dialog, "Edit_jsrbm")->text(), QStringLiteral("0001"));
            QCOMPARE(child<QLineEdit>(dialog, "Edit_jsr")->text(), QStringLiteral("张三"));
            child<QPushButton>(dialog, "Button_qd")->click();
            checked = true;
        });
        QVERIFY(dialog->addMember());
        QVERIFY(checked);
        QCOMPARE(dialog->addedMemberCode(), QStringLiteral("0004"));
        QCOMPARE(stored("SELECT MC FROM BM_KH WHERE BM = '0004'"), QStringLiteral("赵六"));
        QCOMPARE(stored("SELECT JSR FROM BM_KH WHERE BM = '0004'"), QStringLiteral("张三"));
        // 10 points plus the 5 from the setting.
        QCOMPARE(Decimal::fromVariant(
                     f->store().scalar(QStringLiteral("SELECT ZJF FROM BM_KH WHERE BM = '0001'"))),
                 Decimal::fromInt(15));

        // The next showing starts afresh.
        QTimer::singleShot(0, [&] {
            QCOMPARE(child<QLineEdit>(dialog, "Edit_bm")->text(), QStringLiteral("0005"));
            QVERIFY(child<QLineEdit>(dialog, "Edit_mc")->text().isEmpty());
            QVERIFY(child<QLineEdit>(dialog, "Edit_jsrbm")->text().isEmpty());
            child<QPushButton>(dialog, "Button_tc")->click();
        });
        // Leaving by the exit button counts as no member added.
        QVERIFY(!dialog->addMember());
    }
};

// This class takes no engine and builds its fixture on SQLite itself, so it uses the plain macro.
QINGHE_TEST(MemberWindowsTest)
#include "tst_member_windows.moc"
