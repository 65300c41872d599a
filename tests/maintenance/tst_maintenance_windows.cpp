// The initialization and the import/export windows driven as a person would.
#include "foundation/settings.h"
#include "maintenance/ui/tcsh.h"
#include "maintenance/ui/tdrdc.h"
#include "support/modal_answerer.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Opens the two maintenance windows on a new SQLite fixture, finds their controls by object name
// and clicks their buttons. A ModalAnswerer made before each click supplies the answers to the
// message boxes, and the tests then look at the database, the files and the settings for the
// effect. Each window is made inside its test, so it is gone before cleanup drops the fixture.
class MaintenanceWindowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void initializationRunsAfterItsQuestions()
    {
        // Gives the run an order to delete, so that the zero count below means something.
        f->store().execute(QStringLiteral("INSERT INTO XSD_ZB (ID) VALUES (?)"),
                           {QStringLiteral("2024111800000001")});
        Tcsh window(f->dm());
        window.show();
        auto* list = window.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        QVERIFY(list && !list->isVisible()); // nothing is listed before a run

        // In order: confirm, decline the backup, and close the final message. These are the three
        // boxes counted below.
        ModalAnswerer answerer({QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok});
        window.findChild<QPushButton*>(QStringLiteral("BitBtn_ywdj"))->click();

        QCOMPARE(answerer.seen.size(), 3);
        QCOMPARE(answerer.seen.last(), QStringLiteral("帐套初始化成功！"));
        QVERIFY(answerer.unexpected.isEmpty());
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB")).toInt(), 0);
        // The statements stay out of sight after the run too.
        QVERIFY(!list->isVisible());
        // One item for each statement of the documents scope; a tick means that the statement
        // worked.
        QCOMPARE(list->count(), 21);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Checked);
    }

    void importExportWindowExportsAndRemembersTheFolder()
    {
        // Declared outside the block so that the folder outlives the first window and is still
        // there for the second.
        QTemporaryDir files;
        {
            Tdrdc window(f->dm());
            window.show();
            auto* folder = window.findChild<QLineEdit*>(QStringLiteral("Edit_lj"));
            // The box shows native separators, so the text is converted back before comparing.
            QCOMPARE(QDir::fromNativeSeparators(folder->text()), f->folder().backupFolder());
            QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("RadioGroup1"))->currentText(),
                     QStringLiteral("导出"));
            QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("RadioGroup2"))->currentText(),
                     QStringLiteral("Dat"));
            folder->setText(files.path());

            ModalAnswerer answerer({QMessageBox::Ok});
            window.findChild<QPushButton*>(QStringLiteral("BitBtn_ks"))->click();
            QCOMPARE(answerer.seen, QStringList{QStringLiteral("导出成功！")});
            // The bar is back at zero once the export has finished.
            QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
            QVERIFY(QFile::exists(files.filePath(QStringLiteral("BM_KH.dat"))));
            window.close();
        }
        // The setting keeps forward slashes while the box shows native ones: on Windows, C:/x is
        // stored and C:\x displayed.
        QCOMPARE(f->context().settings.value(keys::ExchangeFolder), files.path());
        // A new window on the same settings has to start with the folder of the last export.
        Tdrdc again(f->dm());
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("Edit_lj"))->text(),
                 QDir::toNativeSeparators(files.path()));
    }
};

QINGHE_TEST(MaintenanceWindowsTest)

#include "tst_maintenance_windows.moc"
