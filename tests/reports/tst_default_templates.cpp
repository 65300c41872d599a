// Every template a new installation gets: it reads back, lays out without
// items on each other, and its sample PDF has readable Chinese text.
#include "report_test_support.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/sample_data.h"
#include "reports/engine/template_check.h"
#include "reports/engine/template_file.h"
#include "reports/print_templates.h"
#include "setup/installer.h"
#include "setup/store_preparation.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Installs the templates once into a temporary folder and then works on those files, not on the
// built-in ones. The tests share that folder and run in the order of their declaration; the one
// that overwrites xsd.json with a studio's own design stands last, so the others read the files as
// installed. Each template is checked at three levels: its own items, the prepared pages and the
// text of the finished PDF.
class DefaultTemplatesTest : public QObject
{
    Q_OBJECT
private:
    // Holds the installed templates and the sample PDFs; the folder is removed together with the
    // test object.
    QTemporaryDir m_dir;
    QString m_folder;

private slots:
    // Runs once before all tests, so a change one of them makes to a file is seen by those after
    // it.
    void initTestCase()
    {
        m_folder = m_dir.filePath(QStringLiteral("PrintFormat"));
        QVERIFY(QDir().mkpath(m_folder));
        installPrintTemplates(m_folder);
    }

    void everyTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        int count = 0;
        const TemplateRow* rows = templateRows(&count);
        for (int i = 0; i < count; ++i)
            QTest::newRow(rows[i].code)
                << QString::fromUtf8(rows[i].file) << QString::fromUtf8(rows[i].name);
        // Added by hand because its file name comes from PrintTemplates and not from templateRows.
        QTest::newRow("cash daily report")
            << PrintTemplates::cashReportFile() << QStringLiteral("现金日报表");
    }
    void everyTemplate()
    {
        QFETCH(QString, file);
        const QString path = QDir(m_folder).filePath(file);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const ReportTemplate report = templatefile::load(path);
        QVERIFY(!report.title.isEmpty());

        // Nothing lies on anything else, nothing leaves its band, every text parses.
        for (const TemplateProblem& p : checkTemplate(report))
            QFAIL(qPrintable(p.message));

        const ReportData data = sampleReportData(report, 30);
        const PreparedReport prepared = prepareReport(report, data);
        QVERIFY(!prepared.isEmpty());
        for (const PreparedPage& page : prepared.pages) {
            // The texts and barcodes already met on this page; each new one is compared with all
            // of them. The pointers lead into page.elements, which does not change during the
            // loop.
            QList<const PreparedElement*> texts;
            for (const PreparedElement& e : page.elements) {
                QVERIFY2(QRectF(QPointF(0, 0), page.size).contains(e.rect.normalized()),
                         qPrintable(e.text));
                // Frames, lines and pictures may lie under a text, so they take no part in the
                // overlap check, though they too must stay on the page.
                if (e.kind != PreparedElement::Kind::Text &&
                    e.kind != PreparedElement::Kind::Barcode)
                    continue;
                for (const PreparedElement* other : texts) {
                    const QRectF common = other->rect.intersected(e.rect);
                    // Two rectangles collide when their common part is at least 0.05 both wide and
                    // high. Neighbours that share an edge, or overlap by a rounding error, pass.
                    QVERIFY2(common.width() < 0.05 || common.height() < 0.05,
                             qPrintable(other->text + QStringLiteral(" / ") + e.text));
                }
                texts << &e;
            }
        }

        const QString pdf = m_dir.filePath(file + QStringLiteral(".pdf"));
        QString why;
        // Goes from the template file to the PDF in one call, separately from the pages prepared
        // above; why receives the reason when it fails.
        QVERIFY2(renderTemplateSample(path, pdf, &why, 30), qPrintable(why));
        const auto pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) must be installed for the report tests");
        const QString text = pages->join(u'\n');
        // Product labels carry no heading; everything else shows its title and the studio.
        const bool labels = file == QLatin1String("TXM.json");
        QVERIFY2(text.contains(labels ? QStringLiteral("零售价") : report.title),
                 qPrintable(text.left(400)));
        QVERIFY2(labels || text.contains(QStringLiteral("青禾影楼")), qPrintable(text.left(400)));
    }

    void purchaseLinesShowTheirWholeTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lines");
        // Each form is paired with the dataset that holds its lines, which is where the longer
        // texts are put.
        QTest::newRow("receipt") << "rkd.json"
                                 << "RKD_MX";
        QTest::newRow("return") << "thd.json"
                                << "THD_MX";
    }
    void purchaseLinesShowTheirWholeTexts()
    {
        QFETCH(QString, file);
        QFETCH(QString, lines);
        const ReportTemplate report = templatefile::load(QDir(m_folder).filePath(file));
        const ReportData sample = sampleReportData(report, 3);
        // The sample with a model and extra information as studios type them.
        ReportData data;
        // Copies the sample set by set, since the texts are changed in a copy and the changed set
        // goes into a new ReportData. The name is compared without regard to case.
        for (const QString& name : sample.datasetNames()) {
            ReportDataset set = *sample.dataset(name);
            if (name.compare(lines, Qt::CaseInsensitive) == 0) {
                set.setValue(0, set.columnIndex(QStringLiteral("XH")), QStringLiteral("12寸30页"));
                set.setValue(0, set.columnIndex(QStringLiteral("SCCJ")),
                             QStringLiteral("附加信息防潮包装"));
            }
            data.addDataset(set);
        }
        const PreparedReport prepared = prepareReport(report, data);
        QVERIFY(!prepared.isEmpty());
        QStringList seen;
        for (const PreparedElement& e : prepared.pages.first().elements) {
            if (e.kind != PreparedElement::Kind::Text)
                continue;
            // Two headings and the two values set above. Each must stand whole in a single element
            // that is not marked to be clipped.
            for (const QString& whole :
                 {QStringLiteral("型号"), QStringLiteral("附加信息"), QStringLiteral("12寸30页"),
                  QStringLiteral("附加信息防潮包装")}) {
                if (e.text != whole)
                    continue;
                seen << whole;
                QVERIFY2(!e.clip, qPrintable(whole + QStringLiteral(" is cut")));
            }
        }
        // Each of the four is expected exactly once on the first page. A text that was shortened
        // or split no longer equals the whole one and lowers the count.
        QCOMPARE(seen.size(), 4);
    }

    // The photo order's four forms show what the order's ticket shows: the
    // customer, the lines, the total, each stage payment with its method,
    // what is owed and whether it was picked up.
    void photoOrderFormsShowTheOrder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("order") << "xsd.json";
        QTest::newRow("wedding process") << "XSD_L.json";
        QTest::newRow("appointment") << "XSD_Y.json";
        QTest::newRow("pickup") << "XSD_Q.json";
    }
    void photoOrderFormsShowTheOrder()
    {
        QFETCH(QString, file);
        const ReportTemplate report = templatefile::load(QDir(m_folder).filePath(file));
        // Collects the texts as written in the template, fields included, so no data is needed.
        // The line break keeps a match from running across two items.
        QString texts;
        for (const ReportBand& band : report.bands)
            for (const ReportItem& item : band.items)
                texts += item.text + u'\n';
        // The character after some names keeps a longer field from passing for a shorter one:
        // XSD_ZB.SS| is not met by XSD_ZB.SS_FS, nor XSD_ZB.QX with its blank by XSD_ZB.QXSK.
        for (const char* field :
             {"XSD_ZB.ID", "XSD_ZB.KHBM", "XSD_ZB.KHMC", "XSD_ZB.ZJE", "XSD_ZB.YYSK",
              "XSD_ZB.YYSK_FS", "XSD_ZB.SS|", "XSD_ZB.SS_FS", "XSD_ZB.QXSK|", "XSD_ZB.QXSK_FS",
              "XSD_ZB.QK", "XSD_ZB.QX ", "XSD_ZB.BZ", "XSD_MX.SPBM", "XSD_MX.SPMC", "XSD_MX.SL",
              "XSD_MX.DJ", "XSD_MX.JE", "XSD_MX.BZ"})
            QVERIFY2(texts.contains(QLatin1String(field)), field);
    }

    void studioDesignsAreKept()
    {
        const QString path = QDir(m_folder).filePath(QStringLiteral("xsd.json"));
        ReportTemplate own = templatefile::load(path);
        own.title = QStringLiteral("本店照相单");
        templatefile::save(own, path);
        // The second installation returns the files it wrote. An empty list means that neither the
        // changed design nor any other existing file was replaced.
        const QStringList written = installPrintTemplates(m_folder);
        QVERIFY(written.isEmpty());
        QCOMPARE(templatefile::load(path).title, QStringLiteral("本店照相单"));
    }
};

QINGHE_TEST(DefaultTemplatesTest)
#include "tst_default_templates.moc"
