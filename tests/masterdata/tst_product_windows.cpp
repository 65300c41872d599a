// The product, category, package, picture and picker windows on the
// offscreen screen, opened from their commands through a real main window:
// their controls and captions, and that clicks reach the logic.
#include "app/tdl.h"
#include "app/tform1.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"
#include "masterdata/product_choice.h"
#include "masterdata/ui/category_tree_view.h"
#include "masterdata/ui/tbm_splb.h"
#include "masterdata/ui/tbm_tp.h"
#include "masterdata/ui/tbm_tx.h"
#include "masterdata/ui/tbm_txlb.h"
#include "masterdata/ui/tformsp.h"
#include "masterdata/ui/txspx.h"
#include "masterdata/ui/txzsp.h"
#include "support/decimal_text.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using testsupport::dec;

// Searches the whole widget tree below w by object name and type. The result is null when either
// does not match, so a caller that uses it directly depends on the exact object name.
template <typename T> T* child(const QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Lists the titles in the model's column order and leaves out hidden columns. A header section
// moved on screen would not change the result.
QStringList visibleTitles(const DataGrid* grid)
{
    QStringList titles;
    const RowTableModel* rows = grid->rows();
    for (int c = 0; c < rows->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            titles << rows->column(c).title;
    return titles;
}

} // namespace

// Opens the windows through a logged-in Tform1 and works them with real clicks and keys, then
// checks the logic object behind each window or the store. Windows with a dispatcher command are
// opened by open; the picture window, the picker and the match list are taken from the main
// window's shared(). Modal windows block the call that shows them, so the steps inside them are
// queued on a timer beforehand.
class ProductWindowsTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    // Built on f, so it is declared after it and destroyed before it.
    std::unique_ptr<Tform1> main;

    // Waits until the window is exposed, because the tests compare sizes and click at positions
    // that need a laid-out window. A null main window gives false without waiting.
    bool logIn()
    {
        main = testsupport::loggedInMainWindow(*f);
        return main && QTest::qWaitForWindowExposed(main.get());
    }
    // Gives null when the command yields no window or one of another type, which is why callers
    // check the result before using it.
    template <typename W> W* open(const char* command)
    {
        return qobject_cast<W*>(main->dispatcher().run(QString::fromLatin1(command)));
    }
    // Takes the row as shown, after filter and category, not the row of the underlying model.
    // visualRect answers in viewport coordinates, so the clicks go to the viewport and not to the
    // grid itself.
    void clickCell(DataGrid* grid, int shownRow, int column, bool twice = false)
    {
        const QRect cell = grid->visualRect(grid->shownRows()->index(shownRow, column));
        // A double click as a user makes it: a click, then the second one.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        if (twice)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        Store& s = f->store();
        addProductCategory(s, QStringLiteral("01"), QStringLiteral("摄影"), QStringLiteral("10"));
        // The last value is the category's points rule: theCategoryWindowAppliesTheRules expects
        // this 20 in the JFGZ field of product 020001.
        addProductCategory(s, QStringLiteral("02"), QStringLiteral("相框"), QStringLiteral("20"));
        // The JP values decide what the filter tests find: "hs" matches HSZ and HSJX but not SMXK,
        // so it leaves two of the three products.
        addProduct(s, QStringLiteral("010001"), QStringLiteral("婚纱照"), QStringLiteral("01"),
                   {{"JP", "HSZ"}, {"LSJ", dbValue(dec("1280"))}});
        addProduct(s, QStringLiteral("010002"), QStringLiteral("婚纱精修"), QStringLiteral("01"),
                   {{"JP", "HSJX"}});
        addProduct(s, QStringLiteral("020001"), QStringLiteral("实木相框"), QStringLiteral("02"),
                   {{"JP", "SMXK"}, {"LSJ", dbValue(dec("99.5"))}});
        QVERIFY(logIn());
    }
    void cleanup()
    {
        // The main window goes first, while the fixture it was built on still exists.
        main.reset();
        f.reset();
    }

    void theProductWindowShowsItsControlsAndReachesItsLogic()
    {
        auto* window = open<TFormSP>("products");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("商品资料"));
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(frame);
        // The frame may reach its final size only after some events have run, so the comparison is
        // retried.
        QTRY_COMPARE(frame->size(), main->workArea()->viewport()->size());
        const std::pair<const char*, const char*> buttons[] = {{"ToolButton_tc", "退出[&E]"},
                                                               {"ToolButton_dc", "导出[&O]"},
                                                               {"ToolButton_bc", "保存[&S]"},
                                                               {"ToolButton_jp", "简拼[&J]"},
                                                               {"ToolButton_dy", "打印[&P]"}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(child<QToolButton>(window, name)->text(), QString::fromUtf8(caption));
        QCOMPARE(child<QPushButton>(window, "BitBtn_zhfz")->text(), QStringLiteral("整行复制"));
        // Paste stays disabled until a row has been copied; the copy further down enables it.
        QVERIFY(!child<QPushButton>(window, "BitBtn_zhzt")->isEnabled());
        QCOMPARE(child<QPushButton>(window, "BitBtn_qk")->text(),
                 QStringLiteral("清空商品资料（注：清空前请先备注！）"));
        auto* navigator = child<RowNavigator>(window, "DBNavigator1");
        // button gives null for a button the navigator does not have, so a non-null pointer means
        // it is present.
        for (auto b : {RowNavigator::First, RowNavigator::Prior, RowNavigator::Next,
                       RowNavigator::Last, RowNavigator::Insert, RowNavigator::Delete})
            QVERIFY(navigator->button(b));

        auto* tree = child<CategoryTreeView>(window, "TreeView1");
        QCOMPARE(tree->currentItem(), tree->root());
        QVERIFY(tree->root()->isExpanded());
        QCOMPARE(tree->root()->text(0), QStringLiteral("商品类别"));
        QCOMPARE(tree->root()->childCount(), 2);
        QCOMPARE(tree->root()->child(1)->text(0), QStringLiteral("02.相框"));

        auto* grid = child<DataGrid>(window, "DBGridEh1");
        QCOMPARE(visibleTitles(grid),
                 (QStringList{"商品编码", "商品名称", "面积",   "数量核算", "型号",
                              "单位",     "附加信息", "备注",   "打折",     "积分",
                              "进价",     "零售价",   "售价一", "售价二",   "售价三",
                              "售价四",   "售价五",   "简拼",   "类别",     "积分规则"}));
        auto* count = child<QLineEdit>(window, "Edit_sl");
        QCOMPARE(count->text(), QStringLiteral("3"));

        // Typed in lower case, the text still finds the upper-case HSZ and HSJX, so the count
        // drops from 3 to 2.
        QTest::keyClicks(child<QLineEdit>(window, "Edit_gl"), QStringLiteral("hs"));
        QCOMPARE(count->text(), QStringLiteral("2"));
        // The filter is emptied so that the next count comes from the category alone: under 02
        // there is only 020001.
        child<QLineEdit>(window, "Edit_gl")->clear();
        tree->setCurrentItem(tree->root()->child(1));
        QCOMPARE(count->text(), QStringLiteral("1"));
        QCOMPARE(window->list().selectedCategory(), std::optional<QString>(QStringLiteral("02")));

        // Insert under 02: the proposed code, in the grid.
        navigator->button(RowNavigator::Insert)->click();
        QCOMPARE(count->text(), QStringLiteral("2"));
        // 020001 is the highest code in category 02, so the proposal is 020002.
        QCOMPARE(window->list().currentCode(), QStringLiteral("020002"));
        // Removes the row just inserted, which is the current one, and brings the count back to 1.
        navigator->button(RowNavigator::Delete)->click();
        QCOMPARE(count->text(), QStringLiteral("1"));

        // Copy enables paste.
        clickCell(grid, 0, 1);
        child<QPushButton>(window, "BitBtn_zhfz")->click();
        QVERIFY(child<QPushButton>(window, "BitBtn_zhzt")->isEnabled());

        // Under the root the insert says why it adds nothing.
        tree->setCurrentItem(tree->root());
        {
            // The answerer is set up before the click so that it is ready when the message box
            // appears. Each block has its own, so seen holds only the messages of that step.
            ModalAnswerer answerer({QMessageBox::Ok});
            navigator->button(RowNavigator::Insert)->click();
            QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("请选择类别！")});
        }
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QPushButton>(window, "BitBtn_qk")->click();
            // The success message is the only one seen, so clearing puts no question first. It
            // empties the whole list and not just one category, as the count of 0 shows.
            QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("清空成功！")});
        }
        QCOMPARE(count->text(), QStringLiteral("0"));
        // A QPointer turns null when its widget is destroyed, so this tells a deleted window from
        // one that is merely hidden. The deletion may come later through the event loop, hence the
        // retry.
        QPointer<QWidget> watch(window);
        child<QToolButton>(window, "ToolButton_tc")->click();
        QTRY_VERIFY(watch.isNull());
    }

    // Follows a picture from the stored path to the preview. The file and the TP value are put in
    // place before the product window opens, so the list already reads them.
    void thePictureWindowOpensFromTheGridsMenu()
    {
        // The same shared window that the menu action shows later, so its captions can be checked
        // while it is still closed.
        auto* pictures = main->shared().get<TBM_TP>();
        QVERIFY(pictures);
        QCOMPARE(pictures->windowTitle(), QStringLiteral("商品图片预览窗口"));
        QCOMPARE(child<QPushButton>(pictures, "BitBtn_xz")->text(), QStringLiteral("选择图片"));
        QCOMPARE(child<QPushButton>(pictures, "BitBtn_qk")->text(), QStringLiteral("清空图片"));
        QCOMPARE(child<QPushButton>(pictures, "BitBtn_tc")->text(), QStringLiteral("退 出"));
        QVERIFY(child<QLabel>(pictures, "Label1")->text().contains(QStringLiteral("“图片”")));

        const QString file = f->folder().filePath(QStringLiteral("图片/010001.png"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        QVERIFY(image.save(file, "PNG"));
        f->store().execute(QStringLiteral("UPDATE BM_SP SET TP = ? WHERE BM = '010001'"), {file});

        auto* window = open<TFormSP>("products");
        auto* grid = child<DataGrid>(window, "DBGridEh1");
        // Makes 010001 the current row; the menu action shows the picture of the current product.
        clickCell(grid, 0, 1);
        auto* menu = child<QMenu>(window, "PopupMenu1");
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("显示预览图"));
        bool shown = false;
        // The trigger below does not return while the modal window is open, so this check has to
        // be queued first and runs inside the window's own event loop. A failing QCOMPARE in here
        // leaves only the lambda, so shown carries the result out to the test.
        QTimer::singleShot(0, [&] {
            shown = pictures->isVisible() && !pictures->shownPixmap().isNull();
            QCOMPARE(pictures->picture().productCode(), QStringLiteral("010001"));
            // Closes the picture window, which lets the trigger return.
            child<QPushButton>(pictures, "BitBtn_tc")->click();
        });
        menu->actions().first()->trigger(); // the picture window is modal
        QTRY_VERIFY(!pictures->isVisible());
        QVERIFY(shown);
        QCOMPARE(window->list().currentCode(), QStringLiteral("010001")); // read again, same row
    }

    // Checks that applying the category rules reaches the products: the button copies the rule of
    // each product's category into the stored product.
    void theCategoryWindowAppliesTheRules()
    {
        auto* window = open<TBM_SPLB>("productCategories");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("商品类别"));
        // The size belongs to the surrounding MDI frame, not to the window inside it, and may
        // settle only after some events.
        QTRY_COMPARE(window->parentWidget()->size(), QSize(540, 345));
        QCOMPARE(visibleTitles(window->grid()), (QStringList{"编码", "名称", "消费多少元积1分"}));
        auto* navigator = child<RowNavigator>(window, "DBNavigator1");
        QVERIFY(navigator->button(RowNavigator::Insert) && navigator->button(RowNavigator::Delete));
        // This navigator has insert and delete but no button to move to the first row, so button
        // gives null.
        QVERIFY(!navigator->button(RowNavigator::First));
        QCOMPARE(window->list().rows().rowCount(), 2);
        ModalAnswerer answerer({QMessageBox::Ok});
        child<QPushButton>(window, "BitBtn_tyxg")->click();
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("修改成功！")});
        // Read from the store and not from a grid: 020001 belongs to category 02, whose rule is
        // 20.
        QCOMPARE(
            productValue(f->store(), QStringLiteral("020001"), QStringLiteral("JFGZ")).toString(),
            QStringLiteral("20"));
    }

    // Goes through the whole path in order: no package yet, a package named and saved, then a
    // product put into it and saved. The later steps need the package T1 that the middle one
    // stores.
    void thePackageWindowsListAndMakeUpPackages()
    {
        {
            // Without any package the contents window says so once it is up.
            ModalAnswerer answerer({QMessageBox::Ok});
            // The message comes after the window is up, so open returns first and the text is
            // waited for.
            auto* contents = open<TBM_TX>("packageContents");
            QVERIFY(contents);
            QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral(
                                            "请先在“基础资料-套系名称”中输入至少一个套系")});
            contents->close();
        }
        auto* names = open<TBM_TXLB>("packages");
        QVERIFY(names);
        QCOMPARE(names->windowTitle(), QStringLiteral("套系名称"));
        QTRY_COMPARE(names->parentWidget()->size(), QSize(540, 345));
        QCOMPARE(visibleTitles(names->grid()), (QStringList{"编码", "名称"}));
        child<RowNavigator>(names, "DBNavigator1")->button(RowNavigator::Insert)->click();
        RowTableModel& packages = names->list().rows();
        // The inserted row is the current one, so both values go into the new package.
        QVERIFY(
            packages.setValue(packages.currentRow(), QStringLiteral("BM"), QStringLiteral("T1")));
        QVERIFY(packages.setValue(packages.currentRow(), QStringLiteral("MC"),
                                  QStringLiteral("基础套系")));
        {
            ModalAnswerer answerer({QMessageBox::Ok});
            child<QToolButton>(names, "ToolButton_bc")->click();
            QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        }

        auto* contents = open<TBM_TX>("packageContents");
        QVERIFY(contents);
        // The window was closed above and is opened again, now with the saved package in its box.
        // The box may fill after open has returned, hence the retry.
        QTRY_COMPARE(contents->packageBox()->count(), 1);
        QCOMPARE(contents->packageBox()->placeholderText(), QStringLiteral("请选择套系"));
        // No package is chosen in advance; with index -1 the box shows its placeholder text.
        QCOMPARE(contents->packageBox()->currentIndex(), -1);
        QCOMPARE(child<QGroupBox>(contents, "GroupBox_txmx")->title(), QStringLiteral("套系明细"));
        QCOMPARE(child<QGroupBox>(contents, "GroupBox_spzl")->title(),
                 QStringLiteral("商品资料（双击选择）"));
        QCOMPARE(child<QLabel>(contents, "Label_ts")->text(),
                 QStringLiteral("注：每个套系选择好后请点击保存！"));
        QCOMPARE(visibleTitles(contents->lineGrid()),
                 (QStringList{"编码", "名称", "数量", "单价", "类别"}));
        QCOMPARE(visibleTitles(contents->productGrid()),
                 (QStringList{"编码", "名称", "面积", "备注", "零售价"}));
        contents->packageBox()->setCurrentIndex(0);
        // Setting the index in code does not emit textActivated, which Qt sends only for a choice
        // made by the user. The test emits it so that the window loads the package.
        emit contents->packageBox()->textActivated(QStringLiteral("基础套系"));
        QCOMPARE(contents->contents().packageCode(), QStringLiteral("T1"));
        // The products stand in code order 010001, 010002, 020001, so shown row 2 is 020001. The
        // double click adds it as a package line.
        clickCell(contents->productGrid(), 2, 1, true);
        QCOMPARE(contents->contents().lines().rowCount(), 1);
        QCOMPARE(contents->contents().lines().value(0, QStringLiteral("BM")).toString(),
                 QStringLiteral("020001"));
        ModalAnswerer answerer({QMessageBox::Ok});
        child<QToolButton>(contents, "ToolButton_bc")->click();
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！")});
        // In BM_TX the LB field holds the package code and BM the product code, so the line is
        // looked up by T1.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT BM FROM BM_TX WHERE LB = 'T1'")).toString(),
            QStringLiteral("020001"));
    }

    // Runs the modal picker twice for the same caller tag: once with a double click that delivers
    // a row, once with Escape that delivers nothing.
    void theProductPickerDeliversTheRowDoubleClicked()
    {
        auto* picker = main->shared().get<TXZSP>();
        QVERIFY(picker);
        QVariantMap received;
        QObject caller;
        // The caller is connected under its tag before the picker runs, and execFor names the same
        // tag. The caller object also bounds the life of the connection.
        f->dm().pickerCallers().connect(QStringLiteral("trkd"), &caller,
                                        [&](const QVariantMap& row) { received = row; });
        // execFor blocks until the picker closes, so everything done inside the picker is queued
        // before it is called.
        QTimer::singleShot(0, [&] {
            QCOMPARE(picker->windowTitle(), QStringLiteral("商品选择"));
            QVERIFY(picker->isModal());
            QCOMPARE(picker->size(), main->workArea()->viewport()->size());
            for (const char* name : {"ToolButton_tc", "ToolButton_dc", "ToolButton_bc", "Edit_gl",
                                     "DBNavigator1", "TreeView1"})
                QVERIFY2(picker->findChild<QWidget*>(QString::fromLatin1(name)), name);
            QVERIFY(child<QToolButton>(picker, "ToolButton_bc")->isEnabled()); // the administrator
            QCOMPARE(visibleTitles(picker->grid()),
                     (QStringList{"商品编码", "商品名称", "面积", "数量核算", "型号", "单位",
                                  "附加信息", "备注", "库存数量", "零售价", "售价一", "售价二",
                                  "售价三", "售价四", "售价五", "简拼", "类别"}));
            child<QLineEdit>(picker, "Edit_gl")->setText(QStringLiteral("smxk"));
            // The filter smxk leaves one product, so shown row 0 is 020001. The double click
            // accepts the dialog and so ends execFor.
            clickCell(picker->grid(), 0, 1, true);
        });
        QCOMPARE(picker->execFor(QStringLiteral("trkd")), int(QDialog::Accepted));
        QCOMPARE(ProductChoice::code(received), QStringLiteral("020001"));
        // A row chosen by double click is not marked as a new line, unlike one chosen with plus in
        // the match list.
        QVERIFY(!ProductChoice::isNewLine(received));
        QCOMPARE(child<QLineEdit>(picker, "Edit_gl")->text(), QString()); // emptied on close

        // Escape closes without a choice.
        received.clear();
        QTimer::singleShot(0, [&] { QTest::keyClick(picker->grid(), Qt::Key_Escape); });
        QCOMPARE(picker->execFor(QStringLiteral("trkd")), int(QDialog::Rejected));
        QVERIFY(received.isEmpty());
    }

    // Covers the three keys of the match list: plus chooses and marks a new line, Return chooses
    // the current row, Escape only closes. The list is not modal, so showMatches returns at once
    // and the keys can be sent without a timer.
    void theMatchListStaysOnTopAndChoosesWithPlus()
    {
        auto* list = main->shared().get<Txspx>();
        QVERIFY(list);
        QVariantMap received;
        QObject caller;
        f->dm().pickerCallers().connect(QStringLiteral("txsd"), &caller,
                                        [&](const QVariantMap& row) { received = row; });
        list->showMatches(QStringLiteral("txsd"), QStringLiteral("hs"), false);
        QVERIFY(list->isVisible());
        QVERIFY(!list->isModal());
        QVERIFY(list->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QLabel>(list, "Label1")->text(),
                 QStringLiteral("双击或输入+ 可以直接选择商品"));
        QCOMPARE(child<QToolButton>(list, "ToolButton_tc")->text(), QStringLiteral("退出[&E]"));
        QCOMPARE(visibleTitles(list->grid()).mid(0, 2), (QStringList{"编码", "名称"}));
        QCOMPARE(list->grid()->shownRows()->rowCount(), 2);
        // "hs" matches 010001 and 010002 and the first is current when the list appears, so one
        // step down reaches 010002.
        QTest::keyClick(list->grid(), Qt::Key_Down);
        QTest::keyClick(list->grid(), Qt::Key_Plus);
        QCOMPARE(ProductChoice::code(received), QStringLiteral("010002"));
        QVERIFY(ProductChoice::isNewLine(received));
        QVERIFY(!list->isVisible());

        received.clear();
        list->showMatches(QStringLiteral("txsd"), QStringLiteral("hs"), false);
        // The list was shown afresh, so the first match is current again and Return delivers
        // 010001, not the 010002 chosen before.
        QTest::keyClick(list->grid(), Qt::Key_Return);
        QCOMPARE(ProductChoice::code(received), QStringLiteral("010001"));
        list->showMatches(QStringLiteral("txsd"), QStringLiteral("hs"), false);
        QTest::keyClick(list->grid(), Qt::Key_Escape);
        QVERIFY(!list->isVisible());
    }
};

QINGHE_TEST(ProductWindowsTest)
#include "tst_product_windows.moc"
