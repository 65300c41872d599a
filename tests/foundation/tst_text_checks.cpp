/*
 * Table-driven checks of three text helpers: IsNumberText and IsDigitsText judge whether a string
 * has a numeric form, printerColumns measures its printed width, and PadText fits it to a given
 * width. Qt Test pairs each slot with the `_data` slot of the same name and runs the slot once per
 * row, so a case is added as a row and the slot body stays as it is. The slots share no state and
 * can run in any order. The padding test also measures its result with printerColumns, so a change
 * to the width rule can fail both tests.
 */
#include "foundation/text_checks.h"
#include "support/test_registry.h"

#include <QTest>

class TextChecksTest : public QObject
{
    Q_OBJECT
private slots:
    // Both checks run on the same text, so a row shows where they part. IsDigitsText wants at
    // least one character and takes only ASCII digits and points, in any arrangement; IsNumberText
    // also looks at where they stand.
    void numberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("digits");
        QTest::newRow("integer") << QStringLiteral("12") << true << true;
        QTest::newRow("zeros without point") << QStringLiteral("100") << true << true;
        QTest::newRow("leading zero") << QStringLiteral("0.5") << true << true;
        QTest::newRow("one zero before point") << QStringLiteral("10.5") << true << true;
        QTest::newRow("point first") << QStringLiteral(".5") << true << true;
        QTest::newRow("zeros after point") << QStringLiteral("1.005") << true << true;
        // Two zeros right before a point are refused as a number, though "100" and "10.5" both
        // pass; the digits check still accepts the text.
        QTest::newRow("two zeros before point") << QStringLiteral("100.5") << false << true;
        QTest::newRow("two points") << QStringLiteral("1.2.3") << false << true;
        QTest::newRow("letter") << QStringLiteral("12a") << false << false;
        QTest::newRow("letter only") << QStringLiteral("1a") << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("minus") << QStringLiteral("-1") << false << false;
        QTest::newRow("space") << QStringLiteral("1 2") << false << false;
        QTest::newRow("comma") << QStringLiteral("1,5") << false << false;
        // QChar::isDigit() is true for this row's characters and the next one's, so a check built
        // on it would fail here.
        QTest::newRow("full-width digit") << QStringLiteral("１２") << false << false;
        QTest::newRow("arabic-indic digit") << QStringLiteral("١") << false << false;
    }
    void numberText()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(bool, digits);
        QCOMPARE(IsNumberText(text), number);
        QCOMPARE(IsDigitsText(text), digits);
    }

    void columns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << QStringLiteral("ab 1.") << 5;
        QTest::newRow("chinese") << QStringLiteral("张三") << 4;
        QTest::newRow("mixed") << QStringLiteral("张三A8") << 6;
        QTest::newRow("full-width punctuation") << QStringLiteral("（，）") << 6;
        QTest::newRow("latin beyond ascii") << QStringLiteral("é") << 2;
        // The emoji is two UTF-16 units but counts once as a wide character: 1 + 2 = 3, where
        // counting each unit would give 5.
        QTest::newRow("emoji is one character") << QStringLiteral("a😀") << 3;
    }
    void columns()
    {
        QFETCH(QString, text);
        QFETCH(int, columns);
        QCOMPARE(printerColumns(text), columns);
    }

    void pad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left pads") << QStringLiteral("ab") << 5 << "L" << QStringLiteral("ab   ");
        QTest::newRow("right pads") << QStringLiteral("ab") << 5 << "R" << QStringLiteral("   ab");
        QTest::newRow("other alignment is right")
            << QStringLiteral("ab") << 4 << "C" << QStringLiteral("  ab");
        QTest::newRow("exact width") << QStringLiteral("abc") << 3 << "L" << QStringLiteral("abc");
        QTest::newRow("left cuts end")
            << QStringLiteral("abcdef") << 3 << "L" << QStringLiteral("abc");
        QTest::newRow("right keeps end")
            << QStringLiteral("abcdef") << 3 << "R" << QStringLiteral("def");
        // A width of zero or less means no fitting: the text comes back whole, neither cut nor
        // padded.
        QTest::newRow("zero width")
            << QStringLiteral("abcdef") << 0 << "L" << QStringLiteral("abcdef");
        QTest::newRow("negative width")
            << QStringLiteral("张三") << -2 << "R" << QStringLiteral("张三");
        QTest::newRow("empty text") << QString() << 3 << "L" << QStringLiteral("   ");
        QTest::newRow("chinese left")
            << QStringLiteral("张三") << 5 << "L" << QStringLiteral("张三 ");
        QTest::newRow("chinese right")
            << QStringLiteral("张三") << 5 << "R" << QStringLiteral(" 张三");
        // Three wide characters take 6 columns. Only two fit in 5, so the third is dropped whole
        // and a space fills the column left over.
        QTest::newRow("left splits wide character")
            << QStringLiteral("张三丰") << 5 << "L" << QStringLiteral("张三 ");
        QTest::newRow("right splits wide character")
            << QStringLiteral("张三丰") << 5 << "R" << QStringLiteral(" 三丰");
        QTest::newRow("single column for a wide character")
            << QStringLiteral("张") << 1 << "L" << QStringLiteral(" ");
        QTest::newRow("mixed left") << QStringLiteral("a张b") << 3 << "L" << QStringLiteral("a张");
        // Kept from the end, "b" takes one column and the wide character before it would make
        // three, so a space goes in front.
        QTest::newRow("mixed right split")
            << QStringLiteral("a张b") << 2 << "R" << QStringLiteral(" b");
        QTest::newRow("emoji not torn apart")
            << QStringLiteral("x😀") << 2 << "L" << QStringLiteral("x ");
    }
    void pad()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, align);
        QFETCH(QString, expected);
        const QString padded = PadText(text, width, align);
        QCOMPARE(padded, expected);
        // Unfitted text keeps its own width, such as 6 columns for "abcdef" at width 0, so only
        // positive widths are measured.
        if (width > 0)
            QCOMPARE(printerColumns(padded), width);
    }
};

QINGHE_TEST(TextChecksTest)
#include "tst_text_checks.moc"
