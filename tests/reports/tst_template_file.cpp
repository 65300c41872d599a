// Template files: what the designer's model changes survives saving and
// reading back, and a broken file is reported with its name and line.
#include "reports/default_templates.h"
#include "reports/engine/template_editor.h"
#include "reports/engine/template_file.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Joins the parts with newlines and adds none at the end, so the n-th part is line n of the file
// and the expected line numbers can be counted off the list. The parts are read as UTF-8. A
// pointer from qPrintable() may be passed because its temporary lives until the whole statement
// ends.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* p : parts)
        list << QString::fromUtf8(p);
    return list.join(u'\n');
}

// Returns the index of the first item whose text matches exactly, or -1, which callers must rule
// out before using it as an index.
int findItem(const ReportBand& band, const QString& text)
{
    for (int i = 0; i < band.items.size(); ++i)
        if (band.items.at(i).text == text)
            return i;
    return -1;
}

} // namespace

// The editing tests change a template through TemplateEditor and compare whole templates, either
// with one read back from disk or with a copy taken earlier. The fault tests skip the editor and
// hand broken text straight to templatefile::load(), one table row per fault. Each test makes its
// own editor or file, so none depends on another.
class TemplateFileTest : public QObject
{
    Q_OBJECT
private slots:
    void designerChangesSurviveSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xsd.json"));
        templatefile::save(*defaulttemplates::forCode(QStringLiteral("xsd")), path);

        TemplateEditor editor;
        editor.open(path);
        QVERIFY(!editor.isModified());
        // The three things a studio changes first: the title, a field's place, the telephone.
        ReportBand title = editor.report().bands.first();
        const int heading = findItem(title, QStringLiteral("照相取件单"));
        QVERIFY(heading >= 0);
        // updateItem() takes a complete item, so the existing one is copied and its text alone
        // changed; otherwise its position and other properties would be lost.
        ReportItem changed = title.items.at(heading);
        changed.text = QStringLiteral("青禾影楼 照相取件单");
        editor.updateItem(0, heading, changed);
        const int customer = findItem(title, QStringLiteral("客户：[XSD_ZB.KHMC]"));
        QVERIFY(customer >= 0);
        const QRectF before = title.items.at(customer).rect;
        editor.moveItem(0, customer, QPointF(0.5, 0.5));
        // The caption is passed without a colon, and the resulting text is expected to have a
        // full-width one between caption and field. The returned index is used to find the new
        // item after rereading.
        const int phone =
            editor.insertField(0, QStringLiteral("BM_GSXX.DH"), QStringLiteral("电话"));
        QVERIFY(editor.isModified());
        editor.save();
        QVERIFY(!editor.isModified());

        const ReportTemplate reread = templatefile::load(path);
        QCOMPARE(reread, editor.report());
        QCOMPARE(reread.bands.first().items.at(heading).text,
                 QStringLiteral("青禾影楼 照相取件单"));
        QCOMPARE(reread.bands.first().items.at(customer).rect, before.translated(0.5, 0.5));
        QCOMPARE(reread.bands.first().items.at(phone).text, QStringLiteral("电话：[BM_GSXX.DH]"));
        // The new field lies where nothing else is.
        for (int i = 0; i < reread.bands.first().items.size(); ++i) {
            // Items other than text are left out of the overlap check, as is the new field itself,
            // which would overlap with itself completely.
            if (i == phone || reread.bands.first().items.at(i).kind != ItemKind::Text)
                continue;
            const QRectF common = reread.bands.first().items.at(i).rect.intersected(
                reread.bands.first().items.at(phone).rect);
            // Items that merely touch share an area with no width or no height. The 0.01 allows
            // for rounding of the coordinates, so a real overlap has to exceed it in both
            // directions.
            QVERIFY(common.width() < 0.01 || common.height() < 0.01);
        }
    }

    void undoTakesBackOneStepAtATime()
    {
        TemplateEditor editor;
        editor.setTemplate(TemplateEditor::blankTemplate(QStringLiteral("清单")),
                           QStringLiteral("x.json"));
        // Both snapshots are copies; a reference would follow the editor and make the comparisons
        // below meaningless.
        const ReportTemplate original = editor.report();
        editor.moveItem(0, 0, QPointF(0, 1));
        const ReportTemplate moved = editor.report();
        // A mouse drag is many small moves but one step.
        editor.beginChange();
        // The current rectangle is read anew on each pass, so the five changes add up and the item
        // ends 5 narrower, while beginChange() and endChange() keep them together as one step.
        for (int i = 0; i < 5; ++i)
            editor.setItemRect(0, 0, editor.report().bands[0].items[0].rect.adjusted(0, 0, -1, 0));
        editor.endChange();
        // Makes sure the drag really changed something; without this the first undo could pass for
        // the wrong reason.
        QVERIFY(editor.report() != moved);
        editor.undo();
        QCOMPARE(editor.report(), moved);
        editor.undo();
        QCOMPARE(editor.report(), original);
        // Two undos use up the history: one for the grouped drag, one for the move. A redo then
        // brings back the move alone.
        QVERIFY(!editor.canUndo());
        editor.redo();
        QCOMPARE(editor.report(), moved);
    }

    void movesStayInsideTheBand()
    {
        TemplateEditor editor;
        editor.setTemplate(TemplateEditor::blankTemplate(QStringLiteral("清单")),
                           QStringLiteral("x.json"));
        const ReportBand& band = editor.report().bands.first();
        // The move aims past the left edge and far below the band. Each direction has to stop at
        // its own limit: left at 0, bottom at the band's height.
        editor.moveItem(0, 0, QPointF(-50, 100));
        const QRectF r = editor.report().bands.first().items.first().rect;
        QCOMPARE(r.left(), 0.0);
        QCOMPARE(r.bottom(), band.height);
    }

    void missingFileStartsANewTemplate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bb_new.json"));
        TemplateEditor editor;
        // Opening a path with no file gives a usable template with bands, and saving creates the
        // file. That fallback belongs to the editor: load() itself throws for a missing file, as
        // the last check shows.
        editor.open(path);
        QVERIFY(!editor.report().bands.isEmpty());
        editor.save();
        QCOMPARE(templatefile::load(path), editor.report());
        QVERIFY_THROWS_EXCEPTION(TemplateError,
                                 templatefile::load(dir.filePath(QStringLiteral("none.json"))));
    }

    void faultsNameFileAndLine_data()
    {
        // Lines count from 1. The expected line is where the reader notices the fault, which can
        // come after the place where the mistake was made.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("detail");

        QTest::newRow("missing comma")
            << lines({"{", "  \"format\": 1,", "  \"title\": \"单\"", "  \"bands\": []", "}"}) << 4
            << "逗号";
        // Reported on the line where the text opens, not where the file ends.
        QTest::newRow("unclosed text")
            << lines({"{\"format\": 1,", "\"title\": \"单", "}"}) << 2 << "双引号";
        QTest::newRow("cut short") << lines({"{\"format\": 1,", "\"bands\": ["}) << 2 << "意外结束";
        QTest::newRow("no version") << lines({"{", "\"title\": \"x\"", "}"}) << 1 << "format";
        QTest::newRow("newer version") << lines({"{", "  \"format\": 2", "}"}) << 2 << "较新版本";
        QTest::newRow("unknown band")
            << lines({"{\"format\": 1, \"bands\": [", "  {\"type\": \"masterdata\"},",
                      "  {\"type\": \"groupHeader\", \"height\": 8}", "]}"})
            << 3 << "reportTitle";
        // An unknown property is an error rather than being skipped, so a typing mistake cannot
        // silently lose a setting.
        QTest::newRow("misspelt property")
            << lines({"{\"format\": 1, \"bands\": [{\"type\": \"reportTitle\", \"items\": [",
                      "  {\"type\": \"text\",", "   \"widht\": 30}", "]}]}"})
            << 3 << "widht";
        QTest::newRow("number as text")
            << lines({"{\"format\": 1, \"bands\": [", "{\"type\": \"reportTitle\",",
                      " \"height\": \"20\"}]}"})
            << 3 << "数字";
        // SUM( is never closed before the bracket ends. Expressions are thus checked on loading,
        // not first when a report is printed.
        QTest::newRow("bad expression")
            << lines({"{\"format\": 1, \"bands\": [{\"type\": \"pageFooter\", \"items\": [",
                      "  {\"type\": \"text\", \"x\": 0, \"y\": 0, \"width\": 50, \"height\": 6,",
                      "   \"text\": \"合计：[SUM(XSD_MX.JE]\"}", "]}]}"})
            << 3 << "SUM";
        // The expression is 7300 + 3 + 7300 = 14603 characters long, and the message is about its
        // length: that limit has to apply before the nesting of the brackets is followed.
        QTest::newRow("expression too deep")
            << lines({"{\"format\": 1, \"bands\": [{\"type\": \"pageFooter\", \"items\": [",
                      "  {\"type\": \"text\", \"x\": 0, \"y\": 0, \"width\": 50, \"height\": 6,",
                      qPrintable(QStringLiteral("   \"text\": \"[%1 1 %2]\"}")
                                     .arg(QString(7300, u'('), QString(7300, u')'))),
                      "]}]}"})
            << 3 << "表达式太长";
        // There are no brackets here: 1 followed by 500 times "+1" is 1001 characters, short
        // enough for the length limit, yet the chain of additions counts as nesting.
        QTest::newRow("expression nested too deep")
            << lines({"{\"format\": 1, \"bands\": [{\"type\": \"pageFooter\", \"items\": [",
                      "  {\"type\": \"text\", \"x\": 0, \"y\": 0, \"width\": 50, \"height\": 6,",
                      qPrintable(QStringLiteral("   \"text\": \"[1%1]\"}")
                                     .arg(QStringLiteral("+1").repeated(500))),
                      "]}]}"})
            << 3 << "嵌套太深";
        {
            // One item more than a template may hold, each on its own line.
            QString text = QStringLiteral(
                "{\"format\": 1, \"bands\": [{\"type\": \"pageHeader\", \"items\": [\n");
            for (int i = 0; i < 2001; ++i)
                text += QStringLiteral("{\"type\": \"line\"}%1\n").arg(i < 2000 ? "," : "");
            text += QStringLiteral("]}]}");
            QTest::newRow("too many items") << text << 2002 << "项目太多";
        }
        // A5 is 148 mm wide, and margins of 80 + 80 = 160 mm leave no room for content.
        QTest::newRow("margins eat the page")
            << lines({"{\"format\": 1,",
                      "\"page\": {\"paper\": \"A5\", \"margins\": {\"left\": 80, \"right\": 80}}",
                      "}"})
            << 2 << "页边距";
    }
    void faultsNameFileAndLine()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("坏格式.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        // Closing writes out the buffered bytes before load() opens the same path.
        file.close();
        // The exception is caught by hand because its kind, line, detail and message are all
        // checked; a macro that just expects a throw would not show them.
        try {
            templatefile::load(path);
            QFAIL("the broken file was accepted");
        } catch (const TemplateError& e) {
            QCOMPARE(e.kind(), TemplateError::Kind::Invalid);
            QCOMPARE(e.line(), line);
            QVERIFY2(e.detail().contains(detail), qPrintable(e.detail()));
            QVERIFY2(e.message().contains(QStringLiteral("坏格式.json")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("第 %1 行").arg(line)),
                     qPrintable(e.message()));
        }
    }

    void notUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gbk.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 0xD5 starts a two-byte sequence in UTF-8 and must be followed by a byte from 0x80 to
        // 0xBF. Here another 0xD5 follows, so the text cannot be read as UTF-8 and load() must
        // throw instead of replacing characters.
        file.write("{\"format\": 1, \"title\": \"\xd5\xd5\xcf\xe0\"}"); // GBK bytes
        file.close();
        QVERIFY_THROWS_EXCEPTION(TemplateError, templatefile::load(path));
    }
};

QINGHE_TEST(TemplateFileTest)
#include "tst_template_file.moc"
