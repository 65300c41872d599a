// The reminder windows on the offscreen screen, opened through a real main
// window after login: their commands, captions, day boxes and closing.
#include "app/tform1.h"
#include "foundation/settings.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/shared_windows.h"
#include "reminders/ui/tbbhqtx.h"
#include "reminders/ui/tsrtx.h"
#include "reminders/ui/txftx.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

// Each test logs in through loggedInMainWindow on a fresh fixture, finds the widgets by object
// name, drives them as a user would, and reads the outcome from the window's reminder rows, the
// settings or the store. The dates in init are offsets from the fixture's clock, so every expected
// row count follows from them. A ModalAnswerer has to exist before the step that raises a message
// box, which is why those steps sit in their own blocks.
class ReminderWindowsTest : public QObject
{
    Q_OBJECT
private:
    // Made anew by init and dropped by cleanup. The main window of a test is a local built on *f,
    // so it is gone before the fixture is.
    std::unique_ptr<StudioFixture> f;

    // Searches all descendants for a T with that object name and gives null when there is none.
    // The callers dereference the result at once, so the names passed must match the windows' own.
    template <class T> static T* child(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QLatin1String(name));
    }
    // The order of the texts carries no meaning; the tests just ask whether a caption is among
    // them.
    static QStringList labels(QWidget* w)
    {
        QStringList texts;
        for (QLabel* l : w->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        const QDate today = f->context().clock.today();
        // 0001 last bought 400 days ago and marries in three days; 0002 bought ten days ago and
        // has no wedding date. The churn and wedding counts below rest on these distances.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, ZJRQ, HQ) VALUES "
                                          "('0001', '张三', ?, ?), ('0002', '李四', ?, NULL)"),
                           {today.addDays(-400), today.addDays(3), today.addDays(-10)});
    }
    void cleanup() { f.reset(); }

    void theBirthdayReminderOpensAfterLoginAndOnlyHidesWhenClosed()
    {
        const QDate today = f->context().clock.today();
        // 0003 has a birthday in two days and no wedding date, 0004 an anniversary tomorrow and no
        // birthday, so each can appear in one of the two modes but not in the other.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, SR, HQ) VALUES "
                                          "('0003', '王五', ?, NULL), ('0004', '赵六', NULL, ?)"),
                           {today.addYears(-30).addDays(2), today.addYears(-5).addDays(1)});
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* window = main->shared().get<TSRTX>();
        QVERIFY(window);
        // The window may come up after the login has returned, so the check lets the event loop
        // run until it is visible.
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("生日提醒"));
        QCOMPARE(window->size(), QSize(794, 512));
        QCOMPARE(window->dayBox()->text(), QStringLiteral("30"));
        // Of the four members just 0003 has a birthday on file, hence one customer.
        QCOMPARE(child<QLineEdit>(window, "Edit2")->text(), QStringLiteral("1"));
        for (const char* text : {"查询范围：", "天以内", "客户数量："})
            QVERIFY2(labels(window).contains(QString::fromUtf8(text)), text);
        // By wedding: 0001 marries in three days, 0004's anniversary is tomorrow.
        child<QRadioButton>(window, "RadioButton2")->click();
        QCOMPARE(child<QLineEdit>(window, "Edit2")->text(), QStringLiteral("2"));
        // 0004 stands second although its day comes sooner than that of 0001: the rows are not
        // ordered by nearness.
        QCOMPARE(window->reminder().rows().value(1, QStringLiteral("BM")).toString(),
                 QStringLiteral("0004"));
        {
            ModalAnswerer answers({QMessageBox::Ok});
            // 181 is refused with one message, after which the box holds 1 and that 1 is what the
            // settings keep.
            window->dayBox()->setText(QStringLiteral("181"));
            QTRY_COMPARE(answers.seen.size(), 1);
        }
        QCOMPARE(window->dayBox()->text(), QStringLiteral("1"));
        QCOMPARE(f->context().settings.value(keys::XsdBirthdayDays), QStringLiteral("1"));
        window->dayBox()->setText(QStringLiteral("3"));
        // Choosing the mode runs the query by itself: 0003, two days ahead, lies within the 3 days
        // typed.
        child<QRadioButton>(window, "RadioButton1")->click();
        QCOMPARE(window->reminder().rows().rowCount(), 1);
        child<QToolButton>(window, "SpeedButton2")->click();
        QVERIFY(!window->isVisible());
        // Hiding empties the list but leaves the typed range, so after reopening the box still
        // says 3 and the query button brings the row back.
        QCOMPARE(window->reminder().rows().rowCount(), 0);
        main->findChild<QAction*>(QStringLiteral("birthdayReminder"))->trigger();
        QVERIFY(window->isVisible());
        QCOMPARE(window->dayBox()->text(), QStringLiteral("3"));
        child<QToolButton>(window, "SpeedButton1")->click();
        QCOMPARE(window->reminder().rows().rowCount(), 1);
    }

    void theChurnReminderIsMadeAtStartAndOnlyHiddenWhenClosed()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        QAction* command = main->findChild<QAction*>(QStringLiteral("churnReminder"));
        QVERIFY(command);
        QVERIFY(command->isEnabled());
        // The shared window exists before the command is used; the command later shows this same
        // object.
        auto* window = main->shared().get<TXFTX>();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        // The start-up query has run with 365 days.
        QCOMPARE(window->dayBox()->text(), QStringLiteral("365"));
        // 0001 has been away 400 days, more than 365; 0002 with its ten days is not listed.
        QCOMPARE(window->reminder().rows().rowCount(), 1);
        QCOMPARE(child<QLineEdit>(window, "Edit2")->text(), QStringLiteral("1"));
        command->trigger();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("客户流失提醒"));
        QCOMPARE(window->size(), QSize(794, 512));
        QCOMPARE(child<QToolButton>(window, "ToolButton_cx")->text(), QStringLiteral("查询[&H]"));
        QCOMPARE(child<QToolButton>(window, "ToolButton_tc")->text(), QStringLiteral("退出[&E]"));
        for (const char* text : {"查询范围：", "天内未消费", "客户数量："})
            QVERIFY2(labels(window).contains(QString::fromUtf8(text)), text);

        {
            ModalAnswerer answers({QMessageBox::Ok});
            window->dayBox()->setText(QStringLiteral("1001"));
            QTRY_COMPARE(answers.seen.size(), 1);
            QCOMPARE(answers.seen.first(),
                     QStringLiteral("输入天数有误！\n请输入1至1000之间的整数！"));
        }
        QCOMPARE(window->dayBox()->text(), QStringLiteral("1"));
        // A range of 20 still leaves out 0002, who bought ten days ago, so the count stays at one.
        window->dayBox()->setText(QStringLiteral("20"));
        child<QToolButton>(window, "ToolButton_cx")->click();
        QCOMPARE(window->reminder().rows().rowCount(), 1);

        child<QToolButton>(window, "ToolButton_tc")->click();
        QVERIFY(!window->isVisible());
        // The same pointer after closing shows that the window was hidden, not destroyed and made
        // again.
        QCOMPARE(main->shared().get<TXFTX>(), window);
        // Unlike the birthday window, this one puts its range back on closing: the 20 typed above
        // has become 1.
        QCOMPARE(window->dayBox()->text(), QStringLiteral("1"));
        QCOMPARE(window->reminder().rows().rowCount(), 0);
        command->trigger();
        QVERIFY(window->isVisible());
        // Showing the window again runs no query; the list stays empty until the button is
        // pressed.
        QCOMPARE(window->reminder().rows().rowCount(), 0);
        // 0002 bought ten days ago: outside a range of 1.
        child<QToolButton>(window, "ToolButton_cx")->click();
        QCOMPARE(window->reminder().rows().rowCount(), 2);
    }

    void theWeddingReminderOpensInTheWorkAreaAndAsksBeforeLosingEdits()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        main->runCommand(QStringLiteral("weddingReminder"));
        // openWindow gives the window opened under a command's name, and null once it is gone,
        // which the end of this test relies on.
        auto* window = qobject_cast<TBBHQTX*>(
            main->dispatcher().openWindow(QStringLiteral("weddingReminder")));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("婚期提醒"));
        const QList<std::pair<const char*, const char*>> buttons{{"ToolButton_dc", "导出[&O]"},
                                                                 {"ToolButton_tc", "退出[&E]"},
                                                                 {"ToolButton_hz", "汇总[&H]"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(child<QToolButton>(window, name)->text(), QString::fromUtf8(text));
        QCOMPARE(child<QLineEdit>(window, "Edit3")->text(), QStringLiteral("30"));
        QVERIFY(labels(window).contains(QStringLiteral("天以内要拍摄的单据")));
        // The start range of 30 days takes in 0001, who marries in three.
        QCOMPARE(window->reminder().rows().rowCount(), 1);
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QCOMPARE(sub->width(), main->workArea()->viewport()->width() - 6);

        // Typing stores the range at once, while the rows wait for the button. A range counts
        // today as its first day: 2 reaches tomorrow and misses 0001 at three days, 4 reaches
        // exactly that day.
        child<QLineEdit>(window, "Edit3")->setText(QStringLiteral("2"));
        QCOMPARE(f->context().settings.value(keys::XsdWeddingDays), QStringLiteral("2"));
        child<QToolButton>(window, "ToolButton_hz")->click();
        QCOMPARE(window->reminder().rows().rowCount(), 0);
        child<QLineEdit>(window, "Edit3")->setText(QStringLiteral("4"));
        child<QToolButton>(window, "ToolButton_hz")->click();
        QCOMPARE(window->reminder().rows().rowCount(), 1);

        // The name is changed through the model as a cell editor would do it, which leaves an
        // unsaved edit for the close question.
        RowTableModel& rows = window->reminder().rows();
        QVERIFY(rows.setData(rows.index(0, rows.fieldIndex(QStringLiteral("MC"))),
                             QStringLiteral("张三丰")));
        {
            // Cancel must keep the window open and known to the dispatcher, with the edit still
            // pending for the second close.
            ModalAnswerer answers({QMessageBox::Cancel});
            sub->close();
            QCOMPARE(answers.seen, QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
        }
        QVERIFY(main->dispatcher().openWindow(QStringLiteral("weddingReminder")));
        {
            ModalAnswerer answers({QMessageBox::Yes});
            sub->close();
            QCOMPARE(answers.seen.size(), 1);
        }
        // The dispatcher may let go of the window after close() has returned, so the test waits
        // for it.
        QTRY_VERIFY(!main->dispatcher().openWindow(QStringLiteral("weddingReminder")));
        // Read from the store and not from the model, to prove that Yes wrote the edit.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = '0001'")),
                 QVariant(QStringLiteral("张三丰")));
    }
};

QINGHE_TEST(ReminderWindowsTest)
#include "tst_reminder_windows.moc"
