// Closing the program: every window decides about its own unsaved work
// before the backup question, and one that stays keeps the program open
// without a backup.
#include "app/tform1.h"
#include "masterdata/ui/tbm_kh.h"
#include "purchasing/ui/purchase_window.h"
#include "support/logged_in_main_window.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

namespace {

// The tests compare these texts exactly with what was shown. Yes means different things: to the
// first question it closes the document, to the second it saves the list.
const QString documentQuestion = QStringLiteral("当前还没有保存，是否关闭当前窗口？");
const QString listQuestion = QStringLiteral("当前还没有保存，是否现在保存？");
const QString backupQuestion =
    QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？");

} // namespace

// Opens windows with unsaved work, calls close() on the main window with scripted answers, and
// checks which questions came, in what order, and whether backup files appeared.
class ExitOrderTest : public QObject
{
    Q_OBJECT
private:
    // The main window works on the fixture's data, so the fixture is declared first and destroyed
    // last; cleanup() keeps the same order.
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<Tform1> main;

    // One backup leaves two files, named by weekday and by date. Both names belong to the same
    // fixed day: 18 November 2024 was a Monday, 星期一.
    QString weekdayCopy() const
    {
        return f->folder().filePath(QStringLiteral("backup/星期一.bak"));
    }
    QString datedCopy() const
    {
        return f->folder().filePath(QStringLiteral("backup/20241118.bak"));
    }

    // A purchase receipt with a line not yet saved.
    QPointer<Trkd> openReceipt()
    {
        // The cast gives null if the command opens nothing or another kind of window, and the
        // tests check for that. QPointer also turns null once the window is deleted.
        auto* window =
            qobject_cast<Trkd*>(main->dispatcher().run(QStringLiteral("purchaseReceipt")));
        if (!window)
            return nullptr;
        window->form().newDocument();
        window->form().addProductLine(QStringLiteral("0101"));
        return window;
    }
    // The member list with an edited name; `duplicate` makes its save fail.
    QPointer<TBM_KH> openMembers(bool duplicate)
    {
        auto* window = qobject_cast<TBM_KH*>(main->dispatcher().run(QStringLiteral("members")));
        if (!window)
            return nullptr;
        RowTableModel& rows = window->members().rows();
        // Loads all rows first, so that rows 0 and 1 are there to be edited.
        rows.fetchAll();
        rows.setValue(0, QStringLiteral("MC"), QStringLiteral("张三丰"));
        // Row 1 changes from 0002 to 0001, the code row 0 already has, and the save is refused
        // because of the duplicate.
        if (duplicate)
            rows.setValue(1, QStringLiteral("BM"), QStringLiteral("0001"));
        return window;
    }
    // Asks the database rather than the window, so an edit that was not saved does not show up
    // here.
    QString storedName()
    {
        return f->store()
            .scalar(QStringLiteral("SELECT MC FROM BM_KH WHERE BM = '0001'"))
            .toString();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, JJ) VALUES "
                                          "('0101', '欧式相框', 'OSXK', 35)"));
        // Two members are needed: one to rename and one whose code can be made a duplicate.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, JP) VALUES "
                                          "('0001', '张三', 'ZS'), ('0002', '李四', 'LS')"));
        main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
    }
    void cleanup()
    {
        main.reset(); // deleting asks no close questions
        f.reset();
    }

    void aWindowThatStaysKeepsTheProgramOpenWithoutBackup_data()
    {
        QTest::addColumn<bool>("members");
        QTest::addColumn<bool>("failingSave");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("a document answered 否")
            << false << false << QList<QMessageBox::StandardButton>{QMessageBox::No}
            << QStringList{documentQuestion};
        QTest::newRow("a list answered 取消")
            << true << false << QList<QMessageBox::StandardButton>{QMessageBox::Cancel}
            << QStringList{listQuestion};
        // Two answers are needed: Yes starts the save, which fails on the duplicate code, and Ok
        // dismisses the error message. The window then stays as if the user had cancelled.
        QTest::newRow("a list whose save fails after 是")
            << true << true << QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Ok}
            << QStringList{listQuestion, QStringLiteral("编码存在重复无法保存，请删除重复后重试")};
    }
    void aWindowThatStaysKeepsTheProgramOpenWithoutBackup()
    {
        QFETCH(bool, members);
        QFETCH(bool, failingSave);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(QStringList, seen);
        QPointer<QWidget> window;
        if (members)
            window = openMembers(failingSave);
        else
            window = openReceipt();
        QVERIFY(window);
        {
            ModalAnswerer answerer(answers);
            QVERIFY(!main->close());
            // Exact equality also proves that the backup question was not asked after the window
            // refused.
            QCOMPARE(answerer.seen, seen);
            QCOMPARE(answerer.unexpected, QStringList());
        }
        QVERIFY(main->isVisible());
        QVERIFY(window);
        QCOMPARE(main->workArea()->subWindowList().size(), 1);
        QVERIFY(!QFile::exists(weekdayCopy()));
        QVERIFY(!QFile::exists(datedCopy()));
    }

    void theBackupComesAfterTheWindowsAndHoldsWhatTheySaved()
    {
        // The receipt is opened before the member list, and the questions are expected in that
        // order.
        QPointer<Trkd> receipt = openReceipt();
        QPointer<TBM_KH> members = openMembers(false);
        QVERIFY(receipt && members);
        // Both windows agree (the list saves), then the backup is made.
        ModalAnswerer answerer({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok,
                                QMessageBox::Yes, QMessageBox::Ok});
        // The five answers are: close the receipt, save the list, accept the success message, make
        // the backup, and accept the message that follows it.
        QVERIFY(main->close());
        QCOMPARE(answerer.unexpected, QStringList());
        // Compares four texts and leaves the wording of the fifth message open.
        QCOMPARE(answerer.seen.mid(0, 4),
                 (QStringList{documentQuestion, listQuestion, QStringLiteral("保存成功！"),
                              backupQuestion}));
        QCOMPARE(storedName(), QStringLiteral("张三丰"));
        QVERIFY(QFile::exists(datedCopy()));
        QVERIFY(QFile::exists(weekdayCopy()));
        // The copy was taken after the save.
        QFile copy(datedCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // SQLite stores this text as UTF-8, so the name can be found in the raw file. The fixture
        // inserted 张三; the longer 张三丰 can only come from the list's save, which proves the copy is
        // later.
        QVERIFY(copy.readAll().contains(QStringLiteral("张三丰").toUtf8()));
    }

    void cancellingTheBackupQuestionAfterTheWindowsKeepsTheProgramOpen()
    {
        QPointer<Trkd> receipt = openReceipt();
        QVERIFY(receipt);
        ModalAnswerer answerer({QMessageBox::Yes, QMessageBox::Cancel});
        QVERIFY(!main->close());
        QCOMPARE(answerer.seen, (QStringList{documentQuestion, backupQuestion}));
        QVERIFY(main->isVisible());
        // The window is deleted through the event loop after close() returns, hence the retrying
        // check. Cancelling the backup does not bring back a window that has agreed to close.
        QTRY_VERIFY(receipt.isNull()); // the window that agreed has closed
    }
};

QINGHE_TEST(ExitOrderTest)
#include "tst_exit_order.moc"
