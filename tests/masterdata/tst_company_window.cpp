// The company window on the offscreen screen, opened from its command in a
// real main window: its boxes and captions, the save, the code check on
// leaving a box, the supplier picker, Ctrl+F12 and the refresh on closing.
#include "foundation/ui/data_grid.h"
#include "maintenance/ui/tsjfx.h"
#include "masterdata/ui/tbm_gsxx.h"
#include "masterdata/ui/txzghs.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

// Opens the real company window inside a logged-in main window, on SQLite only, and works it with
// synthetic keys and clicks. open() runs the menu command and asks the dispatcher for the window,
// child() finds its widgets by object name, and results are read from the widgets, the store or
// the main window's background. A modal box holds up the code that raised it, so the ModalAnswerer
// or timer that deals with it must be in place before the click or key. Effects that arrive
// through the event loop are awaited with the QTRY macros.
class CompanyWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    // Declared after f so that the window is destroyed before the fixture it was created from.
    std::unique_ptr<Tform1> main;

    // Returns null when the dispatcher has no such window or it is of another class, so each test
    // verifies the result before using it.
    TBM_GSXX* open()
    {
        main->runCommand(QStringLiteral("company"));
        return qobject_cast<TBM_GSXX*>(main->dispatcher().openWindow(QStringLiteral("company")));
    }
    // Searches all descendants, so a widget inside a group box is found as well. The object name
    // and the type must both match.
    template <typename T> static T* child(const QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // Typing that QTest::keyClicks cannot do: Chinese text, as an input method delivers it.
    static void type(QLineEdit* box, const QString& text)
    {
        // With everything selected, the text that follows replaces the old content and is not
        // added to it.
        box->selectAll();
        // The event has no key code, only text, and the line edit inserts the whole string from
        // this one press.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(box, &key);
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        // No file called missing.jpg is created, so the main window starts without a background.
        // TZK is NULL so that the box has to show its substitute, 1.00.
        f->store().execute(QStringLiteral(
            "UPDATE BM_GSXX SET GSMC = '青禾婚纱摄影', LOG = 'missing.jpg', TZK = NULL"));
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES ('002', '彩虹冲印')"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // A readable fallback picture, which the window turns to when the one named in LOG cannot
        // be loaded.
        QVERIFY(picture.save(f->folder().filePath(QStringLiteral("image.jpg"))));
        // Created last, because the row and the picture have to be in place when the main window
        // starts.
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        // The tests on focus and shortcuts depend on the window being active.
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    void cleanup()
    {
        // init may have stopped before the main window existed.
        if (main) {
            main->setCloseGuard({});
            // Ready before close(), since a box raised while closing would otherwise wait for an
            // answer that never comes.
            ModalAnswerer answerer({QMessageBox::Ok, QMessageBox::Ok});
            main->close();
        }
        main.reset();
        f.reset();
    }

    void opensWithItsBoxesAndCaptions()
    {
        TBM_GSXX* w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("公司信息"));
        QCOMPARE(w->size(), QSize(540, 390));
        QCOMPARE(child<QGroupBox>(w, "GroupBox_bdw")->title(), QStringLiteral("本单位"));
        QCOMPARE(child<QGroupBox>(w, "GroupBox_mrz")->title(), QStringLiteral("默认值"));
        QCOMPARE(child<QLineEdit>(w, "Edit_GSMC")->text(), QStringLiteral("青禾婚纱摄影"));
        QCOMPARE(child<QLineEdit>(w, "Edit_TZK")->text(), QStringLiteral("1.00"));
        QCOMPARE(child<QLineEdit>(w, "Edit_MR_GHS")->text(), QStringLiteral("001"));
        QVERIFY(child<QLineEdit>(w, "Edit_MR_GHSMC")->isReadOnly());
        QCOMPARE(child<QLineEdit>(w, "Edit_MR_KHMC")->text(), QStringLiteral("普通客户"));
        QCOMPARE(child<QPushButton>(w, "BitBtn_bc")->text(), QStringLiteral(" 保 存"));
        QCOMPARE(child<QPushButton>(w, "BitBtn_tc")->text(), QStringLiteral(" 退 出"));
        QCOMPARE(child<QPushButton>(w, "Button_ghs")->text(), QStringLiteral("..."));
        QVERIFY(child<QToolButton>(w, "SpeedButton_log"));
        QVERIFY(child<QToolButton>(w, "SpeedButton_bf"));
        QStringList labels;
        for (const QLabel* l : w->findChildren<QLabel*>())
            labels << l->text();
        // Only the presence of each caption is checked, not its order or position. The text is
        // also the failure message, so a missing caption is named in the output.
        for (const char* text :
             {"公司名称：", "电话：", "公司地址：", "默认供货商：", "默认客户：", "背景图文件：",
              "备份位置：", "（请从软件安装目录内选择！）", "消费：", "元，积一分", "取相天数：",
              "（输入几天后取照）", "取相时间：", "（输入取相时间，或直接输入上午、下午等）",
              "全场打折：", "折扣率（%）"})
            QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    }

    void saveStoresWhatWasTyped()
    {
        TBM_GSXX* w = open();
        QVERIFY(w);
        QLineEdit* name = child<QLineEdit>(w, "Edit_GSMC");
        type(name, QStringLiteral("映川影楼"));
        // Created before the click: the message box appears while the click is being handled, and
        // nothing after it would run until the box is answered.
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_bc"), Qt::LeftButton);
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("保存成功！    ")});
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT GSMC FROM BM_GSXX")).toString(),
                 QStringLiteral("映川影楼"));
    }

    void leavingAnUnknownCodeSaysSoAndReturns()
    {
        TBM_GSXX* w = open();
        QVERIFY(w);
        QLineEdit* code = child<QLineEdit>(w, "Edit_MR_KH");
        code->setFocus();
        // The code is checked on leaving the box, so the box must really have the focus before
        // Enter moves it away.
        QTRY_COMPARE(QApplication::focusWidget(), code);
        code->selectAll();
        QTest::keyClicks(code, QStringLiteral("8888"));
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::keyClick(code, Qt::Key_Return); // Enter moves on, as Tab does
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("您所输入的编码不存在！")});
        // Asks the main window, not the application, for its focus widget, since that holds even
        // if the window is not active again after the message box.
        QTRY_COMPARE(main->focusWidget(), code);
        QCOMPARE(code->text(), QString());
        QCOMPARE(child<QLineEdit>(w, "Edit_MR_KHMC")->text(), QString());
    }

    void theSupplierButtonFillsTheDefaultFromThePicker()
    {
        TBM_GSXX* w = open();
        QVERIFY(w);
        QVERIFY(main->shared().get<Txzghs>());
        bool pickerSeen = false;
        // Started before the click because the picker is modal and the click may not return until
        // it closes. The timer fires while the picker is open and chooses a row from inside.
        QTimer::singleShot(100, [&pickerSeen] {
            auto* picker = qobject_cast<Txzghs*>(QApplication::activeModalWidget());
            // If another window or none is in front, pickerSeen stays false and the check after
            // the click fails.
            if (!picker)
                return;
            pickerSeen = true;
            DataGrid* grid = picker->grid();
            // Row 1 is the second supplier, the 002 inserted by init.
            grid->setCurrentIndex(grid->model()->index(1, 0));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(w, "Button_ghs"), Qt::LeftButton);
        QTRY_VERIFY(pickerSeen);
        QTRY_COMPARE(child<QLineEdit>(w, "Edit_MR_GHS")->text(), QStringLiteral("002"));
        QCOMPARE(child<QLineEdit>(w, "Edit_MR_GHSMC")->text(), QStringLiteral("彩虹冲印"));
        // The picker is shared by the main window: after a choice it is hidden and can still be
        // fetched.
        QVERIFY(!main->shared().get<Txzghs>()->isVisible());
    }

    void ctrlF12OpensTheDataAnalysisTool()
    {
        TBM_GSXX* w = open();
        QVERIFY(w);
        auto* tool = main->shared().get<TSJFX>();
        QVERIFY(tool);
        // The tool exists from the start but is hidden, so being visible later can only come from
        // the key.
        QVERIFY(!tool->isVisible());
        QLineEdit* name = child<QLineEdit>(w, "Edit_GSMC");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_F12, Qt::ControlModifier);
        QTRY_VERIFY(tool->isVisible());
        // The main window has seen the key first.
        QVERIFY(main->action(QStringLiteral("importExport"))->isVisible());
        tool->close();
    }

    void closingShowsTheCompanyOrTheFallbackPicture()
    {
        TBM_GSXX* w = open();
        QVERIFY(w);
        QLineEdit* name = child<QLineEdit>(w, "Edit_GSMC");
        type(name, QStringLiteral("新影楼"));
        {
            // The block ends this answerer before the next one is made, so the message on closing
            // is counted by the second alone.
            ModalAnswerer answerer({QMessageBox::Ok});
            QTest::mouseClick(child<QPushButton>(w, "BitBtn_bc"), Qt::LeftButton);
            QTRY_COMPARE(answerer.seen.size(), 1);
        }
        QVERIFY(main->workArea()->background().texture().isNull()); // missing.jpg at start-up
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(child<QPushButton>(w, "BitBtn_tc"), Qt::LeftButton);
        QTRY_COMPARE(answerer.seen, QStringList{QStringLiteral("背景图片路径不正确  ")});
        // The dispatcher forgets the window once it has closed, and open() would then find nothing
        // until the command is run again.
        QTRY_VERIFY(!main->dispatcher().openWindow(QStringLiteral("company")));
        QCOMPARE(main->findChild<QLabel*>(QStringLiteral("Label_gsmc"))->text(),
                 QStringLiteral("新影楼"));
        QVERIFY(!main->workArea()->background().texture().isNull()); // image.jpg instead
    }

    void aPictureThatLoadsNeedsNoMessage()
    {
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(f->folder().filePath(QStringLiteral("婚纱.png"))));
        // Changed after the main window has started with missing.jpg, so the picture at the end
        // can only come from the refresh on closing.
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET LOG = '婚纱.png'"));
        TBM_GSXX* w = open();
        QVERIFY(w);
        // With no answers planned, a box that does appear is recorded in unexpected.
        ModalAnswerer answerer({});
        w->close();
        QTRY_VERIFY(!main->dispatcher().openWindow(QStringLiteral("company")));
        // Gives a late message box time to appear before its absence is checked.
        QTest::qWait(50);
        QCOMPARE(answerer.unexpected, QStringList());
        QVERIFY(!main->workArea()->background().texture().isNull());
    }
};

// This class has no constructor taking an engine, so it uses the plain registration and not the
// store one.
QINGHE_TEST(CompanyWindowTest)
#include "tst_company_window.moc"
