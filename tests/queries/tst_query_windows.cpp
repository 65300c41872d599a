// The query windows in the main window: every query item of "业务报表" and
// the reminders of "基础资料" open their window, which lists on "汇总[&H]"
// and opens a row's document on double click.
#include "documents/ui/document_window.h"
#include "foundation/ui/data_grid.h"
#include "queries/ui/document_query_window.h"
#include "queries/ui/photo_order_reminder_windows.h"
#include "query_fixture.h"
#include "reports/ui/tgg_dj.h"
#include "support/logged_in_main_window.h"
#include "support/named_child.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using querytest::Today;
using testsupport::child;

// Drives the query windows through the real main window: a command is run by the dispatcher, the
// window it returns is operated through its named buttons and boxes, and the result is read from
// the window's query. The widgets are looked up by object name, so those names are part of what is
// tested. The documents come from the shared data set that init() loads, and the clock is fixed
// because the windows start with today's date.
class QueryWindowsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        // Only SQLite is used here and the class takes no engine.
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->context().clock.setFixed(Today);
        // The tests rely on this set: it has to give every query at least one document for today,
        // and it holds the R1 and X3 looked up below.
        querytest::addDataSet(*f);
    }
    void cleanup() { f.reset(); }

    // Goes through every query member, so a newly added one is checked without a change here,
    // provided the data set has a document for it. A window has to open without running its query
    // and list only after the summary button.
    void everyQueryOpensEmptyAndListsOnSummary()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        for (const QueryMember& m : querymembers::all()) {
            // The cast gives null for a window of another type as well as for none, so the check
            // below catches both.
            auto* window = qobject_cast<DocumentQueryWindow*>(main->dispatcher().run(m.command));
            QVERIFY2(window, qPrintable(m.command));
            QCOMPARE(window->objectName(), m.className);
            QCOMPARE(window->windowTitle(), m.title);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QStringList captions;
            for (const char* name : {"ToolButton_hz", "ToolButton_dc", "ToolButton_sj",
                                     "ToolButton_dy", "ToolButton_tc"})
                captions << child<QToolButton>(window, name)->text();
            QCOMPARE(captions,
                     QStringList({"汇总[&H]", "导出[&O]", "设计[&J]", "打印[&P]", "退出[&E]"}));
            QCOMPARE(child<QDateEdit>(window, "DateTimePicker1")->date(), Today);
            QCOMPARE(child<QDateEdit>(window, "DateTimePicker2")->date(), Today);
            QCOMPARE(window->grid()->model()->rowCount(), 0);
            // Before the first run the footer has only its label, with a full-width colon. After
            // the run it begins with "合计:(", with an ASCII colon, so the two texts can't be
            // confused.
            QCOMPARE(window->query().footer().text(0), QStringLiteral("合计："));
            for (const QueryBox& box : m.boxes)
                QVERIFY2(window->findChild<QComboBox*>(box.name), qPrintable(box.name));
            // A choice of filters makes sense only with two or more, so with one or none the box
            // must not exist.
            QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("ComboBox_gl")) != nullptr,
                     m.filters.size() > 1);
            child<QToolButton>(window, "ToolButton_hz")->click();
            QVERIFY(window->query().hasRun());
            // The message names the command, since the loop would otherwise not tell which query
            // came back empty.
            QVERIFY2(window->grid()->model()->rowCount() > 0, qPrintable(m.command));
            QCOMPARE(window->grid()->model(), &window->query().shown());
            QVERIFY(window->query().footer().text(0).startsWith(QStringLiteral("合计:(")));
            window->close();
        }
    }

    // The design button opens a modal dialog, and click() doesn't return until that dialog closes.
    // A timer started beforehand reads the dialog from inside its event loop and then closes it.
    void designShowsTheTemplatesOfTheWindowsCode()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* window = qobject_cast<DocumentQueryWindow*>(
            main->dispatcher().run(QStringLiteral("redemptionQuery")));
        QVERIFY(window);
        QString shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&shown] {
            if (auto* dialog = qobject_cast<TGG_DJ*>(QApplication::activeModalWidget())) {
                // The text is taken only if there is exactly one template. Otherwise `shown` stays
                // empty and the comparison at the end fails.
                if (dialog->grid()->rowCount() == 1)
                    shown = dialog->grid()->item(0, 0)->text() + u' ' +
                            dialog->grid()->item(0, 1)->text();
                // Closes the dialog even when the row count is wrong; without this the click below
                // would wait forever.
                dialog->close();
            }
        });
        // Has to run before the click, because nothing after the click is reached while the dialog
        // is open.
        poll.start(20);
        child<QToolButton>(window, "ToolButton_sj")->click();
        poll.stop();
        QCOMPARE(shown, QStringLiteral("bb_djf 积分兑现单查询"));
    }

    // The approval box is checked as well, which shows that the payment box is left out on purpose
    // and not because the boxes failed to be built.
    void theStockTakeQueryHasNoPaymentBox()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        QWidget* window = main->dispatcher().run(QStringLiteral("stockTakeQuery"));
        QVERIFY(window->findChild<QComboBox*>(QStringLiteral("ComboBox_sh")));
        QVERIFY(!window->findChild<QComboBox*>(QStringLiteral("ComboBox_sk")));
    }

    void doubleClickLoadsTheDocument()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* window = qobject_cast<DocumentQueryWindow*>(
            main->dispatcher().run(QStringLiteral("purchaseReceiptQuery")));
        QVERIFY(window);
        child<QToolButton>(window, "ToolButton_hz")->click();
        QCOMPARE(window->query().numberAt(0), QStringLiteral("R1"));
        // Sends the grid's signal directly instead of a mouse double click, so the test doesn't
        // depend on where the row is drawn.
        emit window->grid()->rowActivated(0);
        auto* receipt = qobject_cast<DocumentWindow*>(
            main->dispatcher().openWindow(QStringLiteral("purchaseReceipt")));
        QVERIFY(receipt);
        // Both are checked: the box could show R1 without the form having loaded the document.
        QCOMPARE(receipt->numberBox()->text(), QStringLiteral("R1"));
        QCOMPARE(receipt->form().number(), QStringLiteral("R1"));
    }

    // Runs the same steps for both reminders. Unlike the plain query windows they list as soon as
    // they open, and they replace the filter bars with a number of days.
    void remindersHideTheBarsAndShowTheRange()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        for (const auto& [command, unit] : {std::pair{"shootingReminder", "天以内要拍摄的单据"},
                                            std::pair{"pickupReminder", "天以内要取件的单据"}}) {
            auto* window =
                qobject_cast<TbbxsdReminder*>(main->dispatcher().run(QString::fromLatin1(command)));
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(child<QLineEdit>(window, "Edit3")->text(), QStringLiteral("30"));
            QVERIFY(child<QPushButton>(window, "Button2"));
            bool unitShown = false;
            // The label is searched for by its text among all labels of the window, so its object
            // name doesn't matter.
            for (QLabel* label : window->findChildren<QLabel*>())
                unitShown = unitShown || label->text() == QString::fromUtf8(unit);
            QVERIFY(unitShown);
            // isVisibleTo() asks about the box relative to the window, so the answer is no only if
            // the box or a parent inside the window is hidden.
            QVERIFY(!child<QComboBox>(window, "ComboBox_sh")->isVisibleTo(window));
            QVERIFY(!child<QLineEdit>(window, "Edit1")->isVisibleTo(window));
            // Opening ran the query: today through today + 29.
            QVERIFY(window->query().hasRun());
            QCOMPARE(window->query().toDate(), Today.addDays(29));
            // Typing alone has to store the new number under the key of this reminder; the button
            // is pressed only after that check.
            child<QLineEdit>(window, "Edit3")->setText(QStringLiteral("5"));
            QCOMPARE(f->context().settings.value(QString::fromLatin1(command) ==
                                                         QLatin1String("shootingReminder")
                                                     ? keys::XsdShootingDays
                                                     : keys::XsdPickupDays),
                     QStringLiteral("5"));
            child<QPushButton>(window, "Button2")->click();
            // Five days including today end at today + 4.
            QCOMPARE(window->query().toDate(), Today.addDays(4));
        }
    }

    // The window keeps a number box and its own summary button; the print button of the usual bar
    // exists but has to be hidden.
    void theProgressQueryHasOneBar()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* window =
            qobject_cast<TbbxsdJD*>(main->dispatcher().run(QStringLiteral("progressQuery")));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("照相取件单查询"));
        QVERIFY(!child<QToolButton>(window, "ToolButton_dy")->isVisibleTo(window));
        child<QLineEdit>(window, "Edit2")->setText(QStringLiteral("X3"));
        child<QToolButton>(window, "SpeedButton_hz")->click();
        // One row for the complete number X3, and the next line makes sure it is that very order.
        QCOMPARE(window->query().rows().rowCount(), 1);
        QCOMPARE(window->query().numberAt(0), QStringLiteral("X3"));
    }
};

// Registered without engines, since init() chooses SQLite itself.
QINGHE_TEST(QueryWindowsTest)
#include "tst_query_windows.moc"
