// The dialogs of the backup commands on the offscreen screen.
#include "maintenance/backup.h"
#include "maintenance/ui/backup_dialogs.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

/// Runs act on the next modal dialog of type T once it is on the screen.
template <typename T> void whenShown(std::function<void(T*)> act)
{
    // The timer lives on the heap without a parent because whenShown returns before the dialog
    // opens. Call it ahead of the code that shows the dialog: that call blocks, and the ticks
    // arrive in the dialog's own event loop.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Both captures are copies, since whenShown's own variables are gone by the first tick.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // A null here means either no modal widget or one of another type. Both just wait for the
        // next tick, so a message box does not use up an action meant for a file dialog.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs, because act may process events itself, and another tick would
        // then run it a second time on the same dialog.
        timer->stop();
        // deleteLater rather than delete, as this lambda runs from the timer's own signal.
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

/// Closes whatever modal dialog is still open after a few seconds, so that a
/// failing case ends with a failure instead of waiting for a click forever.
class ModalWatchdog
{
public:
    ModalWatchdog()
    {
        // The interval repeats and counts from construction, not from the opening of a dialog. A
        // chain of stuck dialogs is therefore closed one per tick.
        m_timer.setInterval(5000);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            // Rejecting ends the dialog's event loop, so the blocked call returns and the
            // comparisons after it get to fail.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start();
    }

private:
    // Held by value, so the ticking ends with the case and cannot close a dialog of the next one.
    QTimer m_timer;
};

// Copies of what a file dialog showed while it was open, for comparing after the chooser has
// returned. A text whose widget is not found stays empty.
struct FileDialogSeen
{
    QString title;
    QString objectName;
    // The label as the user reads it, which can be shorter than the name filter behind it: "打开
    // (*.bak)" is shown for "打开 (*.bak) (*)".
    QString filterLabel;
    QString fileName;
    QString folder;
};

// Reads the line edit and the combo box by the object names Qt gives them in its own widget
// dialog. A native platform dialog has no such children.
FileDialogSeen look(QFileDialog* dialog)
{
    FileDialogSeen seen;
    seen.title = dialog->windowTitle();
    seen.objectName = dialog->objectName();
    if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        seen.filterLabel = combo->currentText();
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        seen.fileName = edit->text();
    seen.folder = dialog->directory().absolutePath();
    return seen;
}

} // namespace

// The cases follow one order: schedule the user's action with whenShown, make the blocking call,
// then compare what was recorded. Comparing afterwards matters because a failed QCOMPARE only
// returns from the function it stands in, which inside the lambda would not end the case.
class BackupDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void saveChooser()
    {
        ModalWatchdog watchdog;
        QTemporaryDir dir;
        FileDialogSeen seen;
        // Capturing by reference works because the action runs inside chooseSaveFile, while these
        // locals are still alive.
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            seen = look(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("月底"));
            // accept is protected in QFileDialog, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        BackupDialogs dialogs;
        const QString chosen = dialogs.chooseSaveFile(
            QStringLiteral("另存为"), dir.filePath(QStringLiteral("20241118")), Backup::saveFilter);
        // The typed name comes back as a full path in the folder, with no .bak added by the
        // chooser.
        QCOMPARE(chosen, dir.filePath(QStringLiteral("月底")));
        QCOMPARE(seen.title, QStringLiteral("另存为"));
        QCOMPARE(seen.objectName, QStringLiteral("SaveDialog1"));
        QCOMPARE(seen.filterLabel, QStringLiteral("保存为 (*.bak)"));
        // The one path passed in is split by the dialog: its last part is the proposed name, the
        // rest the folder compared below.
        QCOMPARE(seen.fileName, QStringLiteral("20241118"));
        QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());
    }

    void openChooserShowsEveryFile()
    {
        ModalWatchdog watchdog;
        QTemporaryDir dir;
        for (const char* name : {"20241118.bak", "旧备份.old"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            // Opening for writing creates the file; empty files will do, as only their names
            // matter here.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FileDialogSeen seen;
        QStringList filters;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            seen = look(dialog);
            filters = dialog->nameFilters();
            // A full path does not depend on the folder view having loaded.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(dir.filePath(QStringLiteral("旧备份.old")));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        BackupDialogs dialogs;
        const QString chosen =
            dialogs.chooseOpenFile(QStringLiteral("打开"), dir.path(), Backup::openFilter);
        QCOMPARE(chosen, dir.filePath(QStringLiteral("旧备份.old")));
        QCOMPARE(seen.title, QStringLiteral("打开"));
        QCOMPARE(seen.objectName, QStringLiteral("OpenDialog1"));
        QCOMPARE(seen.filterLabel, QStringLiteral("打开 (*.bak)"));
        QCOMPARE(seen.folder, QDir(dir.path()).absolutePath());
        // The label names .bak; the patterns Qt reads (the last brackets) take every file.
        QCOMPARE(filters, QStringList{QStringLiteral("打开 (*.bak) (*)")});
    }

    void compactQuestionDefaultsToNo_data()
    {
        QTest::addColumn<bool>("clickYes");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter") << false << int(UserDialogs::Answer::No);
        QTest::newRow("Yes clicked") << true << int(UserDialogs::Answer::Yes);
    }
    void compactQuestionDefaultsToNo()
    {
        ModalWatchdog watchdog;
        QFETCH(bool, clickYes);
        QFETCH(int, answer);
        // Starts at the failing value, so the check below cannot pass if the box was never seen.
        bool noIsDefault = false;
        QString text, title, yes, no;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            yes = box->button(QMessageBox::Yes)->text();
            no = box->button(QMessageBox::No)->text();
            // Either branch closes the box. Return goes to the box itself and not to a button, so
            // the default button decides the answer.
            if (clickYes)
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        BackupDialogs dialogs;
        const auto got = dialogs.ask(QStringLiteral("您确信要压缩、修复帐套吗？"),
                                     QStringLiteral("提示"), UserDialogs::Buttons::YesNo,
                                     UserDialogs::Icon::Question, UserDialogs::Answer::No);
        // Compared as int because the data column holds the answers as int.
        QCOMPARE(int(got), answer);
        QVERIFY(noIsDefault);
        QCOMPARE(text, QStringLiteral("您确信要压缩、修复帐套吗？"));
        QCOMPARE(title, QStringLiteral("提示"));
        QCOMPARE(icon, QMessageBox::Question);
        QCOMPARE(yes, QStringLiteral("是(&Y)"));
        QCOMPARE(no, QStringLiteral("否(&N)"));
    }

    void backupThroughTheRealDialogs()
    {
        ModalWatchdog watchdog;
        StudioFixture f(testsupport::Engine::Sqlite);
        QVERIFY2(f.unavailableReason().isEmpty(), qPrintable(f.unavailableReason()));
        QString message;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Made absolute from the dialog's current folder, so the result does not depend on the
            // folder view.
            edit->setText(dialog->directory().filePath(edit->text())); // the proposed name
            QMetaObject::invokeMethod(dialog, "accept");
            // Scheduling the second action after accept is early enough: the backup goes on only
            // once this callback has returned and the chooser's loop has ended.
            whenShown<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                box->accept();
            });
        });
        BackupDialogs dialogs;
        Backup(f.dm()).backupOnDemand(dialogs);
        QCOMPARE(message, QStringLiteral("备份成功！"));
        // QFileInfo reports size 0 for a missing file, so one check covers both a missing and an
        // empty backup.
        QVERIFY(QFileInfo(f.folder().backupFolder() + QStringLiteral("/20241118.bak")).size() > 0);
    }
};

QINGHE_TEST(BackupDialogsTest)

#include "tst_backup_dialogs.moc"
