// What template texts print: fields, variables and specials with their
// display formats, aggregates, conditions, and what the language refuses.
#include "foundation/decimal.h"
#include "report_test_support.h"
#include "reports/engine/report_expression.h"
#include "reports/engine/report_layout.h"
#include "support/decimal_text.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

using testsupport::dec;

// Shared fixture for the tests below, and their expected texts are computed from it. XSD_ZB has
// one row. XSD_MX has three, and its values are deliberately mixed: amounts arrive as decimals and
// once as the text "35", and one SL cell is an empty QVariant. Changing a value here changes the
// results of several rows in expansion_data().
ReportData studioData()
{
    ReportData data;
    // A fixed moment, so that [DATE] and [TIME] can be compared with constant text instead of the
    // clock.
    data.printedAt = QDateTime(QDate(2024, 11, 18), QTime(15, 30, 5));
    data.addDataset(dataset(QStringLiteral("XSD_ZB"),
                            {QStringLiteral("ID"), QStringLiteral("KHMC"), QStringLiteral("ZJE"),
                             QStringLiteral("RQ"), QStringLiteral("SH"), QStringLiteral("YYSK"),
                             QStringLiteral("QXRQ")},
                            {{QStringLiteral("2024111800100001"), QStringLiteral("张晓雨"),
                              QVariant::fromValue(dec("1234.5")), QDate(2024, 11, 18),
                              QStringLiteral("T"), 200.1, QStringLiteral("2024-12-01")}}));
    data.addDataset(dataset(QStringLiteral("XSD_MX"),
                            {QStringLiteral("SPMC"), QStringLiteral("JE"), QStringLiteral("SL")},
                            {{QStringLiteral("相册"), QVariant::fromValue(dec("0.1")), 2},
                             {QStringLiteral("相框"), QVariant::fromValue(dec("0.2")), QVariant()},
                             {QStringLiteral("精修"), QStringLiteral("35"), 1}}));
    // kdrq2 and kdTX are left unset on purpose: expansion_data() uses them as the missing
    // variables.
    data.setVariable(QStringLiteral("kdrq1"), QDate(2024, 11, 1));
    data.setVariable(QStringLiteral("kdSH"), QStringLiteral("已审核"));
    data.setVariable(QStringLiteral("RKJE"), QVariant::fromValue(dec("500")));
    return data;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a namesake ending in _data once per
// row of that table. Accepted texts go through prepareReport(), so layout, item format and page
// numbers take part in the result. Refused texts are also given straight to TextTemplate::parse(),
// because the layout does not pass the parse error on.
class ReportExpressionTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a template text, the display format set on the item, and the text expected on
    // the page. The item format matters only where the bracket has no format of its own after the
    // bar.
    void expansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("itemFormat");
        QTest::addColumn<QString>("expected");

        QTest::newRow("field") << "客户：[XSD_ZB.KHMC]"
                               << ""
                               << "客户：张晓雨";
        QTest::newRow("names ignore case") << "[xsd_zb.khmc]"
                                           << ""
                                           << "张晓雨";
        QTest::newRow("money format") << "[XSD_ZB.ZJE|0.00]"
                                      << ""
                                      << "1234.50";
        QTest::newRow("grouped money") << "[XSD_ZB.ZJE|#,##0.00]"
                                       << ""
                                       << "1,234.50";
        QTest::newRow("item format") << "总金额：[XSD_ZB.ZJE]"
                                     << "#0.00"
                                     << "总金额：1234.50";
        // The bracket's format beats the item's: "0.00" would have printed 1234.50. The row also
        // fixes the rounding, since 1234.5 goes up to 1235 where rounding half to even would give
        // 1234.
        QTest::newRow("own format wins") << "[XSD_ZB.ZJE|0]"
                                         << "0.00"
                                         << "1235";
        // YYSK is held as the double 200.1, unlike ZJE, which is a decimal. Both kinds must accept
        // the same number formats.
        QTest::newRow("double from the store") << "[XSD_ZB.YYSK|0.00]"
                                               << ""
                                               << "200.10";
        QTest::newRow("plain number") << "[XSD_ZB.ZJE]"
                                      << ""
                                      << "1234.5";
        QTest::newRow("date") << "[XSD_ZB.RQ]"
                              << ""
                              << "2024-11-18";
        QTest::newRow("date format") << "[XSD_ZB.RQ|yyyy年M月d日]"
                                     << ""
                                     << "2024年11月18日";
        // QXRQ is stored as the text 2024-12-01, yet a date format applies to it as it would to a
        // real date. The day printed as 01 shows that dd keeps the leading zero.
        QTest::newRow("date text from the store") << "[XSD_ZB.QXRQ|yyyy年MM月dd日]"
                                                  << ""
                                                  << "2024年12月01日";
        QTest::newRow("variable") << "[kdrq1|yyyy-MM-dd] [kdSH]"
                                  << ""
                                  << "2024-11-01 已审核";
        QTest::newRow("variable ignores case") << "[KDSH]"
                                               << ""
                                               << "已审核";
        QTest::newRow("money variable") << "[RKJE|0.00]"
                                        << ""
                                        << "500.00";
        // An unknown name is not an error: the label around it still prints, and only the value is
        // left out.
        QTest::newRow("unknown field") << "电话：[XSD_ZB.DH]"
                                       << ""
                                       << "电话：";
        QTest::newRow("unknown dataset") << "[BM_GSXX.GSMC]"
                                         << ""
                                         << "";
        QTest::newRow("unknown variable") << "[kdTX]"
                                          << ""
                                          << "";
        // A doubled opening bracket stands for one literal bracket and starts no expression. The
        // closing bracket after it is then ordinary text and needs no doubling.
        QTest::newRow("literal bracket") << "[[备注] [XSD_ZB.KHMC]"
                                         << ""
                                         << "[备注] 张晓雨";
        // XSD_MX has three rows, and a plain field reference takes the first of them.
        QTest::newRow("first row of another dataset") << "[XSD_MX.SPMC]"
                                                      << ""
                                                      << "相册";
        // 0.1 + 0.2 + 35 = 35.3, printed as 35.30. The last amount is stored as text, so the sum
        // has to convert it rather than skip it.
        QTest::newRow("exact sum") << "[SUM(XSD_MX.JE)|0.00]"
                                   << ""
                                   << "35.30";
        // The SL values are 2, empty and 1. The empty one adds nothing and does not spoil the
        // total of 3.
        QTest::newRow("sum skips empty") << "[SUM(XSD_MX.SL)]"
                                         << ""
                                         << "3";
        // A sum over a column the dataset does not have prints nothing, not 0.00, even though a
        // number format is given. This differs from an existing column without rows, which sums to
        // 0.00 in the layout tests.
        QTest::newRow("sum of a column the rows lack") << "合计：[SUM(XSD_MX.CBJJ)|0.00]"
                                                       << "#0.00"
                                                       << "合计：";
        QTest::newRow("count of a column the rows lack") << "[COUNT(XSD_MX.CBJJ)]"
                                                         << ""
                                                         << "";
        QTest::newRow("count rows") << "共[COUNT(XSD_MX)]行"
                                    << ""
                                    << "共3行";
        // With a column, COUNT takes only the cells that hold a value, hence 2 of 3 rows. With
        // just the dataset name, as in the row above, it counts the rows themselves.
        QTest::newRow("count values") << "[COUNT(XSD_MX.SL)]"
                                      << ""
                                      << "2";
        QTest::newRow("max") << "[MAX(XSD_MX.JE)|0.00]"
                             << ""
                             << "35.00";
        // A decimal minus a double: 1234.5 - 200.1 = 1034.4, printed as 1034.40. The format after
        // the bar applies to the result of the whole expression, not to its last operand.
        QTest::newRow("arithmetic") << "[XSD_ZB.ZJE - XSD_ZB.YYSK|0.00]"
                                    << ""
                                    << "1034.40";
        // Multiplication binds tighter, so this is 2 + 12. Plain left-to-right evaluation would
        // give 20.
        QTest::newRow("precedence") << "[2 + 3 * 4]"
                                    << ""
                                    << "14";
        // Dividing by zero is a matter of data, not of syntax: the text parses and the report is
        // still prepared.
        QTest::newRow("division by zero prints empty") << "[XSD_ZB.ZJE / 0]"
                                                       << ""
                                                       << "";
        QTest::newRow("flag words") << "[IF(XSD_ZB.SH = 'T', '已审核', '未审核')]"
                                    << ""
                                    << "已审核";
        QTest::newRow("condition on a missing value") << "[IF(kdrq2 = '', '无', '有')]"
                                                      << ""
                                                      << "无";
        QTest::newRow("joined texts") << "[XSD_ZB.KHMC & '（' & kdSH & '）']"
                                      << ""
                                      << "张晓雨（已审核）";
        QTest::newRow("format function") << "[FORMAT(XSD_ZB.ZJE, '0.0')]"
                                         << ""
                                         << "1234.5";
        QTest::newRow("print date") << "[DATE] [TIME]"
                                    << ""
                                    << "2024-11-18 15:30:05";
        // The total is known only once the pages are laid out, so these specials have to be tested
        // through prepareReport().
        QTest::newRow("page") << "第[PAGE#]页 共[TOTALPAGES#]页"
                              << ""
                              << "第1页 共1页";
    }
    // value(0) tolerates a page without texts, where at(0) would trip an index assertion.
    void expansion()
    {
        QFETCH(QString, text);
        QFETCH(QString, itemFormat);
        QFETCH(QString, expected);
        const PreparedReport report =
            prepareReport(oneTextTemplate(text, itemFormat), studioData());
        QCOMPARE(firstPageTexts(report).value(0), expected);
    }

    // These rows feed refused(), further down; Qt Test pairs the two by name, not by position.
    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unclosed bracket") << "合计：[SUM(XSD_MX.JE)";
        QTest::newRow("unknown function") << "[SYSTEM('rm')]";
        QTest::newRow("dangling operator") << "[XSD_ZB.ZJE +]";
        // The quote opened before T is closed nowhere, so the closing bracket is swallowed by the
        // string as well.
        QTest::newRow("unclosed quote") << "[IF(XSD_ZB.SH = 'T, 1, 2)]";
        // SUM needs a column to add up, whereas COUNT also accepts a bare dataset.
        QTest::newRow("sum of a dataset") << "[SUM(XSD_MX)]";
        QTest::newRow("empty") << "[]";
        QTest::newRow("if with two arguments") << "[IF(1, 2)]";
        // Parsing, evaluating and freeing recurse along the tree: deep or
        // long ones are refused before they can exhaust the stack.
        QTest::newRow("deep brackets")
            << QString(u'[' + QString(100, u'(') + u'1' + QString(100, u')') + u']');
        // Each sign wraps the next one in the tree, so the nesting is 100 deep without a single
        // round bracket. Limiting brackets alone would not catch it.
        QTest::newRow("many signs") << QString(u'[' + QString(100, u'-') + QStringLiteral("1]"));
        // 201 operands in a row. The chain looks flat, but it too has to count towards the limit.
        QTest::newRow("long chain")
            << QString(QStringLiteral("[1") + QStringLiteral("+1").repeated(200) + u']');
        QTest::newRow("chain past the length limit")
            << QString(QStringLiteral("[1") + QStringLiteral("&1").repeated(30900) + u']');
        QTest::newRow("brackets past the length limit")
            << QString(u'[' + QString(7300, u'(') + u'1' + QString(7300, u')') + u']');
    }

    // The counterpart to the deep rows of refused_data(): 60 brackets or 60 operands must work,
    // while 100 brackets or 201 operands must not. A change to the limits has to stay between
    // these values. The second row adds 1 and 59 more ones, hence 60.
    void deepWithinTheLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("60 brackets")
            << QString(u'[' + QString(60, u'(') + u'2' + QString(60, u')') + u']') << "2";
        QTest::newRow("60 operands")
            << QString(QStringLiteral("[1") + QStringLiteral("+1").repeated(59) + u']') << "60";
    }
    // A refused text would be printed as written, so comparing with the computed result also
    // proves that the text was accepted.
    void deepWithinTheLimits()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        const PreparedReport report = prepareReport(oneTextTemplate(text), studioData());
        QCOMPARE(firstPageTexts(report).value(0), result);
    }
    void refused()
    {
        QFETCH(QString, text);
        // Only ExpressionError, or a type derived from it, passes; another exception fails the
        // row.
        QVERIFY_THROWS_EXCEPTION(ExpressionError, TextTemplate::parse(text));
        // A template built in code with such a text prints it as written.
        const PreparedReport report = prepareReport(oneTextTemplate(text), studioData());
        QCOMPARE(firstPageTexts(report).value(0), text);
    }

    // Collecting references needs only the parsed text: BM_GSXX is not in studioData() either.
    // Both branches of IF are listed, whichever would be chosen later, and so is the column inside
    // SUM.
    void references()
    {
        const TextTemplate t = TextTemplate::parse(QStringLiteral(
            "[XSD_ZB.KHMC] [SUM(XSD_MX.JE)] [IF(kdSH = 'x', BM_GSXX.DH, kdrq1)] [PAGE#]"));
        // The order is that of appearance in the text. The extra parentheses keep the preprocessor
        // from splitting the braced list at its commas into several macro arguments.
        QCOMPARE(t.fields(), (QList<FieldRef>{{QStringLiteral("XSD_ZB"), QStringLiteral("KHMC")},
                                              {QStringLiteral("XSD_MX"), QStringLiteral("JE")},
                                              {QStringLiteral("BM_GSXX"), QStringLiteral("DH")}}));
        QCOMPARE(t.variables(), (QStringList{QStringLiteral("kdSH"), QStringLiteral("kdrq1")}));
        QVERIFY(t.uses(SpecialValue::Page));
        QVERIFY(!t.uses(SpecialValue::TotalPages));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc include below is required and has to come
// after the class definition.
QINGHE_TEST(ReportExpressionTest)
#include "tst_report_expression.moc"
