// The document query family on both engines: every condition box of every
// member over one fixed data set, the filter and the footer, the cost right,
// printing, opening a row's document and a query that fails.
#include "foundation/command_table.h"
#include "foundation/progress.h"
#include "maintenance/table_exchange.h"
#include "queries/document_query.h"
#include "query_fixture.h"
#include "reports/default_templates.h"
#include "reports/engine/prepared_report.h"
#include "reports/report_presenter.h"
#include "reports/template_catalog.h"
#include "support/decimal_text.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using querytest::Today;
using testsupport::dec;

namespace {

/// Each row of the list as its number, or number and product / settled document for lines.
QStringList listed(DocumentQuery& q)
{
    // Brings in the rows not yet fetched, so that the result covers the complete query and not
    // just a first portion.
    q.rows().fetchAll();
    QStringList out;
    // The product column tells the kinds of query apart: a negative index means that the statement
    // has no such column.
    const int product = q.rows().fieldIndex(QStringLiteral("SPBM"));
    const int settled = q.rows().fieldIndex(QStringLiteral("DJ_ID"));
    for (int row = 0; row < q.shown().rowCount(); ++row) {
        // The shown list may be filtered, so its row numbers differ from those of the fetched
        // rows. With a filter that leaves X1 and X3, shown row 1 is not fetched row 1.
        const int source = q.shown().sourceRowOf(row);
        QString text = q.rows().value(source, QStringLiteral("ID")).toString();
        // The product wins over the settled document. A purchase line becomes "R1:A", a voucher
        // line "SKD1:D1", and a query with neither column gives the bare number, such as "X2".
        if (product >= 0)
            text += u':' + q.rows().value(source, product).toString();
        else if (settled >= 0)
            text += u':' + q.rows().value(source, settled).toString();
        out << text;
    }
    // The texts stay in display order, so a comparison with an expected list checks the sorting as
    // well as the selection.
    return out;
}

// Stands in for the user at the print preview: it keeps what would be shown and answers at once.
// The tests create it on the stack and hand over its address, so they set the presenter back to
// nullptr before it goes out of scope.
struct Presenter : ReportPresenter
{
    // Holds copies, so a test can still examine the pages after print() has returned.
    QList<PreparedReport> previewed;
    bool preview(const PreparedReport& report) override
    {
        previewed << report;
        // The answer tells the caller whether the user printed from the preview, which decides
        // about the success message.
        return printsFromPreview;
    }
    bool printsFromPreview = true;
    // Refuses direct printing, so a report counts in these tests only if it came through
    // preview().
    bool printDirectly(const PreparedReport&) override { return false; }
};

// Joins the element texts of the pages with '|'. The separator lets a test split the result into
// cells again and compare whole cells instead of searching for a letter inside longer words.
QString allTexts(const PreparedReport& report)
{
    QStringList texts;
    for (const PreparedPage& page : report.pages)
        for (const PreparedElement& e : page.elements)
            texts << e.text;
    return texts.join(u'|');
}

} // namespace

// Runs the tests on the engine given to the constructor. Qt Test calls init() and cleanup() around
// each test function and each of its data rows, so changed rights, deleted rows or a dropped table
// never reach the next case.
class DocumentQueriesTest : public QObject
{
    Q_OBJECT
public:
    explicit DocumentQueriesTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    // Created in init() and destroyed in cleanup(). The queries are built on its data module and
    // dialogs, so they are locals of the test functions and end before it does.
    std::unique_ptr<StudioFixture> f;

    // Builds the query for a menu command with its default dates and choices. An unknown command
    // aborts the run through qFatal, because there would be no member to dereference.
    DocumentQuery make(const QString& command)
    {
        const QueryMember* member = querymembers::byCommand(command);
        if (!member)
            qFatal("no member %s", qPrintable(command));
        return DocumentQuery(f->dm(), f->dialogs, *member);
    }
    // Rewrites only the stored rights of user 001, the one init() logged in; the login itself is
    // not repeated. A query has to call applyRights() afterwards, as the cost test does.
    void setRights(const QString& rights)
    {
        f->store().execute(QStringLiteral("UPDATE BM_YG SET QXQT = ? WHERE BM = '001'"), {rights});
    }

private slots:
    // The order matters: the fixture must exist first, the clock must stand still before a query
    // takes its default dates from it, and the user's row comes before the login under the same
    // number.
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        // Several tests never call setDates() and still expect the documents of the fixed day,
        // which holds only while the clock shows that day.
        f->context().clock.setFixed(Today);
        f->store().execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', "
                                          "'张经理', 'zhang', 'QX-10,18,')"));
        // The rights repeat those in the inserted row, so login and table agree at the start.
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"), QStringLiteral("QX-10,18,"));
        querytest::addDataSet(*f);
    }
    void cleanup() { f.reset(); }

    // Checks that the member list fits the tables it refers to: a member needs its menu command, a
    // row in the template table and a built-in default template.
    void theMembersAreTheMenusQueries()
    {
        // The fixed count catches a member that was added or lost. The loop below could not, since
        // it would pass even over an empty list.
        QCOMPARE(querymembers::all().size(), 18);
        int templates = 0;
        // Returns a plain array and writes its length to the argument, so the search below must
        // stop at that count.
        const TemplateRow* rows = templateRows(&templates);
        for (const QueryMember& m : querymembers::all()) {
            bool inMenu = false;
            for (const MenuCommand& c : commands::all())
                inMenu = inMenu || c.id == m.command;
            QVERIFY2(inMenu, qPrintable(m.command));
            bool hasRow = false;
            for (int i = 0; i < templates; ++i)
                hasRow = hasRow || m.templateCode == QLatin1String(rows[i].code);
            QVERIFY2(hasRow, qPrintable(m.templateCode));
            QVERIFY2(defaulttemplates::forCode(m.templateCode), qPrintable(m.templateCode));
        }
    }

    // Proves only that the statements are accepted by the engine; which rows they return is the
    // matter of conditionBoxes().
    void everyMembersStatementRuns()
    {
        for (const QueryMember& m : querymembers::all()) {
            DocumentQuery q(f->dm(), f->dialogs, m);
            // Every choice of every box, one box at a time.
            QVERIFY2(q.run(), qPrintable(m.title + f->dialogs.texts().join(u'\n')));
            for (int basis = 0; basis < m.dateBases.size(); ++basis) {
                // The same query object is used again, as each new basis simply replaces the one
                // before.
                q.setDateBasis(basis);
                QVERIFY2(q.run(), qPrintable(m.title));
            }
            for (int box = 0; box < m.boxes.size(); ++box)
                for (int choice = 0; choice < m.boxes[box].choices.size(); ++choice) {
                    // A fresh query for each choice keeps the other boxes at their defaults. With
                    // a shared object, the last choice of one box would remain set while the next
                    // box is tried.
                    DocumentQuery one(f->dm(), f->dialogs, m);
                    one.setChoice(box, choice);
                    QVERIFY2(one.run(), qPrintable(m.title + m.boxes[box].choices[choice].text));
                }
        }
        // A failing statement reports itself in a dialog, so an empty list confirms that nothing
        // failed along the way.
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // Dates are given as offsets from the fixed day, so -1 to 1 means 14 to 16 June 2026. The
    // expected lists are in the form and order that listed() gives.
    void conditionBoxes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("from"); // days from today
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("basis");
        QTest::addColumn<QStringList>("choices"); // box=text
        QTest::addColumn<QStringList>("expected");
        // No choice at all leaves the boxes at the member's defaults, which for the photo order
        // query is not the same as listing everything.
        const QStringList none;
        const QString sh = QStringLiteral("ComboBox_sh=");
        const QString sk = QStringLiteral("ComboBox_sk=");
        const QString hy = QStringLiteral("ComboBox_hy=");
        // Lifts the default approval condition. The photo order rows that test another box need
        // it, or unapproved orders such as X3 would be missing for the wrong reason.
        const QString all = sh + QStringLiteral("全部");
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

        // The photo order query: its default lists today's approved orders
        // whose member exists.
        row("xsd default") << "photoOrderQuery" << 0 << 0 << 0 << none << QStringList{"X2"};
        // Same day as the default row, but X3 and X4 now join X2, which shows that the default had
        // left them out for their approval.
        row("xsd all today") << "photoOrderQuery" << 0 << 0 << 0 << QStringList{all}
                             << QStringList{"X2", "X3", "X4"};
        row("xsd lower bound inclusive") << "photoOrderQuery" << -1 << 0 << 0 << QStringList{all}
                                         << QStringList{"X1", "X2", "X3", "X4"};
        row("xsd upper bound inclusive") << "photoOrderQuery" << 0 << 1 << 0 << QStringList{all}
                                         << QStringList{"X2", "X3", "X4", "X5"};
        // X3 and X4 here and X1, X2 and X5 in the next row together make up the five orders of the
        // three days, so no order falls between the two choices.
        row("xsd 未审核: SH not T") << "photoOrderQuery" << -1 << 1 << 0
                                    << QStringList{sh + "未审核"} << QStringList{"X3", "X4"};
        row("xsd 已审核") << "photoOrderQuery" << -1 << 1 << 0 << QStringList{sh + "已审核"}
                          << QStringList{"X1", "X2", "X5"};
        // This row and the next split the approved orders by pickup: X2 and X5 are still waiting,
        // X1 has been collected.
        row("xsd 已审核未取件") << "photoOrderQuery" << -1 << 1 << 0
                                << QStringList{sh + "已审核未取件"} << QStringList{"X2", "X5"};
        row("xsd 已审核已取件") << "photoOrderQuery" << -1 << 1 << 0
                                << QStringList{sh + "已审核已取件"} << QStringList{"X1"};
        row("xsd 欠款单据") << "photoOrderQuery" << -1 << 1 << 0
                            << QStringList{all, sk + "欠款单据"} << QStringList{"X2"};
        // The counterpart of the row above: X2 is in arrears and the other four are not, so the
        // two choices divide the five orders without a gap.
        row("xsd 未欠款单据") << "photoOrderQuery" << -1 << 1 << 0
                              << QStringList{all, sk + "未欠款单据"}
                              << QStringList{"X1", "X3", "X4", "X5"};
        row("xsd member 999") << "photoOrderQuery" << -1 << 1 << 0
                              << QStringList{all, hy + "仅查编码为999客户"} << QStringList{"X3"};
        row("xsd members but 999")
            << "photoOrderQuery" << -1 << 1 << 0 << QStringList{all, hy + "仅查非999客户"}
            << QStringList{"X1", "X2", "X4", "X5"};
        // The three payment boxes look at different stages of an order. Cash finds X3 for the
        // appointment but X1 for the pickup, so mixed-up columns would show here.
        row("xsd appointment cash") << "photoOrderQuery" << -1 << 1 << 0
                                    << QStringList{all, "ComboBox_yyfs=现金"} << QStringList{"X3"};
        row("xsd appointment stored value")
            << "photoOrderQuery" << -1 << 1 << 0 << QStringList{all, "ComboBox_yyfs=充值抵扣"}
            << QStringList{"X4"};
        row("xsd shooting card") << "photoOrderQuery" << -1 << 1 << 0
                                 << QStringList{all, "ComboBox_ssfs=刷卡"} << QStringList{"X2"};
        row("xsd pickup cash") << "photoOrderQuery" << -1 << 1 << 0
                               << QStringList{all, "ComboBox_qxfs=现金"} << QStringList{"X1"};
        // The basis replaces the order date instead of adding to it. X1 was entered the day
        // before, yet it is listed for the fixed day because its appointment date falls on it.
        row("xsd by appointment date")
            << "photoOrderQuery" << 0 << 0 << 1 << QStringList{all} << QStringList{"X1"};
        row("xsd by shooting date")
            << "photoOrderQuery" << 0 << 0 << 2 << QStringList{all} << QStringList{"X2"};
        row("xsd by pickup date") << "photoOrderQuery" << 0 << 0 << 3 << QStringList{all}
                                  << QStringList{"X3"};

        // The appointment query reads the orders alone: X6 is listed.
        row("yyd all") << "appointmentQuery" << 0 << 0 << 0 << none
                       << QStringList{"X2", "X3", "X4", "X6"};
        // Approval means something else here than in the photo order query: X5 is approved there
        // and unapproved here, and X3 the other way round. The order is by date first, so X5 of
        // the next day follows X6.
        row("yyd 未审核") << "appointmentQuery" << -1 << 1 << 0 << QStringList{sh + "未审核"}
                          << QStringList{"X4", "X6", "X5"};
        row("yyd 已审核未照相") << "appointmentQuery" << -1 << 1 << 0
                                << QStringList{sh + "已审核未照相"} << QStringList{"X3"};
        // The wider choice contains the narrower one above: X3 is approved without having been
        // photographed, X1 and X2 have gone further.
        row("yyd 已审核包括已照相或取件")
            << "appointmentQuery" << -1 << 1 << 0 << QStringList{sh + "已审核包括已照相或取件"}
            << QStringList{"X1", "X2", "X3"};

        // The purchase family: "未审核" is SH = "F" only.
        row("rkd all") << "purchaseReceiptQuery" << -1 << 0 << 0 << none
                       << QStringList{"R4", "R1", "R2", "R3"};
        row("rkd today") << "purchaseReceiptQuery" << 0 << 0 << 0 << none
                         << QStringList{"R1", "R2", "R3"};
        // R3 is listed without a condition but appears neither here nor under 已审核 below, so in
        // this family the two choices do not add up to the whole list.
        row("rkd 未审核: SH = F") << "purchaseReceiptQuery" << -1 << 0 << 0
                                  << QStringList{sh + "未审核"} << QStringList{"R2"};
        row("rkd 已审核") << "purchaseReceiptQuery" << -1 << 0 << 0 << QStringList{sh + "已审核"}
                          << QStringList{"R4", "R1"};
        row("rkd 欠款单据") << "purchaseReceiptQuery" << -1 << 0 << 0
                            << QStringList{sk + "欠款单据"} << QStringList{"R1"};
        // The payment state does not look at approval: the unapproved R2 and the undecided R3 are
        // listed beside R4.
        row("rkd 未欠款单据") << "purchaseReceiptQuery" << -1 << 0 << 0
                              << QStringList{sk + "未欠款单据"} << QStringList{"R4", "R2", "R3"};
        row("thd 未审核") << "purchaseReturnQuery" << 0 << 0 << 0 << QStringList{sh + "未审核"}
                          << QStringList{"T2"};
        row("thd 欠款单据") << "purchaseReturnQuery" << 0 << 0 << 0 << QStringList{sk + "欠款单据"}
                            << QStringList{"T1"};
        row("xtd 未审核") << "salesReturnQuery" << 0 << 0 << 0 << QStringList{sh + "未审核"}
                          << QStringList{"XT2"};
        row("xtd 欠款单据") << "salesReturnQuery" << 0 << 0 << 0 << QStringList{sk + "欠款单据"}
                            << QStringList{"XT2"};
        // Sets two boxes for one run. XT1 meets both conditions, while XT2 is unapproved and in
        // arrears and so meets neither.
        row("xtd 已审核 未欠款单据")
            << "salesReturnQuery" << 0 << 0 << 0 << QStringList{sh + "已审核", sk + "未欠款单据"}
            << QStringList{"XT1"};
        row("pdd 已审核") << "stockTakeQuery" << 0 << 0 << 0 << QStringList{sh + "已审核"}
                          << QStringList{"P1"};
        row("pdd 未审核") << "stockTakeQuery" << 0 << 0 << 0 << QStringList{sh + "未审核"}
                          << QStringList{"P2"};
        row("skd 未审核") << "receiptVoucherQuery" << 0 << 0 << 0 << QStringList{sh + "未审核"}
                          << QStringList{"SKD2"};
        row("skd all, both days") << "receiptVoucherQuery" << 0 << 1 << 0 << none
                                  << QStringList{"SKD1", "SKD2", "SKD3"};
        row("fkd 已审核") << "paymentVoucherQuery" << 0 << 0 << 0 << QStringList{sh + "已审核"}
                          << QStringList{"FKD1"};
        row("srd today") << "otherIncomeQuery" << 0 << 0 << 0 << none << QStringList{"SRD1"};
        // Both bounds lie on the next day, so the range is a single day that is not the default
        // one.
        row("zcd tomorrow") << "expenseQuery" << 1 << 1 << 0 << none << QStringList{"ZCD2"};
        row("czd both") << "topUpQuery" << 0 << 1 << 0 << none << QStringList{"CZD1", "CZD2"};
        row("djf today") << "redemptionQuery" << 0 << 0 << 0 << none << QStringList{"DJF1"};

        // Lines of approved documents only, by number and product.
        row("rkdmx") << "purchaseReceiptLines" << -1 << 0 << 0 << none
                     << QStringList{"R1:A", "R1:B", "R4:A"};
        // R4 belongs to the day before and drops out. In the row above it comes last in spite of
        // its earlier date, because lines are sorted by document number.
        row("rkdmx today") << "purchaseReceiptLines" << 0 << 0 << 0 << none
                           << QStringList{"R1:A", "R1:B"};
        row("thdmx") << "purchaseReturnLines" << 0 << 0 << 0 << none << QStringList{"T1:A"};
        row("xtdmx") << "salesReturnLines" << 0 << 0 << 0 << none << QStringList{"XT1:A"};
        // The part after the colon is the settled document here, since voucher lines have no
        // product. The unapproved SKD2 has no line in the list.
        row("skdmx") << "receiptVoucherLines" << 0 << 1 << 0 << none
                     << QStringList{"SKD1:D1", "SKD3:D3"};
        row("fkdmx today") << "paymentVoucherLines" << 0 << 0 << 0 << none
                           << QStringList{"FKD1:D1"};

        // The photo order lines.
        row("xsdmx today") << "photoOrderLines" << 0 << 0 << 0 << none
                           << QStringList{"X2:P1", "X6:P1"};
        // X6 is listed although its member does not exist, so the line query does not depend on
        // the member table as the photo order query does.
        row("xsdmx 套系: a package name")
            << "photoOrderLines" << -1 << 1 << 0 << QStringList{"ComboBox_tx=套系"}
            << QStringList{"X1:P1", "X6:P1"};
        // X2's package name is an empty text, X5 has none: neither has a package.
        row("xsdmx 非套系: no package name")
            << "photoOrderLines" << -1 << 1 << 0 << QStringList{"ComboBox_tx=非套系"}
            << QStringList{"X2:P1", "X5:P1"};
        row("xsdmx 欠款单据") << "photoOrderLines" << -1 << 1 << 0 << QStringList{sk + "欠款单据"}
                              << QStringList{"X2:P1"};
        row("xsdmx 未欠款单据") << "photoOrderLines" << -1 << 1 << 0
                                << QStringList{sk + "未欠款单据"}
                                << QStringList{"X1:P1", "X6:P1", "X5:P1"};
        // X2 is in arrears, as the row for 欠款单据 shows, and is still listed under 未欠款单据. With the
        // shooting date as basis the box therefore has no effect.
        row("xsdmx payment state ignored by shooting date")
            << "photoOrderLines" << 0 << 0 << 2 << QStringList{sk + "未欠款单据"}
            << QStringList{"X2:P1"};
    }
    // Sets up the query as the user would, with dates, basis and boxes before the run, and
    // compares the rows in order.
    void conditionBoxes()
    {
        QFETCH(QString, command);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, basis);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, expected);
        DocumentQuery q = make(command);
        q.setDates(Today.addDays(from), Today.addDays(to));
        q.setDateBasis(basis);
        for (const QString& c : choices) {
            // The part before '=' is the name of the box and the part after it the text of the
            // choice.
            const QStringList parts = c.split(u'=');
            // The result is checked so that a misspelt box or choice fails here, instead of the
            // query running with its default and giving a puzzling list.
            QVERIFY2(q.setChoice(parts[0], parts[1]), qPrintable(c));
        }
        QVERIFY(q.run());
        QCOMPARE(listed(q), expected);
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    // Takes the package split before and after an export and import of the order tables. Both
    // halves must stay the same, above all X2 and X5, which lack a package in different ways.
    void anExcelRoundTripKeepsWhichOrdersHaveAPackage()
    {
        // A workbook reads an empty text back as no text: the order still has no package.
        const auto packages = [this] {
            QStringList found;
            for (const char* choice : {"非套系", "套系"}) {
                DocumentQuery q = make(QStringLiteral("photoOrderLines"));
                q.setDates(Today.addDays(-1), Today.addDays(1));
                q.setChoice(QStringLiteral("ComboBox_tx"), QString::fromUtf8(choice));
                q.run();
                found << QString::fromUtf8(choice) + u'=' + listed(q).join(u',');
            }
            return found;
        };
        const QStringList expected{QStringLiteral("非套系=X2:P1,X5:P1"),
                                   QStringLiteral("套系=X1:P1,X6:P1")};
        // Confirms the split before the exchange, so a later difference can only come from the
        // round trip.
        QCOMPARE(packages(), expected);
        QTemporaryDir files;
        // Cuts the table list down to the two order tables, so that the exchange is about these
        // alone.
        f->store().execute(QStringLiteral("DELETE FROM GG_XTB"));
        for (const char* table : {"XSD_ZB", "XSD_MX"})
            f->store().execute(QStringLiteral("INSERT INTO GG_XTB (MC, SM, XZ) VALUES (?, ?, '')"),
                               {QString::fromLatin1(table), QString::fromLatin1(table)});
        NoProgress none;
        TableExchange exchange(f->dm());
        QVERIFY(exchange.run(TableExchange::Mode::Export, TableExchange::FileType::Excel,
                             files.path(), f->dialogs, none));
        // Reads back the workbooks just written to the same folder, replacing the rows in the
        // tables.
        QVERIFY(exchange.run(TableExchange::Mode::ImportReplace, TableExchange::FileType::Excel,
                             files.path(), f->dialogs, none));
        QCOMPARE(f->dialogs.last().text, QStringLiteral("导入成功！"));
        QCOMPARE(packages(), expected);
    }

    void boxesThatWouldBeIgnoredAreNotOffered()
    {
        // A stock-take has no arrears; the line queries take approved documents only.
        QCOMPARE(querymembers::byCommand(QStringLiteral("stockTakeQuery"))->boxes.size(), 1);
        for (const char* command :
             {"purchaseReceiptLines", "purchaseReturnLines", "salesReturnLines",
              "receiptVoucherLines", "paymentVoucherLines"})
            QVERIFY(querymembers::byCommand(QString::fromLatin1(command))->boxes.isEmpty());
    }

    // Shows that the way of matching belongs to the field: the same text 王 finds different orders
    // depending on the choice.
    void filterMatches_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // 接单人: X1 王五, X2 张王, X3 王二; 制单人: X1 李王, X2 王丽, X3 赵.
        QTest::newRow("接单人 begins with") << "接单人"
                                            << "王" << QStringList{"X1", "X3"};
        // X1 is found through 李王, where the text stands in second place; a match at the beginning
        // only would give X2 alone.
        QTest::newRow("制单人 contains") << "制单人"
                                         << "王" << QStringList{"X1", "X2"};
        // Unites the hits of the single fields: X3 matches by 接单人 only and X2 is found as well, so
        // one matching column is enough.
        QTest::newRow("全部 contains anywhere") << "全部"
                                                << "王" << QStringList{"X1", "X2", "X3"};
        QTest::newRow("客户电话") << "客户电话"
                                  << "0002" << QStringList{"X4", "X5"};
        QTest::newRow("套系名称") << "套系名称"
                                  << "a套" << QStringList{"X1"};
    }
    void filterMatches()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        DocumentQuery q = make(QStringLiteral("photoOrderQuery"));
        q.setDates(Today.addDays(-1), Today.addDays(1));
        QVERIFY(q.setChoice(QStringLiteral("ComboBox_sh"), QStringLiteral("全部")));
        QVERIFY(q.run());
        const QList<FilterChoice>& filters = q.member().filters;
        int index = -1;
        // setFilterChoice() takes a position, so the visible text is looked up first. The index
        // stays at -1 for an unknown text and is checked before use.
        for (int i = 0; i < filters.size(); ++i)
            if (filters[i].text == choice)
                index = i;
        QVERIFY(index >= 0);
        q.setFilterChoice(index);
        q.setFilterText(text);
        // The filter works on the rows already fetched; the query is not run again after the text
        // is set.
        QCOMPARE(listed(q), expected);
    }

    // Goes through the order in which a user may change field and text, and expects the list to
    // follow after each change without a new run.
    void theFilterFollowsItsFieldChoiceAndItsClearing()
    {
        DocumentQuery q = make(QStringLiteral("photoOrderQuery"));
        q.setDates(Today.addDays(-1), Today.addDays(1));
        QVERIFY(q.setChoice(QStringLiteral("ComboBox_sh"), QStringLiteral("全部")));
        QVERIFY(q.run());
        q.setFilterChoice(5); // 接单人
        q.setFilterText(QStringLiteral("王"));
        QCOMPARE(listed(q), QStringList({"X1", "X3"}));
        // A null text removes the filter, so the five orders of the three days return.
        q.setFilterText(QString());
        QCOMPARE(listed(q).size(), 5);
        q.setFilterText(QStringLiteral("王"));
        // Changing only the field must apply the kept text anew: X3 leaves because 赵 has no 王, and
        // X2 enters through 王丽.
        q.setFilterChoice(6); // 制单人, the text kept
        QCOMPARE(listed(q), QStringList({"X1", "X2"}));
        q.setFilterText(QString());
        // The chosen field outlives a new run: the text set afterwards still searches 制单人 and
        // finds X1 and X2.
        QVERIFY(q.run());
        QCOMPARE(listed(q).size(), 5);
        q.setFilterText(QStringLiteral("王"));
        QCOMPARE(listed(q), QStringList({"X1", "X2"}));
    }

    // The two footer figures have different bases. The filter leaves two of five orders, so the
    // sum falls from 1500 to 400 while the count stays at five.
    void footerCountsTheFetchedRowsAndSumsTheShownOnes()
    {
        DocumentQuery q = make(QStringLiteral("photoOrderQuery"));
        // Before the first run the caption has no count and ends in a full-width colon; after a
        // run it has an ordinary colon and the count.
        QCOMPARE(q.footer().text(0), QStringLiteral("合计："));
        q.setDates(Today.addDays(-1), Today.addDays(1));
        QVERIFY(q.setChoice(QStringLiteral("ComboBox_sh"), QStringLiteral("全部")));
        QVERIFY(q.run());
        const int zje = q.rows().fieldIndex(QStringLiteral("ZJE"));
        QCOMPARE(q.footer().text(0), QStringLiteral("合计:(5条)"));
        QCOMPARE(q.footer().sum(zje), dec("1500"));
        q.setFilterChoice(5); // 接单人
        // Makes sure that position 5 is still the intended field, since a reordered filter list
        // would otherwise change what the sums mean.
        QCOMPARE(q.member().filters[5].text, QStringLiteral("接单人"));
        q.setFilterText(QStringLiteral("王"));
        QCOMPARE(q.shown().rowCount(), 2);
        QCOMPARE(q.footer().text(0), QStringLiteral("合计:(5条)"));
        QCOMPARE(q.footer().sum(zje), dec("400"));
        // The filter stays over the next query.
        QVERIFY(q.run());
        QCOMPARE(q.shown().rowCount(), 2);
        QCOMPARE(q.footer().text(0), QStringLiteral("合计:(5条)"));
    }

    void flagsShowAsWords()
    {
        DocumentQuery q = make(QStringLiteral("photoOrderQuery"));
        q.setDates(Today.addDays(-1), Today);
        QVERIFY(q.run());
        // Fixes which order is in which row before the texts are read by row number: row 0 is X1,
        // row 1 is X2.
        QCOMPARE(listed(q), QStringList({"X1", "X2"}));
        const int sh = q.rows().fieldIndex(QStringLiteral("SH"));
        const int qx = q.rows().fieldIndex(QStringLiteral("QX"));
        const int wc = q.rows().fieldIndex(QStringLiteral("WC"));
        QCOMPARE(q.rows().text(0, sh), QStringLiteral("已审核"));
        QCOMPARE(q.rows().text(0, qx), QStringLiteral("已取相"));
        QCOMPARE(q.rows().text(1, qx), QStringLiteral("未取相"));
        QCOMPARE(q.rows().text(0, wc), QStringLiteral("已完成"));
        QCOMPARE(q.rows().text(1, wc), QStringLiteral("未完成"));
    }

    // Runs three queries with and without right 10. The figure is an amount to search for in the
    // printed text, where it shows whether a cost column got through.
    void costColumnsNeedTheCostRight_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("granted");
        for (const bool granted : {false, true}) {
            const char* suffix = granted ? " with 10" : " without 10";
            QTest::newRow(QByteArray(QByteArray("xsd") + suffix).constData())
                << "photoOrderQuery" << QStringList{"ZML"} << "7.77" << granted;
            QTest::newRow(QByteArray(QByteArray("xsdmx") + suffix).constData())
                << "photoOrderLines" << QStringList{"JJ", "ML"} << "6.66" << granted;
            QTest::newRow(QByteArray(QByteArray("xtdmx") + suffix).constData())
                << "salesReturnLines" << QStringList{"JJ", "ML"} << "6.66" << granted;
        }
    }
    // Follows the cost columns along the whole way from the grid column through the report data to
    // the printed page, both with a template and without.
    void costColumnsNeedTheCostRight()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, fields);
        QFETCH(QString, figure);
        QFETCH(bool, granted);
        setRights(granted ? QStringLiteral("QX-10,18,") : QStringLiteral("QX-18,"));
        // Gives the cost fields of the lines one recognisable amount. The figure 7.77 for the
        // order query is not written here and comes from the data set.
        f->store().execute(QStringLiteral("UPDATE XSD_MX SET JJ = 6.66, ML = 6.66"));
        f->store().execute(QStringLiteral("UPDATE XTD_MX SET JJ = 6.66, ML = 6.66"));
        QVERIFY(QDir().mkpath(f->context().folder.printFormatFolder()));
        const QString code = querymembers::byCommand(command)->templateCode;
        // The template's DZ has to be read now, because its row is deleted further down for the
        // second print.
        const QString dz = f->store()
                               .scalar(QStringLiteral("SELECT DZ FROM GG_DJ WHERE DM = ?"), {code})
                               .toString();
        defaulttemplates::install(f->context().folder.printFormatFolder(), {{code, dz}});
        Presenter presenter;
        f->dm().setReportPresenter(&presenter);

        DocumentQuery q = make(command);
        // Has to follow setRights(), which changed the stored rights only after the login.
        q.applyRights();
        q.setDates(Today.addDays(-1), Today.addDays(1));
        // The result is left unchecked because salesReturnLines has no boxes and the call cannot
        // set anything there.
        q.setChoice(QStringLiteral("ComboBox_sh"), QStringLiteral("全部"));
        QVERIFY(q.run());
        // Without rows the figure would be absent from the print in either case, and the test
        // without the right would prove nothing.
        QVERIFY(q.rows().rowCount() > 0);
        const ReportData data = q.reportData();
        const ReportDataset* rows = data.dataset(q.member().dataset);
        QVERIFY(rows);
        for (const QString& field : fields) {
            const int column = q.rows().fieldIndex(field);
            QCOMPARE(q.rows().column(column).withheld, !granted);
            // A withheld column is missing from the report data altogether, so even a template
            // that names it has no amount to print.
            QCOMPARE(rows->columnIndex(field) >= 0, granted);
        }
        q.print(); // the default template, which has the columns
        f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = ?"), {code});
        q.print(); // the plain table
        f->dm().setReportPresenter(nullptr);
        // Guards the loop below, which would pass without checking anything if no preview had been
        // made.
        QCOMPARE(presenter.previewed.size(), 2);
        for (const PreparedReport& report : std::as_const(presenter.previewed))
            QCOMPARE(allTexts(report).contains(figure), granted);
    }

    // With the template row gone, print() builds a plain table from the query's own columns,
    // headed by its title and wider than high.
    void printFallsBackToATableWithoutTemplateRow()
    {
        f->store().execute(QStringLiteral("DELETE FROM GG_DJ WHERE DM = 'bb_rkd'"));
        Presenter presenter;
        f->dm().setReportPresenter(&presenter);
        DocumentQuery q = make(QStringLiteral("purchaseReceiptQuery"));
        QVERIFY(q.run());
        q.print();
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        const QString texts = allTexts(presenter.previewed.first());
        QVERIFY2(texts.contains(QStringLiteral("采购入库单查询")), qPrintable(texts));
        QVERIFY(texts.contains(QStringLiteral("R1")));
        // Flags print as the grid shows them.
        const QStringList cells = texts.split(u'|');
        // The default dates cover R1, which is approved, and R2, which is not, so both words must
        // occur as complete cells.
        QVERIFY2(cells.contains(QStringLiteral("已审核")) &&
                     cells.contains(QStringLiteral("未审核")),
                 qPrintable(texts));
        // Compares whole cells, because a search of the joined text would also find the letters
        // inside other words and numbers.
        QVERIFY(!cells.contains(QStringLiteral("T")) && !cells.contains(QStringLiteral("F")));
        QVERIFY(presenter.previewed.first().pages.first().size.width() >
                presenter.previewed.first().pages.first().size.height()); // landscape
        // The presenter answers that it was printed, yet the plain table brings no success
        // message, unlike the query with a template row in the next test.
        QVERIFY(!f->dialogs.texts().contains(QStringLiteral("打印成功")));
    }

    // "打印成功" (titled "提示") once the preview printed; closing it
    // without printing (or an empty preview, which has nothing to print)
    // printed nothing and says nothing.
    void printedOnlyWhenPrintedFromThePreview_data()
    {
        QTest::addColumn<bool>("printsFromPreview");
        QTest::newRow("printed from the preview") << true;
        QTest::newRow("preview closed") << false;
    }
    void printedOnlyWhenPrintedFromThePreview()
    {
        QFETCH(bool, printsFromPreview);
        Presenter presenter;
        presenter.printsFromPreview = printsFromPreview;
        f->dm().setReportPresenter(&presenter);
        DocumentQuery q = make(QStringLiteral("receiptVoucherQuery"));
        QVERIFY(q.run());
        q.print();
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        if (printsFromPreview) {
            // Compares the complete list of dialogs, so a second message or an error beside the
            // success text would fail as well.
            QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("打印成功")});
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        } else {
            QCOMPARE(f->dialogs.texts(), QStringList());
        }
    }

    void anEmptyTemplateFileGivesAnEmptyPreview()
    {
        // The row remains and only its DZ changes. print() then shows a preview without text and
        // does not fall back to the plain table as it does for a deleted row.
        f->store().execute(QStringLiteral("UPDATE GG_DJ SET DZ = '' WHERE DM = 'bb_skd'"));
        Presenter presenter;
        presenter.printsFromPreview = false; // there is nothing to print in it
        f->dm().setReportPresenter(&presenter);
        DocumentQuery q = make(QStringLiteral("receiptVoucherQuery"));
        QVERIFY(q.run());
        q.print();
        f->dm().setReportPresenter(nullptr);
        QCOMPARE(presenter.previewed.size(), 1);
        QVERIFY(allTexts(presenter.previewed.first()).isEmpty());
        QCOMPARE(f->dialogs.texts(), QStringList());
    }

    // The report receives the conditions as variables, so that a printout can state what was asked
    // for.
    void reportVariablesOfThePhotoOrderQueries()
    {
        DocumentQuery q = make(QStringLiteral("photoOrderQuery"));
        q.setDates(Today.addDays(-3), Today);
        q.setChoice(QStringLiteral("ComboBox_sk"), QStringLiteral("欠款单据"));
        QVERIFY(q.run());
        const ReportData data = q.reportData();
        QCOMPARE(data.variable(QStringLiteral("kdrq1"))->toDate(), Today.addDays(-3));
        QCOMPARE(data.variable(QStringLiteral("kdrq2"))->toDate(), Today);
        // The approval box was not touched, so this is its default choice, passed on just like a
        // chosen one.
        QCOMPARE(data.variable(QStringLiteral("kdSH"))->toString(), QStringLiteral("已审核"));
        QCOMPARE(data.variable(QStringLiteral("kdSK"))->toString(), QStringLiteral("欠款单据"));
        DocumentQuery lines = make(QStringLiteral("photoOrderLines"));
        lines.setChoice(QStringLiteral("ComboBox_tx"), QStringLiteral("非套系"));
        // The variables come from the current choices; this query has not been run at all.
        QCOMPARE(lines.reportData().variable(QStringLiteral("kdTX"))->toString(),
                 QStringLiteral("非套系"));
    }

    void doubleClickOpensTheRowsDocument()
    {
        DocumentQuery q = make(QStringLiteral("purchaseReceiptQuery"));
        QStringList opened;
        q.setOpener([&opened](const QString& command, const QString& number) {
            opened << command + u' ' + number;
        });
        QVERIFY(q.run());
        // Rows count from 0, so row 1 of R1, R2, R3 is R2. The opener receives the command of the
        // document form, not that of the query.
        q.openRow(1);
        QCOMPARE(opened, QStringList{QStringLiteral("purchaseReceipt R2")});
    }

    void aFailingQueryKeepsTheRowsAndSaysWhy()
    {
        DocumentQuery q = make(QStringLiteral("photoOrderQuery"));
        q.setChoice(QStringLiteral("ComboBox_sh"), QStringLiteral("全部"));
        QVERIFY(q.run());
        QCOMPARE(listed(q), QStringList({"X2", "X3", "X4"}));
        // The photo order query needs the member table, so its next run must fail. The table comes
        // back with the new fixture of the next test.
        f->store().execute(QStringLiteral("DROP TABLE BM_KH"));
        QVERIFY(!q.run());
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QVERIFY(!f->dialogs.last().text.isEmpty());
        // The earlier result must still be complete and readable after the failure, including the
        // fetchAll() inside listed().
        QCOMPARE(listed(q), QStringList({"X2", "X3", "X4"}));
        QCOMPARE(q.footer().text(0), QStringLiteral("合计:(3条)"));
    }
};

// Registers the class for the test runs. The moc file is included below because a Q_OBJECT class
// defined in a source file needs its generated code in the same unit.
QINGHE_STORE_TEST(DocumentQueriesTest)
#include "tst_document_queries.moc"
