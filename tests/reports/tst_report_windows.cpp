// The report windows on the offscreen screen: the template settings
// window, the designer and the preview open with their controls, and
// clicks and keys reach their logic.
#include "reports/default_templates.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/sample_data.h"
#include "reports/engine/template_file.h"
#include "reports/ui/designer_canvas.h"
#include "reports/ui/report_designer_window.h"
#include "reports/ui/report_page_view.h"
#include "reports/ui/report_preview_window.h"
#include "reports/ui/tgg_dj.h"
#include "support/modal_answerer.h"
#include "support/own_cups_server.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Drives four report windows through their real widgets and then checks the logic behind them, and
// in places goes back the other way. Every slot builds its own window on its own data: a store
// fixture for the settings grid, a template file in a temporary folder for the designer, a
// prepared report for the preview and a private CUPS server for printing. The slots share no
// fields, so their order does not matter. Controls are looked up by object name, so renaming one
// in a window breaks the lookup here.
class ReportWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void templateSettingsWindow()
    {
        StudioFixture f(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(&f);
        TGG_DJ window(f.dm());
        window.open({QStringLiteral("xsd"), QStringLiteral("XSD_L"), QStringLiteral("XSD_Y"),
                     QStringLiteral("XSD_Q")});
        QCOMPARE(window.windowTitle(), QStringLiteral("打印格式设置"));
        for (const auto& [name, caption] :
             {std::pair{"ToolButton_tc", "退出"}, std::pair{"ToolButton_sj", "设计"},
              std::pair{"ToolButton_bc", "保存"}})
            QCOMPARE(window.findChild<QToolButton*>(QString::fromLatin1(name))->text(),
                     QString::fromUtf8(caption));
        // Column 0 is hidden, column 1 holds the name and column 2 the file. The grid has one row
        // for each of the four codes passed to open().
        QTableWidget* grid = window.grid();
        QCOMPARE(grid->objectName(), QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->rowCount(), 4);
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("名称"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("位置"));
        // The file names are gathered from the whole grid, so the check does not depend on which
        // row XSD_Q lands in.
        QStringList files;
        for (int r = 0; r < grid->rowCount(); ++r)
            files << grid->item(r, 2)->text();
        QVERIFY(files.contains(QStringLiteral("XSD_Q.json")));

        // Grid row and settings row share one index, so editing cell (1, 1) must show up in
        // rows().at(1). The check follows at once without running the event loop, so the window
        // has to pass the edit on synchronously.
        grid->item(1, 1)->setText(QStringLiteral("流程单（新）"));
        QVERIFY(window.settings().hasChanges());
        QCOMPARE(window.settings().rows().at(1).current.name, QStringLiteral("流程单（新）"));
        window.settings().setFile(
            2, QStringLiteral("yyd.json")); // and back from the logic into the grid
        QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("yyd.json"));
    }

    void designerWindow()
    {
        // Declared before the window so that the folder and the template in it outlive the window
        // that saves there.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xsd.json"));
        templatefile::save(*defaulttemplates::forCode(QStringLiteral("xsd")), path);
        ReportDesignerWindow window(path, ReportData());
        window.show();
        // The simulated mouse and key input below needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TemplateEditor& editor = window.editor();
        DesignerCanvas* canvas = window.canvas();

        // Gives the index of the first item in the first band whose text matches exactly, or -1.
        // The indexes found stay valid through the test because the one item added later goes to
        // the end of the band.
        auto find = [&](const QString& text) {
            for (int i = 0; i < editor.report().bands.first().items.size(); ++i)
                if (editor.report().bands.first().items.at(i).text == text)
                    return i;
            return -1;
        };
        // Click the customer's field and nudge it right with the arrow key.
        const int customer = find(QStringLiteral("客户：[XSD_ZB.KHMC]"));
        QVERIFY(customer >= 0);
        const QRectF before = editor.report().bands.first().items.at(customer).rect;
        // itemArea() gives the item's place in canvas coordinates, so the click follows the
        // current layout and zoom. The selection it makes is what the arrow key then acts on.
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          canvas->itemArea(0, customer).center().toPoint());
        QCOMPARE(editor.selection(), (TemplateEditor::Selection{0, customer}));
        // One press moves the item by 0.5 to the right and leaves its vertical position alone.
        QTest::keyClick(canvas, Qt::Key_Right);
        QCOMPARE(editor.report().bands.first().items.at(customer).rect, before.translated(0.5, 0));

        // Drag it down by 2 mm with the mouse: one undo step.
        const QPoint from = canvas->itemArea(0, customer).center().toPoint();
        // Converts millimetres to screen pixels. At zoom 1 and 96 dpi this is 2 * 96 / 25.4 =
        // 7.56, rounded to 8 pixels or about 2.12 mm, which is why the check after the drag allows
        // a difference of 0.5.
        const int twoMm = qRound(2 * canvas->zoom() * canvas->logicalDpiX() / 25.4);
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        // The event is built by hand so that it carries the left button as held down, which makes
        // the move a drag. The button argument itself is NoButton because a move is not caused by
        // a button.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, twoMm)),
                         canvas->mapToGlobal(QPointF(from + QPoint(0, twoMm))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once, so the canvas has handled the move before the release
        // arrives.
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(0, twoMm));
        QVERIFY(qAbs(editor.report().bands.first().items.at(customer).rect.top() -
                     (before.top() + 2)) <= 0.5);
        // A single undo must return to the nudged position, not to the original one: the drag is
        // one step and the key press before it another.
        editor.undo();
        QCOMPARE(editor.report().bands.first().items.at(customer).rect, before.translated(0.5, 0));

        // Click the title and retitle it through the property panel.
        const int heading = find(QStringLiteral("照相取件单"));
        QVERIFY(heading >= 0);
        // The click lands 40 pixels right of the centre, so the title's area has to be wider than
        // 80 pixels for it to hit.
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          canvas->itemArea(0, heading).center().toPoint() + QPoint(40, 0));
        QCOMPARE(editor.selection(), (TemplateEditor::Selection{0, heading}));
        auto* text = window.findChild<QLineEdit*>(QStringLiteral("Edit_text"));
        QVERIFY(text->isVisibleTo(&window));
        QCOMPARE(text->text(), QStringLiteral("照相取件单"));
        // setText() does not emit editingFinished(), so the signal is raised by hand to stand for
        // the user leaving the field.
        text->setText(QStringLiteral("本店照相单"));
        emit text->editingFinished();
        QCOMPARE(editor.report().bands.first().items.at(heading).text,
                 QStringLiteral("本店照相单"));

        // The studio's telephone from the field list.
        const int count = int(editor.report().bands.first().items.size());
        // Selecting band 0 decides where the field goes; the new item is then expected as the last
        // one of that band.
        editor.select(0);
        window.insertField(QStringLiteral("BM_GSXX.DH"), QStringLiteral("电话："));
        QCOMPARE(editor.report().bands.first().items.size(), count + 1);
        QCOMPARE(editor.report().bands.first().items.last().text,
                 QStringLiteral("电话：[BM_GSXX.DH]"));

        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("TabWidget_view"));
        // Tab 1 shows the preview. The template has not been saved yet, so finding the new title
        // there proves that the preview is made from the editor's current state and not from the
        // file.
        tabs->setCurrentIndex(1);
        auto* preview = window.findChild<ReportPageView*>();
        QVERIFY(preview->pageCount() >= 1);
        QVERIFY(preview->report().texts().contains(QStringLiteral("本店照相单")));

        QVERIFY(window.save());
        QCOMPARE(templatefile::load(path), editor.report());
        window.close();
        QVERIFY(!window.isVisible()); // saved: closes without a question
    }

    void previewWindow()
    {
        ReportTemplate t = TemplateEditor::blankTemplate(QStringLiteral("清单"));
        // Ties the blank template's second band to the dataset named "rows", so the band repeats
        // for its records. The name has to match the dataset added below and the prefix in
        // [rows.N].
        t.bands[1].dataset = QStringLiteral("rows");
        ReportItem row;
        row.rect = QRectF(0, 0, 50, 7);
        row.text = QStringLiteral("[rows.N]");
        t.bands[1].items.append(row);
        ReportDataset rows(QStringLiteral("rows"), {{QStringLiteral("N"), {}, {}, true}});
        for (int i = 0; i < 100; ++i)
            rows.addRow({i});
        ReportData data;
        data.addDataset(rows);
        const PreparedReport report = prepareReport(t, data);
        // The page labels below rely on exactly three pages. A hundred rows on three pages means
        // at least 34 on the fullest one, so a change to the row count or the band height can
        // shift these numbers.
        QCOMPARE(report.pages.size(), 3);

        ReportPreviewWindow window(report);
        window.show();
        auto* label = window.findChild<QLabel*>(QStringLiteral("Label_page"));
        QCOMPARE(label->text(), QStringLiteral("第 1 页 / 共 3 页"));
        auto* next = window.findChild<QToolButton*>(QStringLiteral("Button_next"));
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("第 2 页 / 共 3 页"));
        QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("Button_last")),
                          Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("第 3 页 / 共 3 页"));
        // There is nothing after page 3, so the button for the next page must be disabled.
        QVERIFY(!next->isEnabled());
        QVERIFY(window.findChild<QToolButton*>(QStringLiteral("Button_print")));

        // The braces matter: with round brackets this line would declare a function instead of a
        // window. A report without pages must show 0 of 0, not page 1.
        ReportPreviewWindow empty{PreparedReport()};
        QCOMPARE(empty.findChild<QLabel*>(QStringLiteral("Label_page"))->text(),
                 QStringLiteral("第 0 页 / 共 0 页"));
    }

    // The preview's 打印 through the print service: a printer that refuses
    // the job is named with the cause and the preview counts as not printed
    // (its window then says no "打印成功"); one that takes it gets the
    // chosen pages as one PDF job named after the report, copies and all.
    void printingFromThePreview()
    {
        OwnCupsServer cups;
        QINGHE_REQUIRE_CUPS(cups);
        // The queue has to exist before it can be told to refuse jobs.
        QVERIFY(cups.addQueue(QStringLiteral("office")));
        QVERIFY(cups.rejectJobs(QStringLiteral("office")));
        ReportTemplate t = TemplateEditor::blankTemplate(QStringLiteral("清单"));
        ReportItem item;
        item.rect = QRectF(0, 0, 80, 7);
        item.text = QStringLiteral("第一行");
        t.bands[0].items.append(item);
        const PreparedReport report = prepareReport(t, ReportData());

        ReportPreviewWindow window(report);
        printeroutput::PrintChoice choice;
        choice.request.printer = QStringLiteral("office");
        choice.request.copies = 2;
        {
            // The refusal opens a modal box that would block printTo(), so the answerer must be in
            // place first. Its block ends before the second attempt, which is expected to need no
            // answer.
            ModalAnswerer boxes({QMessageBox::Ok});
            QVERIFY(!window.printTo(choice));
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen.first().startsWith(
                         QStringLiteral("没有打印：打印机“office”不接受打印任务")),
                     qPrintable(boxes.seen.first()));
        }
        QVERIFY(!window.printed());
        QCOMPARE(cups.waiting(QStringLiteral("office")), 0);

        QVERIFY(cups.acceptJobs(QStringLiteral("office")));
        // The same window and choice are used again, so an earlier refusal must not stop a later
        // print from succeeding or from being counted as printed.
        QVERIFY(window.printTo(choice));
        QVERIFY(window.printed());
        const QList<OwnCupsServer::Job> jobs = cups.waitForPrinted(QStringLiteral("office"), 1);
        // Two copies were asked for, yet one job is expected: the copies travel as a property of
        // the job.
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().title, QStringLiteral("清单"));
        QVERIFY(jobs.first().bytes.startsWith("%PDF"));
    }
};

QINGHE_TEST(ReportWindowsTest)
#include "tst_report_windows.moc"
