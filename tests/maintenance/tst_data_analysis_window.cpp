// The data analysis tool's window on the offscreen screen: made once at
// start-up, Enter runs the input box without breaking its line, the clear
// button empties the results when clicked, messages, and Escape closes it.
#include "maintenance/ui/tsjfx.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>

// Drives the analysis tool with simulated keys and clicks, and compares what its two text boxes
// show with what its analysis object holds. For each test, init builds a new SQLite fixture, then
// a logged-in main window on it, and takes the tool from that window; cleanup destroys them in the
// opposite order. The tool is a bare pointer to a child of the main window, so it may be used only
// between init and cleanup. Widgets are found by object name, which ties the tests to those names.
class DataAnalysisWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;
    TSJFX* tool = nullptr;

    QPlainTextEdit* input() const
    {
        return tool->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    }
    QPlainTextEdit* output() const
    {
        return tool->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
    }
    QPushButton* button(const char* name) const
    {
        return tool->findChild<QPushButton*>(QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        tool = main->shared().get<TSJFX>();
        QVERIFY(tool);
        tool->showTool();
        // Keyboard focus needs an active window, so wait here before a test calls setFocus.
        QVERIFY(QTest::qWaitForWindowActive(tool));
    }
    void cleanup()
    {
        if (main)
            main->setCloseGuard({});
        // The main window was built on *f, so it must go first; the tool is its child and goes
        // with it.
        main.reset();
        f.reset();
    }

    void itHasItsPanesAndButtons()
    {
        QCOMPARE(tool->windowTitle(), QStringLiteral("数据分析工具"));
        QCOMPARE(tool->parentWidget(), main.get());
        QVERIFY(tool->findChild<QSplitter*>(QStringLiteral("Splitter1")));
        QVERIFY(output()->isReadOnly());
        QCOMPARE(output()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(output()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Captions are not ASCII and are decoded as UTF-8 in the loop; the names are ASCII, so
        // button() can use Latin-1.
        const QList<QPair<const char*, const char*>> buttons{{"Button_dk", "打 开"},
                                                             {"Button_bc", "保 存"},
                                                             {"Button_sc", "删 除"},
                                                             {"Button_zx", "执 行"},
                                                             {"Button_tc", "退 出"}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(button(name)->text(), QString::fromUtf8(caption));
    }

    void enterRunsInsteadOfBreakingTheLine()
    {
        input()->setFocus();
        QTest::keyClicks(input(), QStringLiteral("1+1"));
        QTest::keyClick(input(), Qt::Key_Return);
        // Had Return been taken as typing, a line break would follow the 1+1.
        QCOMPARE(input()->toPlainText(), QStringLiteral("1+1"));
        QCOMPARE(output()->toPlainText(), QStringLiteral("1+1=2"));
        QTest::mouseClick(button("Button_zx"), Qt::LeftButton);
        // A second run appends after a blank line and keeps the first result.
        QCOMPARE(output()->toPlainText(), QStringLiteral("1+1=2\n\n1+1=2"));
        QCOMPARE(tool->analysis().output(), output()->toPlainText());
    }

    void clickingClearEmptiesTheResults()
    {
        input()->setPlainText(QStringLiteral("2*3"));
        QTest::mouseClick(button("Button_zx"), Qt::LeftButton);
        QCOMPARE(output()->toPlainText(), QStringLiteral("2*3=6"));
        QTest::mouseClick(button("Button_sc"), Qt::LeftButton);
        QCOMPARE(output()->toPlainText(), QString());
        // Clearing touches the results only; the typed expression stays ready for another run.
        QCOMPARE(input()->toPlainText(), QStringLiteral("2*3"));
        QCOMPARE(tool->analysis().output(), QString());
    }

    void messagesComeAsMessageBoxes()
    {
        // With the table emptied, the next query is valid but finds no rows, which has its own
        // message.
        f->store().execute(QStringLiteral("DELETE FROM BM_KH"));
        input()->setPlainText(QStringLiteral("select BM, MC from BM_KH"));
        {
            // The answerer must exist before the click, because a modal box holds up mouseClick
            // until it is answered. The block ends this one before the next is made.
            ModalAnswerer answerer({QMessageBox::Ok});
            QTest::mouseClick(button("Button_zx"), Qt::LeftButton);
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("无符合条件的数据！")});
        }
        input()->setPlainText(QStringLiteral("select nothing from nowhere"));
        ModalAnswerer answerer({QMessageBox::Ok});
        QTest::mouseClick(button("Button_zx"), Qt::LeftButton);
        QCOMPARE(answerer.seen, QStringList{QStringLiteral("命令有误！")});
        // Neither the empty result nor the failed command wrote to the output box.
        QCOMPARE(output()->toPlainText(), QString());
    }

    void escapeCloses()
    {
        // The key goes to the input box, so the box must not swallow Escape.
        QTest::keyClick(input(), Qt::Key_Escape);
        QTRY_VERIFY(!tool->isVisible());
        tool->showTool(); // made once, shown again
        QTRY_VERIFY(tool->isVisible());
    }
};

QINGHE_TEST(DataAnalysisWindowTest)
#include "tst_data_analysis_window.moc"
