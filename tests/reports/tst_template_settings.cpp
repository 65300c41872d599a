// The template settings window's logic and printing by template code, on
// both store engines.
#include "report_test_support.h"
#include "reports/default_templates.h"
#include "reports/engine/template_file.h"
#include "reports/print_templates.h"
#include "reports/template_printer.h"
#include "reports/template_settings.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Answer = UserDialogs::Answer;

// Every test gets a fresh store and data folder from init() on the engine passed to the
// constructor. The settings tests edit rows through TemplateSettings and check the result directly
// in the GG_DJ table, while the printing tests go through TemplatePrinter and look at what reached
// the recording presenter. Dialogs are scripted: answers are set before the call that asks, and
// the texts shown are compared afterwards.
class TemplateSettingsTest : public QObject
{
    Q_OBJECT
public:
    explicit TemplateSettingsTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;
    // The data module is given a pointer to this member. init() assigns a new value in place, so
    // the address stays the same, and cleanup() drops the fixture while the presenter still
    // exists.
    RecordingPresenter presenter;

    const QStringList photoCodes{QStringLiteral("xsd"), QStringLiteral("XSD_L"),
                                 QStringLiteral("XSD_Y"), QStringLiteral("XSD_Q")};

    // Reads the table itself, not the settings object under test, so a value that was merely
    // changed in memory does not count as saved. The column name is put into the SQL text because
    // identifiers cannot be bound, so pass fixed names; the code is bound as a parameter.
    QString stored(const QString& code, const char* column)
    {
        return f->store()
            .scalar(QStringLiteral("SELECT %1 FROM GG_DJ WHERE DM = ?").arg(QLatin1String(column)),
                    {code})
            .toString();
    }

    // Puts raw bytes where the printer looks for templates, without the checks
    // templatefile::save() may bring, so broken content can be planted. The file closes when the
    // helper returns, so its content is on disk by then.
    void writeFile(const QString& name, const QByteArray& content)
    {
        QDir().mkpath(f->folder().printFormatFolder());
        QFile file(QDir(f->folder().printFormatFolder()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    // Qt Test runs this before each test function and again for every data row, so no row sees
    // rows, files or dialogs left by the one before.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        QDir().mkpath(f->folder().printFormatFolder()); // as the installer leaves it
        // Clears what an earlier test recorded, so the counts of previews and prints start from
        // zero.
        presenter = RecordingPresenter();
        f->dm().setReportPresenter(&presenter);
    }
    void cleanup() { f.reset(); }

    void lookupIgnoresLetterCase()
    {
        // The code is asked for in capitals. An unknown code gives an empty result rather than an
        // error.
        const PrintTemplates templates(f->store(), f->folder());
        const auto row = templates.first(QStringLiteral("XSD"));
        QVERIFY(row);
        QCOMPARE(row->name, QStringLiteral("照相单打印格式"));
        QCOMPARE(row->file, QStringLiteral("xsd.json"));
        QVERIFY(!templates.first(QStringLiteral("nothing")));
        QCOMPARE(templates.rows(photoCodes).size(), 4);
    }

    void saveWritesTheChangedRows()
    {
        TemplateSettings settings(f->dm(), f->dialogs);
        settings.open(photoCodes);
        QCOMPARE(settings.rows().size(), 4);
        QVERIFY(!settings.hasChanges());
        const int order = 0;
        // The code is taken from the row itself, so the test does not rely on the order in which
        // open() lists the rows.
        const QString code = settings.rows().at(order).current.code;
        // Each row keeps a current and a stored version. The setters change the current one,
        // hasChanges() reports a difference, and a successful save brings the two together again.
        settings.setName(order, QStringLiteral("照相单（两联）"));
        settings.setFile(order, QStringLiteral("xsd2.json"));
        QVERIFY(settings.hasChanges());
        QCOMPARE(stored(code, "MC"),
                 settings.rows().at(order).stored.name); // nothing written before "保存"

        QVERIFY(settings.save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(stored(code, "MC"), QStringLiteral("照相单（两联）"));
        QCOMPARE(stored(code, "DZ"), QStringLiteral("xsd2.json"));
        QVERIFY(!settings.hasChanges());
        // Rows of other codes are untouched.
        QCOMPARE(stored(QStringLiteral("rkd"), "DZ"), QStringLiteral("rkd.json"));
    }

    void failedSaveRollsBack()
    {
        TemplateSettings settings(f->dm(), f->dialogs);
        settings.open(photoCodes);
        // A valid edit sits in row 0 and the refused one in row 1. Written row by row without a
        // transaction, the first name would stay in the store although the save failed.
        settings.setName(0, QStringLiteral("新名称"));
        settings.setName(1, QString(51, u'长')); // longer than MC holds: the store refuses it
        // Code and name are noted before the save, so the comparison afterwards uses the value
        // from before the attempt.
        const QString firstCode = settings.rows().at(0).current.code;
        const QString firstName = settings.rows().at(0).stored.name;
        QVERIFY(!settings.save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存失败！")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(stored(firstCode, "MC"), firstName); // the first row went back too
        QVERIFY(settings.hasChanges());               // and the edits are still there to correct
    }

    void closeQuestion_data()
    {
        // The answer travels through the table as an int and is cast back in the test. "closes" is
        // what canClose() should return, and "written" tells whether the new file name should
        // reach the store.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes saves") << int(Answer::Yes) << true << true;
        QTest::newRow("no drops") << int(Answer::No) << true << false;
        QTest::newRow("cancel stays") << int(Answer::Cancel) << false << false;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        TemplateSettings settings(f->dm(), f->dialogs);
        settings.open({QStringLiteral("rkd")});
        QVERIFY(settings.canClose()); // nothing changed: no question
        QVERIFY(f->dialogs.entries.isEmpty());
        settings.setFile(0, QStringLiteral("采购单.json"));
        // The answer has to be queued before canClose() asks its question.
        f->dialogs.answers = {Answer(answer)};
        QCOMPARE(settings.canClose(), closes);
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.entries.first().kind, ScriptedUserDialogs::Kind::Question);
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
        QCOMPARE(stored(QStringLiteral("rkd"), "DZ"),
                 written ? QStringLiteral("采购单.json") : QStringLiteral("rkd.json"));
        // Yes saves the edit and No discards it, so neither leaves a pending change. After Cancel
        // the edit must still be there.
        QCOMPARE(settings.hasChanges(), answer == int(Answer::Cancel));
    }

    void choosingAFile()
    {
        TemplateSettings settings(f->dm(), f->dialogs);
        settings.open({QStringLiteral("kc_kcdtb")});
        // Stands for a folder outside the studio's own, as when a template is picked from another
        // disk.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("库存表.json"));
        templatefile::save(*defaulttemplates::forCode(QStringLiteral("kc_kcdtb")), outside);
        f->dialogs.textAnswers = {outside};
        settings.chooseFile(0);
        QCOMPARE(settings.rows().at(0).current.file,
                 QStringLiteral("库存表.json")); // the name, without its folder
        // Because the row keeps the bare name, the chosen file must also be copied into the print
        // format folder; otherwise the name would point to nothing.
        QVERIFY(QFile::exists(
            QDir(f->folder().printFormatFolder()).filePath(QStringLiteral("库存表.json"))));
        // An empty answer means that the file dialog was cancelled, and the earlier choice must
        // stay.
        f->dialogs.textAnswers = {std::nullopt};
        settings.chooseFile(0);
        QCOMPARE(settings.rows().at(0).current.file, QStringLiteral("库存表.json"));
    }

    void designFileOfARowWithoutOne()
    {
        // The file name is cleared before open(), which reads the rows; a later change would not
        // be seen by the settings.
        f->store().execute(QStringLiteral("UPDATE GG_DJ SET DZ = '' WHERE DM = ?"),
                           {QStringLiteral("bb_srd")});
        TemplateSettings settings(f->dm(), f->dialogs);
        settings.open({QStringLiteral("bb_srd")});
        // Without a stored name the file is derived from the code: bb_srd becomes bb_srd.json in
        // the print format folder.
        QCOMPARE(settings.designFile(0),
                 QDir(f->folder().printFormatFolder()).filePath(QStringLiteral("bb_srd.json")));
        // The derived name is an unsaved edit of the row, so closing the window would still ask
        // about it.
        QVERIFY(settings.hasChanges());
    }

    void printByCode_data()
    {
        // "good" stands for the default template, an empty content for no file at all, and other
        // text is written as it is. "directly" is T to print without a preview, F to print from
        // the preview and N to close the preview without printing.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("directly");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("previews");
        QTest::addColumn<int>("prints");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("message");

        const QString good = QStringLiteral("good");
        // The outcome is Printed while the count of prints stays 0: that count covers printing
        // without a preview, and here the job comes from the preview.
        QTest::newRow("preview, printed from it")
            << good << "F" << int(TemplatePrinter::Outcome::Printed) << 1 << 0 << false << "";
        QTest::newRow("preview closed without printing")
            << good << "N" << int(TemplatePrinter::Outcome::Previewed) << 1 << 0 << false << "";
        QTest::newRow("yl prints directly")
            << good << "T" << int(TemplatePrinter::Outcome::Printed) << 0 << 1 << false << "";
        // A code whose file is missing still opens a preview, with an empty report and no message.
        QTest::newRow("missing file: empty preview")
            << ""
            << "N" << int(TemplatePrinter::Outcome::Previewed) << 1 << 0 << true << "";
        QTest::newRow("broken file: told, nothing shown")
            << "{\"format\": 1,\n\"bands\": [\n{\"type\": \"masterData\" \"height\": 5}]}"
            << "F" << int(TemplatePrinter::Outcome::Failed) << 0 << 0 << false
            << "bb_rkd.json”第 3 行";
    }
    void printByCode()
    {
        QFETCH(QString, content);
        QFETCH(QString, directly);
        QFETCH(int, outcome);
        QFETCH(int, previews);
        QFETCH(int, prints);
        QFETCH(bool, empty);
        QFETCH(QString, message);
        if (content == QLatin1String("good"))
            templatefile::save(
                *defaulttemplates::forCode(QStringLiteral("bb_rkd")),
                QDir(f->folder().printFormatFolder()).filePath(QStringLiteral("bb_rkd.json")));
        else if (!content.isEmpty())
            writeFile(QStringLiteral("bb_rkd.json"), content.toUtf8());
        // "N": the preview, closed without printing from it.
        presenter.printsFromPreview = directly != u"N";
        // The setting knows T and F, so the table's N is stored as F; its difference lies in the
        // presenter alone.
        f->context().settings.setValue(keys::XsdPrintWithoutPreview,
                                       directly == u"T" ? directly : QStringLiteral("F"));

        ReportData data;
        data.addDataset(TemplatePrinter::companyDataset(f->store()));
        data.addDataset(
            dataset(QStringLiteral("RKD_ZB"), {QStringLiteral("ID"), QStringLiteral("GHSMC")},
                    {{QStringLiteral("2024111800100003"), QStringLiteral("明光相册厂")}}));
        TemplatePrinter printer(f->dm(), f->dialogs);
        // The code is in capitals while the file is bb_rkd.json, so the lookup by code has to
        // ignore case here as well.
        QCOMPARE(int(printer.printByCode(QStringLiteral("BB_RKD"), data,
                                         TemplatePrinter::Mode::BySetting)),
                 outcome);
        QCOMPARE(presenter.previewed.size(), previews);
        QCOMPARE(presenter.printed.size(), prints);
        if (message.isEmpty()) {
            QCOMPARE(f->dialogs.texts(), QStringList());
        } else {
            QCOMPARE(f->dialogs.texts().size(), 1);
            QVERIFY2(f->dialogs.texts().first().contains(message),
                     qPrintable(f->dialogs.texts().first()));
        }
        // Picks the list this row should have filled. For the broken file both are expected to be
        // empty, so the checks on the content are skipped.
        const QList<PreparedReport>& shown = previews ? presenter.previewed : presenter.printed;
        if (!shown.isEmpty()) {
            QCOMPARE(shown.first().isEmpty(), empty);
            if (!empty) {
                const QStringList texts = shown.first().texts();
                QVERIFY(texts.contains(QStringLiteral("采购入库单查询")));
                QVERIFY(texts.contains(QStringLiteral("明光相册厂")));
                QVERIFY(
                    texts.contains(QStringLiteral("我的影楼"))); // the company row of the data file
            }
        }
    }

    void codeWithoutARow()
    {
        TemplatePrinter printer(f->dm(), f->dialogs);
        // A code with no row at all is told apart from a row whose file is missing: it returns
        // NoTemplate with no preview and no dialog, so reacting to it is up to the caller.
        QCOMPARE(printer.printByCode(QStringLiteral("bb_nothing"), ReportData(),
                                     TemplatePrinter::Mode::Preview),
                 TemplatePrinter::Outcome::NoTemplate);
        QVERIFY(presenter.previewed.isEmpty());
        QVERIFY(f->dialogs.entries.isEmpty());
    }
};

QINGHE_STORE_TEST(TemplateSettingsTest)
#include "tst_template_settings.moc"
