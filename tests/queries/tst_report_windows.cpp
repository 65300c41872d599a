// The computed report windows on the offscreen screen, opened by their
// commands of "业务报表" in a real main window: today in the dates, the
// figures in their boxes, the profit report's detail and sizes, the chart
// and its title, the ranking buttons.
#include "app/command_dispatcher.h"
#include "app/tform1.h"
#include "foundation/ui/data_grid.h"
#include "queries/ui/tbblr.h"
#include "queries/ui/tbbrb.h"
#include "queries/ui/tbbxsdhz.h"
#include "queries/ui/tbbxsdmxtj.h"
#include "queries/ui/tjbjz.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/named_child.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using testsupport::child;

// Builds a new SQLite fixture for each test, seeds two orders dated today, opens a report window
// in a logged-in main window by its command, then drives the window through its own widgets. The
// texts expected in the boxes follow from init's two orders: amounts 300 + 200 = 500, profits 120
// + 80 = 200, money received 300 in cash and 150 by card, 50 still owed. A change to the seed
// therefore changes the expected figures of several tests. The windows read the fixture's store
// and clock, so init must finish before a main window is made and cleanup comes last.
class ReportWindowsTest : public QObject
{
    Q_OBJECT
private:
    // Held by pointer because Qt Test uses one test object for all slots: init puts a new fixture
    // here and cleanup destroys it, so no rows pass from one test to the next.
    std::unique_ptr<StudioFixture> f;

    // Runs the command as the menu would, then asks the dispatcher for the window kept under the
    // same command name. The cast gives null when no window is open or when it is of another
    // class, so callers check the result before using it.
    template <class W> W* open(Tform1& main, const char* command)
    {
        main.runCommand(QString::fromLatin1(command));
        return qobject_cast<W*>(main.dispatcher().openWindow(QString::fromLatin1(command)));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // The date comes from the fixture's clock, which is also what the windows' date boxes are
        // compared with, so both orders fall inside the range a window opens with.
        const QDate today = f->context().clock.today();
        // A1 is paid in full: 300 received in cash, nothing owed. A2 has an amount of 200 with 150
        // received by card, which leaves QK at 50. The four placeholders are RQ and SS_RQ of the
        // two orders, in that order.
        f->store().execute(
            QStringLiteral(
                "INSERT INTO XSD_ZB (ID, RQ, KHBM, KHMC, SYR, SH, YYSH, ZSL, ZJE, QK, "
                "ZML, SS, SS_FS, SS_RQ) VALUES "
                "('A1', ?, '999', '张三', '王摄', 'T', 'T', 2, 300, 0, 120, 300, '现金', ?),"
                "('A2', ?, '999', '李四', '王摄', 'T', 'T', 1, 200, 50, 80, 150, '刷卡', ?)"),
            {today, today, today, today});
        // The lines add up to their order heads, 300 and 120 for A1, 200 and 80 for A2, so reports
        // that read heads and reports that read lines agree. P1 leads P2 in quantity, amount and
        // profit.
        f->store().execute(QStringLiteral("INSERT INTO XSD_MX (ID, SPBM, SPMC, SL, JE, ML) VALUES "
                                          "('A1', 'P1', '相册', 2, 300, 120),"
                                          "('A2', 'P2', '相框', 1, 200, 80)"));
    }
    // Qt Test calls this after a failed test too, so the next init does not start beside an old
    // fixture.
    void cleanup() { f.reset(); }

    // What the windows are built from: the named widgets in their tab
    // order, the toolbar buttons' size, the two date boxes and where the
    // window's frame is put.
    void theWindowsKeepTheirPartsAndPlaces_data()
    {
        // The values of a row are streamed in the order of these columns, and the test fetches
        // them by these names, so a new column needs a change in both places.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<bool>("reportButtons");
        QTest::addColumn<bool>("fillsWorkArea");
        // Read just for windows that do not fill the work area; the other rows pass an empty QSize
        // to keep the columns complete.
        QTest::addColumn<QSize>("size");
        // Splits at single spaces, so a list broken over several literals must keep the space at
        // the end of each piece, or two names run together.
        const auto names = [](const char* list) { return QString::fromLatin1(list).split(u' '); };
        QTest::newRow("profit") << QStringLiteral("profitQuery")
                                << names("ToolButton_hz ToolButton_tc DateTimePicker1 "
                                         "DateTimePicker2 CheckBox1")
                                << false << false << QSize(575, 199);
        QTest::newRow("cash") << QStringLiteral("cashDailyReport")
                              << names("ToolButton_hz ToolButton_sj ToolButton_dy ToolButton_tc "
                                       "DateTimePicker1 DateTimePicker2")
                              << true << false << QSize(658, 430);
        QTest::newRow("cash-up") << QStringLiteral("shiftCashUp")
                                 << names("ToolButton_hz ToolButton_bc ToolButton_dy "
                                          "ToolButton_tc ComboBox_yg DateTimePicker1 "
                                          "DateTimePicker2")
                                 << true << false << QSize(658, 430);
        QTest::newRow("summary") << QStringLiteral("performanceSummary")
                                 << names("ToolButton_hz ToolButton_dc ToolButton_sj "
                                          "ToolButton_dy ToolButton_tc DateTimePicker1 "
                                          "DateTimePicker2 ComboBox1 ComboBox2 CheckBox1")
                                 << true << true << QSize();
        QTest::newRow("ranking") << QStringLiteral("salesRanking")
                                 << names("DateTimePicker1 DateTimePicker2 RadioButton1 "
                                          "RadioButton2 RadioButton3")
                                 << false << true << QSize();
    }
    void theWindowsKeepTheirPartsAndPlaces()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, tabOrder);
        QFETCH(bool, reportButtons);
        QFETCH(bool, fillsWorkArea);
        QFETCH(QSize, size);
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        // The template open() is not used here, because the window's class differs from row to row
        // and QWidget is enough for these checks.
        main->runCommand(command);
        QWidget* w = main->dispatcher().openWindow(command);
        QVERIFY(w);

        // The chain's named widgets of the kinds listed, in order.
        QStringList seen;
        // The focus chain is a ring that also passes through widgets of the main window, so the
        // walk stops when it comes back to w.
        for (QWidget* next = w->nextInFocusChain(); next && next != w;
             next = next->nextInFocusChain()) {
            // Widgets outside the window, and inner ones such as the line edit of a date box, are
            // passed over. The comparison thus fails on a listed widget that is missing or out of
            // order, not on an additional one.
            if (!w->isAncestorOf(next) || !tabOrder.contains(next->objectName()))
                continue;
            if (!seen.contains(next->objectName()))
                seen << next->objectName();
        }
        QCOMPARE(seen, tabOrder);

        // Direct children leave out tool buttons that belong to other widgets inside the window;
        // the name prefix then picks the toolbar's own.
        for (auto* b : w->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (!b->objectName().startsWith(QLatin1String("ToolButton_")))
                continue;
            // QSize(0, 0) is what Qt reports when no minimum size has been set.
            QCOMPARE(b->minimumSize(), reportButtons ? QSize(80, 28) : QSize(0, 0));
        }
        for (const char* name : {"DateTimePicker1", "DateTimePicker2"}) {
            auto* d = child<QDateEdit>(w, name);
            QCOMPARE(d->displayFormat(), QStringLiteral("yyyy-MM-dd"));
            QVERIFY(d->calendarPopup());
            QCOMPARE(d->date(), f->context().clock.today());
        }

        // The window sits inside an MDI frame, and the position and size under test are those of
        // the frame, not of the widget in it.
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->pos(), QPoint(0, 0));
        if (fillsWorkArea) {
            // Measured after the window is open, since the area depends on the main window's
            // layout. A viewport of 800 by 600 would call for a frame of 796 by 596.
            const QSize area = main->workArea()->viewport()->size();
            QCOMPARE(sub->size(), QSize(area.width() - 4, area.height() - 4));
        } else {
            QCOMPARE(sub->size(), size);
        }
    }

    void theProfitReportShowsItsFiguresAndTheDetailChangesItsHeight()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* w = open<Tbblr>(*main, "profitQuery");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("利润、现金查询"));
        const QDate today = f->context().clock.today();
        QCOMPARE(w->fromDate()->date(), today);
        QCOMPARE(w->toDate()->date(), today);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QCOMPARE(sub->size(), QSize(575, 199));
        // isVisibleTo(w) asks whether the box would show if w did, so the answer does not depend
        // on the main window being on the screen.
        QVERIFY(!w->box(QStringLiteral("xsd.total"))->isVisibleTo(w));
        QVERIFY(w->box(QStringLiteral("sum.cash"))->isVisibleTo(w));
        // The new height is compared right after the check box changes, with no event loop
        // between, so the frame must be resized within the signal itself.
        w->detail()->setChecked(true);
        QCOMPARE(sub->size(), QSize(575, 500));
        QVERIFY(w->box(QStringLiteral("xsd.total"))->isVisibleTo(w));

        // The total is 300 + 200 and the profit 120 + 80, while the cash is A1's 300 alone because
        // A2 was paid by card. Nothing seeded feeds the rkd figures, and their box must then read
        // 0.00 and not stay blank.
        child<QToolButton>(w, "ToolButton_hz")->click();
        QCOMPARE(w->box(QStringLiteral("xsd.total"))->text(), QStringLiteral("500.00"));
        QCOMPARE(w->box(QStringLiteral("xsd.cash"))->text(), QStringLiteral("300.00"));
        QCOMPARE(w->box(QStringLiteral("xsd.profit"))->text(), QStringLiteral("200.00"));
        QCOMPARE(w->box(QStringLiteral("rkd.total"))->text(), QStringLiteral("0.00"));
        QCOMPARE(w->box(QStringLiteral("sum.total"))->text(), QStringLiteral("500.00"));
        QCOMPARE(w->box(QStringLiteral("sum.arrears"))->text(), QStringLiteral("50.00"));
        QVERIFY(w->box(QStringLiteral("sum.cash"))->isReadOnly());
        // The other method is computed when chosen, not by "汇总[&H]".
        QCOMPARE(w->box(QStringLiteral("other"))->text(), QString());
        // Setting the text from code does not send textActivated, which Qt keeps for a choice by
        // the user, so the test sends it itself. The 150.00 that follows is A2's card payment.
        w->otherMethod()->setCurrentText(QStringLiteral("刷卡"));
        emit w->otherMethod()->textActivated(QStringLiteral("刷卡"));
        QCOMPARE(w->box(QStringLiteral("other"))->text(), QStringLiteral("150.00"));
        w->detail()->setChecked(false);
        QCOMPARE(sub->size(), QSize(575, 199));
    }

    void theCashReportFillsItsElevenBoxes()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* w = open<Tbbrb>(*main, "cashDailyReport");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("现金日报表"));
        QCOMPARE(w->fromDate()->date(), f->context().clock.today());
        QCOMPARE(qobject_cast<QMdiSubWindow*>(w->parentWidget())->size(), QSize(658, 430));
        child<QToolButton>(w, "ToolButton_hz")->click();
        // Checked before the boxes are read, so that a missing one fails as a check and is not
        // dereferenced.
        for (int n = 1; n <= 11; ++n)
            QVERIFY(w->box(n));
        // Box 10 counts money received, 300 in cash + 150 by card = 450, and not the 500 ordered.
        // Boxes 3 and 9 both come to A1's cash.
        QCOMPARE(w->box(3)->text(), QStringLiteral("300.00"));
        QCOMPARE(w->box(9)->text(), QStringLiteral("300.00"));
        QCOMPARE(w->box(10)->text(), QStringLiteral("450.00"));
        QCOMPARE(w->box(1)->text(), QStringLiteral("0.00"));
    }

    // Follows one shift through the window: compute the expected cash, type the count, try to
    // leave, save, then change the employee. The steps build on each other, since the prompt on
    // closing needs a typed count that is not yet saved.
    void theCashUpCountsTheDrawerAndSavesTheShift()
    {
        // A1 (300 in cash) was made by the administrator, A2 (150 by card) by nobody.
        f->store().execute(QStringLiteral("UPDATE XSD_ZB SET ZDR = ? WHERE ID = 'A1'"),
                           {QStringLiteral("系统管理员")});
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* w = open<Tjbjz>(*main, "shiftCashUp");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("交班结账"));
        QCOMPARE(w->employeeBox()->currentText(), QStringLiteral("系统管理员"));
        const QDate today = f->context().clock.today();
        QCOMPARE(w->fromDate()->date(), today);
        QCOMPARE(w->toDate()->date(), today);
        QVERIFY(w->employeeBox()->isEnabled()); // the administrator cashes up anyone
        // The figures cover the orders whose ZDR is the chosen employee. That gives 300.00 in cash
        // from A1, and 0.00 by card because A2 carries no ZDR.
        child<QToolButton>(w, "ToolButton_hz")->click();
        // The parts of the expected cash, each once; the other methods apart.
        QCOMPARE(w->partBox(QStringLiteral("ZXXJ"))->text(), QStringLiteral("300.00"));
        QCOMPARE(w->partBox(QStringLiteral("QJXJ"))->text(), QStringLiteral("0.00"));
        // Cash has no box among the payment methods, as its parts are shown separately; the lookup
        // gives null.
        QVERIFY(!w->methodBox(QStringLiteral("现金")));
        QCOMPARE(w->methodBox(QStringLiteral("刷卡"))->text(), QStringLiteral("0.00"));
        QCOMPARE(w->expectedBox()->text(), QStringLiteral("300.00"));
        QCOMPARE(w->totalBox()->text(), QStringLiteral("300.00"));
        // The difference stays blank until something is counted. It is counted less expected: 290
        // - 300 = -10.00.
        QCOMPARE(w->differenceBox()->text(), QString());
        // Key events are sent because setText would not raise the signals of an edit by the user.
        QTest::keyClicks(w->countedBox(), QStringLiteral("290"));
        QCOMPARE(w->differenceBox()->text(), QStringLiteral("-10.00"));
        {
            // A count typed and not saved: leaving asks, and No keeps it.
            ModalAnswerer answerer({QMessageBox::No});
            // The answerer has to exist before close(), which blocks in the message box until it
            // is answered. close() returns false when the window refuses to go.
            QVERIFY(!w->close());
            QCOMPARE(answerer.seen,
                     QStringList{QStringLiteral(
                         "实点现金已经输入，本次交班还没有保存，是否关闭当前窗口？")});
        }
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(w, "ToolButton_bc")->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("交班记录已保存")});
            QVERIFY(answerer.unexpected.isEmpty());
        }
        // Another employee starts with nothing counted.
        w->employeeBox()->addItem(QStringLiteral("王收银"));
        // The name is added to the list first, so that there is an entry for setCurrentText to
        // select.
        w->employeeBox()->setCurrentText(QStringLiteral("王收银"));
        QCOMPARE(w->countedBox()->text(), QString());
        // Reads the saved row back. Rounding and formatting make the comparison independent of
        // whether the engine hands back -10 or -10.0.
        const QVariant stored = f->store().scalar(
            QStringLiteral("SELECT CE FROM GG_JB WHERE YGMC = ?"), {QStringLiteral("系统管理员")});
        QCOMPARE(
            Decimal::fromVariant(stored).roundedHalfAwayFromZero(2).format(QStringLiteral("0.00")),
            QStringLiteral("-10.00"));
    }

    void theSummaryDrawsRedBarsWithItsTitle()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* w = open<Tbbxsdhz>(*main, "performanceSummary");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("照相取件业绩汇总表"));
        QCOMPARE(w->grouping()->currentText(), QStringLiteral("客户"));
        QVERIFY(!w->chartView()->isVisibleTo(w));
        w->showChart()->setChecked(true);
        QVERIFY(w->chartView()->isVisibleTo(w));
        // The grouping is chosen before the button is clicked. Both seeded orders have the same
        // SYR, so one row is left, and its single bar is 300 + 200 = 500.
        w->grouping()->setCurrentText(QStringLiteral("摄影师"));
        child<QToolButton>(w, "ToolButton_hz")->click();
        QCOMPARE(w->summary().rows().rowCount(), 1);
        QCOMPARE(w->grid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("摄影师"));
        QChart* chart = w->chartView()->chart();
        QCOMPARE(chart->title(), QStringLiteral("按摄影师统计"));
        QCOMPARE(chart->series().size(), 1);
        auto* series = qobject_cast<QBarSeries*>(chart->series().first());
        // The cast gives null for another kind of series, so this check guards the calls below it.
        QVERIFY(series);
        QVERIFY(series->isLabelsVisible());
        QCOMPARE(series->barSets().size(), 1);
        QBarSet* bars = series->barSets().first();
        QCOMPARE(bars->color(), QColor(Qt::red));
        QCOMPARE(bars->count(), 1);
        QCOMPARE(bars->at(0), 500.0);
    }

    void theRankingRanksOnItsButtons()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* w = open<Tbbxsdmxtj>(*main, "salesRanking");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("商品销售排行"));
        // The window opens with no ranking chosen, and Button_sj is still disabled before the
        // first query.
        for (auto m : {ProductRanking::Measure::Amount, ProductRanking::Measure::Quantity,
                       ProductRanking::Measure::Profit})
            QVERIFY(!w->rankButton(m)->isChecked());
        QVERIFY(!child<QPushButton>(w, "Button_sj")->isEnabled());
        child<QPushButton>(w, "Button_hz")->click();
        // Kept by reference and read again after each ranking and query, so these must refill the
        // same model and not replace it.
        RowTableModel& rows = w->ranking().rows();
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.text(0, 0), QStringLiteral("P1"));
        // P1 comes first both by code and by quantity, 2 against 1, so the row order alone would
        // not show that a ranking ran; the rank in MC does.
        w->rankButton(ProductRanking::Measure::Quantity)->click();
        QCOMPARE(rows.text(0, 0), QStringLiteral("P1"));
        QCOMPARE(rows.text(0, rows.fieldIndex(QStringLiteral("MC"))), QStringLiteral("1"));
        // A new query empties the ranks again.
        child<QPushButton>(w, "Button_hz")->click();
        QCOMPARE(rows.text(0, rows.fieldIndex(QStringLiteral("MC"))), QString());
        // The checked button again ranks again.
        w->rankButton(ProductRanking::Measure::Quantity)->click();
        QCOMPARE(rows.text(0, rows.fieldIndex(QStringLiteral("MC"))), QStringLiteral("1"));
    }
};

// Takes no engine, unlike a store test, because init chooses SQLite itself.
QINGHE_TEST(ReportWindowsTest)

#include "tst_report_windows.moc"
