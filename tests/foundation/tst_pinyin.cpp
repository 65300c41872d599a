/*
 * Turns Chinese text into the initial letters of its pinyin, first from a table over GB2312 codes
 * and then, for characters the table does not cover, from an optional fallback supplied by the
 * caller. The tests check whole texts, the edges of the table's ranges and exactly which
 * characters reach the fallback. PinyinInitials() works on a text and copies ASCII through, while
 * PinyinInitial() and pinyinInitialFromTable() answer for one character and may have no answer.
 */
#include "foundation/pinyin.h"
#include "support/test_registry.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

namespace {

// Codes are computed here with Qt's own encoder so that the test rows do not
// depend on anyone remembering GB2312 by heart.
int gb2312Code(QChar character)
{
    // The result is the first byte times 256 plus the second, or -1 for a character that has no
    // two-byte code, ASCII included. The bytes go through unsigned char because a plain char may
    // be negative: 啊 is B0 A1, so 176 * 256 + 161 = 45217.
    QStringEncoder encoder("GB2312");
    const QByteArray bytes = encoder.encode(QStringView(&character, 1));
    if (encoder.hasError() || bytes.size() != 2)
        return -1;
    return static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]);
}

// The way back from two bytes to a character. Bytes that do not decode to exactly one character
// give a null QChar, which the code checks in outsideTable_data() would then catch.
QChar gb2312Character(unsigned char b1, unsigned char b2)
{
    const char bytes[2] = {static_cast<char>(b1), static_cast<char>(b2)};
    QStringDecoder decoder("GB2312");
    const QString text = decoder.decode(QByteArrayView(bytes, 2));
    return text.size() == 1 && !decoder.hasError() ? text.front() : QChar();
}

// No letter becomes an empty text, so that it can be compared with the rows' QString column and
// shows up readably in a failure.
QString letterText(std::optional<QChar> letter)
{
    return letter ? QString(*letter) : QString();
}

} // namespace

class PinyinTest : public QObject
{
    Q_OBJECT
private slots:
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Common surnames, and enough others to reach every initial.
        QTest::newRow("surnames") << QStringLiteral("张王李赵刘陈杨黄周吴徐孙胡朱高林何郭马罗")
                                  << QStringLiteral("ZWLZLCYHZWXSHZGLHGML");
        // One character for each of 23 letters; I, U and V are missing because no pinyin syllable
        // begins with them.
        QTest::newRow("alphabet") << QStringLiteral(
                                         "安白曹邓鄂范葛韩金孔鲁孟牛欧潘钱任沈唐魏谢叶郑")
                                  << QStringLiteral("ABCDEFGHJKLMNOPQRSTWXYZ");
        QTest::newRow("mixed") << QStringLiteral("张三A8") << QStringLiteral("ZSA8");
        QTest::newRow("two characters") << QStringLiteral("李四") << QStringLiteral("LS");
        QTest::newRow("ascii keeps case") << QStringLiteral("abc12") << QStringLiteral("abc12");
        QTest::newRow("ascii in between")
            << QStringLiteral("Tom 王-2, ok.") << QStringLiteral("Tom W-2, ok.");
        // Only ASCII punctuation is copied. Full-width signs have GB2312 codes too, but no letter,
        // so without a fallback they vanish.
        QTest::newRow("full-width punctuation dropped")
            << QStringLiteral("王（五），") << QStringLiteral("WW");
        QTest::newRow("emoji dropped") << QStringLiteral("李😀四") << QStringLiteral("LS");
        QTest::newRow("empty") << QString() << QString();
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PinyinInitials(text), expected);
    }

    void tableBoundaries_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("letter");
        // Each row states the code as well as the letter, which proves that the character really
        // sits on the edge it stands for. 澳 at 45252 and 芭 at 45253 are neighbours with different
        // letters.
        QTest::newRow("first of A") << QChar(u'啊') << 45217 << QStringLiteral("A");
        QTest::newRow("last of A") << QChar(u'澳') << 45252 << QStringLiteral("A");
        QTest::newRow("first of B") << QChar(u'芭') << 45253 << QStringLiteral("B");
        QTest::newRow("last X before gap") << QChar(u'玄') << 53502 << QStringLiteral("X");
        // Codes 53665 to 53688 lie between X and Y and get no letter from the table, although they
        // are ordinary characters. They are left to the fallback.
        QTest::newRow("gap start") << QChar(u'选') << 53665 << QString();
        QTest::newRow("gap end") << QChar(u'迅') << 53688 << QString();
        QTest::newRow("first of Y") << QChar(u'压') << 53689 << QStringLiteral("Y");
        QTest::newRow("last of Z") << QChar(u'座') << 55289 << QStringLiteral("Z");
        QTest::newRow("symbol below level one") << QChar(u'，') << 41900 << QString();
        QTest::newRow("full-width letter") << QChar(u'Ａ') << 41921 << QString();
    }
    void tableBoundaries()
    {
        QFETCH(QChar, character);
        QFETCH(int, code);
        QFETCH(QString, letter);
        QCOMPARE(gb2312Code(character), code);
        QCOMPARE(letterText(pinyinInitialFromTable(character)), letter);
    }

    void outsideTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("fallbackLetter");
        QTest::addColumn<QString>("expected");

        // These characters are given by their bytes, D1 A9 inside the gap and D8 A1 beyond the
        // last Z at 55289. The comparison makes sure that they decoded as intended before any row
        // relies on them.
        const QChar gap = gb2312Character(0xD1, 0xA9);
        QCOMPARE(gb2312Code(gap), 53673);
        const QChar levelTwo = gb2312Character(0xD8, 0xA1);
        QCOMPARE(gb2312Code(levelTwo), 55457);

        QTest::newRow("gap") << QString(gap) << QChar(u'X') << QStringLiteral("X");
        QTest::newRow("level two") << QString(levelTwo) << QChar(u'C') << QStringLiteral("C");
        QTest::newRow("gbk only") << QStringLiteral("镕") << QChar(u'R') << QStringLiteral("R");
        QTest::newRow("traditional") << QStringLiteral("齊") << QChar(u'Q') << QStringLiteral("Q");
        // A letter from the fallback is turned into upper case, unlike ASCII from the text itself.
        QTest::newRow("lower case from fallback")
            << QStringLiteral("镕") << QChar(u'r') << QStringLiteral("R");
        // The fallback would answer Z for anything, so an empty result shows that it was not
        // asked.
        QTest::newRow("emoji never reaches fallback")
            << QStringLiteral("😀") << QChar(u'Z') << QString();
    }
    void outsideTable()
    {
        QFETCH(QString, text);
        QFETCH(QChar, fallbackLetter);
        QFETCH(QString, expected);

        // First without a fallback: the table must have no answer, otherwise the second half would
        // not test the fallback at all.
        for (const QChar character : text)
            QCOMPARE(letterText(pinyinInitialFromTable(character)), QString());
        QCOMPARE(PinyinInitials(text), QString());

        const PinyinFallback fallback = [&](QChar) { return std::optional<QChar>(fallbackLetter); };
        QCOMPARE(PinyinInitials(text, fallback), expected);
        // An emoji takes two QChars and cannot be passed as a single character, so it is left out
        // here.
        if (text.size() == 1)
            QCOMPARE(letterText(PinyinInitial(text.front(), fallback)), expected);
    }

    // Confirms what the "gbk only" and "traditional" rows above rely on: the characters exist in
    // GBK as two bytes but have no GB2312 code.
    void gbkOnlyCharactersAreOutsideGb2312_data()
    {
        QTest::addColumn<QChar>("character");
        QTest::newRow("镕") << QChar(u'镕');
        QTest::newRow("齊") << QChar(u'齊');
    }
    void gbkOnlyCharactersAreOutsideGb2312()
    {
        QFETCH(QChar, character);
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(QStringView(&character, 1));
        QVERIFY(!gbk.hasError());
        QCOMPARE(bytes.size(), 2);
        QCOMPARE(gb2312Code(character), -1);
    }

    void fallbackOnlyAsksForUncoveredCharacters()
    {
        const QChar gap = gb2312Character(0xD1, 0xA9);
        // Collects each character the fallback is asked about, in order.
        QString asked;
        const PinyinFallback fallback = [&](QChar character) -> std::optional<QChar> {
            asked.append(character);
            if (character == gap)
                return QChar(u'X');
            return std::nullopt;
        };
        // The text mixes table characters, ASCII, a full-width comma, a gap character and an
        // emoji. Only the comma and the gap character may be asked about; the comma gets no answer
        // and is dropped, the other becomes X.
        const QString text = QStringLiteral("张三A8，") + gap + QStringLiteral("😀 b");
        QCOMPARE(PinyinInitials(text, fallback), QStringLiteral("ZSA8X b"));
        QCOMPARE(asked, QStringLiteral("，") + gap);
    }

    void asciiIsNoChineseCharacter()
    {
        const PinyinFallback fallback = [](QChar) { return std::optional<QChar>(QChar(u'Z')); };
        // For a single character ASCII has no initial, even with a fallback that always answers.
        // Copying it through is the work of PinyinInitials() alone.
        QCOMPARE(letterText(PinyinInitial(QChar(u'a'), fallback)), QString());
        QCOMPARE(letterText(pinyinInitialFromTable(QChar(u'7'))), QString());
    }
};

QINGHE_TEST(PinyinTest)
#include "tst_pinyin.moc"
