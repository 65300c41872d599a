// The list grid and the progress window on the offscreen screen.
#include "foundation/row_filter_model.h"
#include "foundation/row_footer.h"
#include "foundation/row_table_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/data_grid_delegate.h"
#include "foundation/ui/data_grid_footer.h"
#include "foundation/ui/data_grid_header.h"
#include "foundation/ui/find_dialog.h"
#include "foundation/ui/progress_window.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

enum Col { BM, MC, SR, SRBAK, ZJF, JG, TSJ, ZK, JP };

QList<GridColumn> memberColumns()
{
    const QString t = QStringLiteral("BM_KH");
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    return {GridColumn::of(t, "BM").withFooter(GridFooter::fixed(QStringLiteral("合 计："))),
            GridColumn::of(t, "MC"),
            GridColumn::of(t, "SR").withGroup(birthday),
            GridColumn::of(t, "SRBAK").withGroup(birthday),
            GridColumn::of(t, "ZJF").asReadOnly().withFormat("#0.00").withFooter(GridFooter::sum()),
            GridColumn::of(t, "JG").withDropDown({"原价", "售价一", "售价二"}),
            GridColumn::of(t, "TSJ"),
            GridColumn::of(t, "ZK").withFooter(GridFooter::sum()),
            GridColumn::of(t, "JP").asHidden()};
}

} // namespace

class DataGridTest : public QObject
{
    Q_OBJECT
private:
    Store store; // never opened: cached edits stay in memory
    std::unique_ptr<RowTableModel> model;
    std::unique_ptr<RowFilterModel> shown;
    std::unique_ptr<DataGrid> grid;

    QModelIndex cell(int row, int column) const { return shown->index(row, column); }
    int globalX(const QWidget* w, int x) const { return w->mapToGlobal(QPoint(x, 0)).x(); }

private slots:
    void init()
    {
        model = std::make_unique<RowTableModel>(store, memberColumns());
        model->setTable(QStringLiteral("BM_KH"), QStringLiteral("BM"),
                        RowTableModel::EditMode::Cached);
        model->appendRow(
            {{"BM", "0001"}, {"MC", "张三"}, {"ZJF", "10"}, {"ZK", "1"}, {"JG", "原价"}});
        model->appendRow({{"BM", "0002"}, {"MC", "李四"}, {"ZJF", "20"}, {"ZK", "0.9"}});
        model->appendRow({{"BM", "0003"}, {"MC", "王五"}, {"ZJF", "0.5"}, {"ZK", "0.8"}});
        model->setCurrentRow(0);
        shown = std::make_unique<RowFilterModel>(model.get());
        grid = std::make_unique<DataGrid>();
        grid->bind(shown.get());
        grid->resize(420, 260);
        grid->show();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
    }
    void cleanup()
    {
        grid.reset();
        shown.reset();
        model.reset();
    }

    void columnsDrawTheirOwnColours()
    {
        QList<GridColumn> columns = memberColumns();
        columns[MC].withColors(QColor(Qt::red), QColor(0xc0, 0xc0, 0xc0));
        columns[ZJF].withColors(QColor(Qt::red));
        RowTableModel coloured(store, columns);
        coloured.setTable(QStringLiteral("BM_KH"), QStringLiteral("BM"),
                          RowTableModel::EditMode::Cached);
        coloured.appendRow({{"BM", "0001"}, {"MC", "张三张三张三"}, {"ZJF", "8888"}});
        coloured.appendRow({{"BM", "0002"}, {"MC", "李四李四李四"}, {"ZJF", "8888"}});
        coloured.setCurrentRow(-1);
        RowFilterModel rows(&coloured);
        DataGrid view;
        view.bind(&rows);
        view.resize(420, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.viewport()->grab().toImage();
        auto colours = [&](int row, int column) {
            const QRect cell = view.visualRect(rows.index(row, column)).adjusted(2, 2, -2, -2);
            QList<QColor> seen;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    seen << image.pixelColor(x * image.width() / view.viewport()->width(),
                                             y * image.height() / view.viewport()->height());
            return seen;
        };
        auto reddish = [](const QColor& c) {
            return c.red() > 150 && c.green() < 110 && c.blue() < 110;
        };
        for (int row = 0; row < 2; ++row) {
            // Red on grey in every row, whatever the alternating colour.
            const QList<QColor> name = colours(row, MC);
            QCOMPARE(name.first(), QColor(0xc0, 0xc0, 0xc0));
            QVERIFY(std::any_of(name.cbegin(), name.cend(), reddish));
            // Red on the grid's own background.
            const QList<QColor> points = colours(row, ZJF);
            QVERIFY(points.first() != QColor(0xc0, 0xc0, 0xc0));
            QVERIFY(std::any_of(points.cbegin(), points.cend(), reddish));
            // Columns without colours of their own draw no red.
            const QList<QColor> code = colours(row, BM);
            QVERIFY(std::none_of(code.cbegin(), code.cend(), reddish));
        }
    }

    void theColumnSpecsAreApplied()
    {
        QVERIFY(grid->isColumnHidden(JP));
        QVERIFY(!grid->isColumnHidden(MC));
        QVERIFY(!(cell(0, ZJF).flags() & Qt::ItemIsEditable));
        QCOMPARE(cell(0, ZJF).data().toString(), QStringLiteral("10.00"));
        QCOMPARE(grid->model()->headerData(SR, Qt::Horizontal).toString(),
                 QStringLiteral("公历生日"));
        // Hiding a column later (a right the employee lacks) reaches the grid.
        model->setColumnHidden(ZK, true);
        QVERIFY(grid->isColumnHidden(ZK));
    }

    void twoLevelTitlesSpanTheirColumns()
    {
        DataGridHeader* header = grid->groupedHeader();
        QVERIFY(header->hasGroups());
        const QRect group = header->groupRect(SR);
        QCOMPARE(header->groupRect(SRBAK), group);
        QCOMPARE(group.left(), header->sectionViewportPosition(SR));
        QCOMPARE(group.width(), header->sectionSize(SR) + header->sectionSize(SRBAK));
        QVERIFY(header->groupRect(MC).isEmpty());

        // The header is two rows high; one without groups is one row high.
        QList<GridColumn> flat = memberColumns();
        for (GridColumn& c : flat)
            c.group.clear();
        RowTableModel plainRows(store, flat);
        RowFilterModel plainShown(&plainRows);
        DataGrid plain;
        plain.bind(&plainShown);
        QVERIFY(header->height() >= plain.horizontalHeader()->sizeHint().height() * 2 - 2);
        QVERIFY(!grid->grab().isNull());
    }

    void theFooterStaysUnderItsColumns()
    {
        DataGridFooter* footer = grid->footerBar();
        QVERIFY(footer->isVisible());
        QCOMPARE(footer->cellText(ZJF), QStringLiteral("30.50"));
        QCOMPARE(footer->cellText(ZK), QStringLiteral("2.70"));
        QCOMPARE(footer->cellText(BM), QStringLiteral("合 计："));
        QCOMPARE(footer->cellText(MC), QString());
        QCOMPARE(footer->geometry().top(), grid->viewport()->geometry().bottom() + 1);
        QVERIFY(footer->geometry().bottom() <
                    grid->horizontalScrollBar()->parentWidget()->geometry().top() ||
                !grid->horizontalScrollBar()->isVisible());

        auto aligned = [&](int column) {
            const QHeaderView* header = grid->horizontalHeader();
            const QRect under = footer->cellRect(column);
            return globalX(footer, under.left()) ==
                       globalX(header, header->sectionViewportPosition(column)) &&
                   under.width() == header->sectionSize(column);
        };
        for (int c : {BM, ZJF, ZK})
            QVERIFY(aligned(c));
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
        for (int c : {BM, ZJF, ZK})
            QVERIFY(aligned(c));
        grid->setColumnWidth(ZJF, 200);
        grid->resize(600, 300);
        QTest::qWait(10);
        for (int c : {BM, ZJF, ZK})
            QVERIFY(aligned(c));

        // Edits and the filter move the sums.
        QVERIFY(shown->setData(cell(1, ZK), QStringLiteral("1.9")));
        QCOMPARE(footer->cellText(ZK), QStringLiteral("3.70"));
        shown->setFilterFields({QStringLiteral("MC")});
        shown->setFilterText(QStringLiteral("王"));
        QCOMPARE(footer->cellText(ZJF), QStringLiteral("0.50"));
    }

    void enterMovesToTheNextEditableCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("nextRow");
        QTest::addColumn<int>("nextColumn");
        QTest::newRow("next column") << 0 << int(BM) << 0 << int(MC);
        QTest::newRow("over a read-only column") << 0 << int(SRBAK) << 0 << int(JG);
        QTest::newRow("over a hidden column to the next row") << 0 << int(ZK) << 1 << int(BM);
        QTest::newRow("the last cell stays") << 2 << int(ZK) << 2 << int(ZK);
    }
    void enterMovesToTheNextEditableCell()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, nextRow);
        QFETCH(int, nextColumn);
        grid->setCurrentIndex(cell(row, column));
        QTest::keyClick(grid.get(), Qt::Key_Return);
        QCOMPARE(grid->currentIndex().row(), nextRow);
        QCOMPARE(grid->currentIndex().column(), nextColumn);
        QCOMPARE(grid->currentSourceRow(), nextRow);
        QCOMPARE(model->currentRow(), nextRow);
    }

    void enterInAListThatOnlyChoosesActivatesTheRow()
    {
        grid->setEnterMovesToNextCell(false);
        QSignalSpy activated(grid.get(), &DataGrid::rowActivated);
        grid->setCurrentIndex(cell(2, MC));
        QTest::keyClick(grid.get(), Qt::Key_Enter);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toInt(), 2);
    }

    void typingEditsTheCellAndEnterGoesOn()
    {
        QSignalSpy edited(grid.get(), &DataGrid::cellEdited);
        grid->setCurrentIndex(cell(1, MC));
        QTest::keyClick(grid.get(), Qt::Key_A); // starts the edit with this key
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("b"));
        QCOMPARE(editor->maxLength(), 50); // the column's length in the store
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(model->value(1, MC).toString(), QStringLiteral("ab"));
        QTRY_COMPARE(grid->currentIndex().column(), int(SR));
        QCOMPARE(edited.count(), 1);
    }

    void aNumberCellRefusesTextAndKeepsItsValue()
    {
        QSignalSpy messages(grid.get(), &DataGrid::messageRequested);
        grid->setCurrentIndex(cell(0, ZK));
        QTest::keyClick(grid.get(), Qt::Key_X);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("1"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("“折扣率（%）”只能输入数字！"));
        QCOMPARE(model->value(0, ZK).value<Decimal>(), Decimal::fromInt(1));
        QCOMPARE(grid->currentIndex(), cell(0, ZK));
    }

    void checkBoxDropDownAndDateCellsEdit()
    {
        grid->scrollTo(cell(1, TSJ));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(cell(1, TSJ)).center());
        QCOMPARE(model->value(1, TSJ).toBool(), true);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(cell(1, TSJ)).center());
        QCOMPARE(model->value(1, TSJ).toBool(), false);

        grid->setCurrentIndex(cell(1, JG));
        grid->edit(cell(1, JG));
        auto* combo = grid->viewport()->findChild<QComboBox*>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QVERIFY(!combo->isEditable());
        combo->setCurrentIndex(2);
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_COMPARE(model->value(1, JG).toString(), QStringLiteral("售价二"));

        grid->setCurrentIndex(cell(2, SR));
        grid->edit(cell(2, SR));
        auto* date = grid->viewport()->findChild<DateCellEditor*>();
        QVERIFY(date);
        date->setDate(QDate(2024, 5, 6));
        QTest::keyClick(date, Qt::Key_Return);
        QTRY_COMPARE(model->value(2, SR).toDate(), QDate(2024, 5, 6));
        // Passing through an empty date leaves it empty.
        grid->setCurrentIndex(cell(2, SRBAK));
        grid->edit(cell(2, SRBAK));
        QTRY_VERIFY(grid->viewport()->findChild<DateCellEditor*>());
        QTest::keyClick(grid->viewport()->findChild<DateCellEditor*>(), Qt::Key_Return);
        QTRY_COMPARE(grid->currentIndex().column(), int(JG));
        QVERIFY(model->value(2, SRBAK).isNull());
    }

    void theFindDialogFindsARow()
    {
        QSignalSpy messages(grid.get(), &DataGrid::messageRequested);
        grid->setCurrentIndex(cell(0, BM));
        QTest::keyClick(grid.get(), Qt::Key_F, Qt::ControlModifier);
        FindDialog* find = grid->findDialog();
        QVERIFY(find);
        QVERIFY(find->isVisible());
        QCOMPARE(find->windowTitle(), QStringLiteral("查找"));
        auto* columns = find->findChild<QComboBox*>(QStringLiteral("ComboBox_column"));
        QVERIFY(columns->findText(QStringLiteral("名称")) > 0);
        QCOMPARE(columns->findText(QStringLiteral("简拼")), -1); // hidden columns are not offered
        columns->setCurrentIndex(columns->findText(QStringLiteral("名称")));
        find->findChild<QLineEdit*>(QStringLiteral("Edit_find"))->setText(QStringLiteral("王"));
        find->findChild<QPushButton*>(QStringLiteral("BitBtn_next"))->click();
        QCOMPARE(grid->currentIndex(), cell(2, MC));
        QCOMPARE(model->currentRow(), 2);

        // Searching on wraps round to the top.
        find->findChild<QLineEdit*>(QStringLiteral("Edit_find"))->setText(QStringLiteral("张"));
        find->findChild<QPushButton*>(QStringLiteral("BitBtn_next"))->click();
        QCOMPARE(grid->currentIndex(), cell(0, MC));
        find->findChild<QLineEdit*>(QStringLiteral("Edit_find"))->setText(QStringLiteral("没有"));
        find->findChild<QPushButton*>(QStringLiteral("BitBtn_next"))->click();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("没有找到“没有”！"));
        QCOMPARE(grid->currentIndex(), cell(0, MC));
    }
};

// The grid over a store: a row that cannot be written stays current.
class DataGridWriteTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void aRowThatCannotBeWrittenStaysCurrent()
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('0001', '张三'), ('0002', '李四')"));
        RowTableModel rows(f->store(), memberColumns());
        rows.setTable(QStringLiteral("BM_KH"), QStringLiteral("BM"),
                      RowTableModel::EditMode::WriteOnLeave);
        rows.load(QStringLiteral(
            "SELECT BM, MC, SR, SRBAK, ZJF, JG, TSJ, ZK, JP FROM BM_KH WHERE BM <> '999' "
            "ORDER BY BM"));
        RowFilterModel shown(&rows);
        DataGrid grid;
        grid.bind(&shown);
        grid.routeMessagesTo(f->dialogs);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const int added = rows.appendRow({{"BM", "0002"}, {"MC", "重复"}});
        QCOMPARE(grid.currentIndex().row(), added);
        grid.setCurrentIndex(shown.index(0, MC));
        QTRY_COMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QCOMPARE(grid.currentIndex().row(), added);
        QCOMPARE(rows.currentRow(), added);

        QVERIFY(rows.setValue(added, BM, QStringLiteral("0003")));
        grid.setCurrentIndex(shown.index(0, MC));
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = '0003'")).toString(),
            QStringLiteral("重复"));
    }
};

class ProgressWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void itClosesItselfAtTheMaximum()
    {
        ProgressWindow window;
        Progress& progress = window;
        QCOMPARE(window.windowTitle(), QStringLiteral("工作进度"));
        progress.setRange(1, 3);
        QVERIFY(window.isVisible());
        progress.setPosition(2);
        QVERIFY(window.isVisible());
        QCOMPARE(window.bar()->value(), 2);
        progress.setPosition(3);
        QVERIFY(!window.isVisible());
        // Reused for the next loop.
        progress.setRange(1, 1);
        QVERIFY(window.isVisible());
        progress.setPosition(1);
        QVERIFY(!window.isVisible());
    }
};

QINGHE_TEST(DataGridTest)
QINGHE_TEST(DataGridWriteTest)
QINGHE_TEST(ProgressWindowTest)
#include "tst_data_grid.moc"
