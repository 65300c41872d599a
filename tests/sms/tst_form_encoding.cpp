/*
 * Pins down the bytes that make up a gateway request. Single values are percent-encoded byte by
 * byte, and whole bodies are joined from name and value pairs. Text is turned into bytes in two
 * ways, as lowered UTF-8 and as code page bytes, so each text row carries both results. The data
 * functions feed the test functions of the same name.
 */
#include "sms/form_encoding.h"
#include "support/test_registry.h"

#include <QTest>

class FormEncodingTest : public QObject
{
    Q_OBJECT
private slots:
    void percentEncode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("letters and digits stay") << QByteArray("azAZ09") << QByteArray("azAZ09");
        QTest::newRow("unreserved marks stay") << QByteArray("*-._") << QByteArray("*-._");
        QTest::newRow("space") << QByteArray("a b") << QByteArray("a+b");
        QTest::newRow("form delimiters") << QByteArray("&=+%") << QByteArray("%26%3D%2B%25");
        QTest::newRow("other ascii")
            << QByteArray("~!@#,/?:;'\"") << QByteArray("%7E%21%40%23%2C%2F%3F%3A%3B%27%22");
        QTest::newRow("control bytes") << QByteArray("\r\n\t", 3) << QByteArray("%0D%0A%09");
        // The length is given because a plain literal would end at the zero byte and leave this
        // row empty.
        QTest::newRow("zero byte") << QByteArray("\0", 1) << QByteArray("%00");
        QTest::newRow("high bytes") << QByteArray("\x80\xFF") << QByteArray("%80%FF");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void percentEncode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoded);
        QCOMPARE(percentEncodeFormBytes(bytes), encoded);
    }

    void body()
    {
        // Pairs keep the order given, names are encoded like values, and an empty value keeps its
        // equals sign.
        QCOMPARE(encodeFormBody({{"B", "2"}, {"A", "x y"}, {"Empty", ""}, {"C&", "="}}),
                 QByteArray("B=2&A=x+y&Empty=&C%26=%3D"));
        QCOMPARE(encodeFormBody({}), QByteArray());
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("codePage");
        QTest::addColumn<QByteArray>("utf8Lowered");
        QTest::newRow("ascii") << QStringLiteral("Hello World 09") << QByteArray("Hello World 09")
                               << QByteArray("hello world 09");
        QTest::newRow("chinese") << QStringLiteral("张三") << QByteArray("\xD5\xC5\xC8\xFD")
                                 << QByteArray("\xE5\xBC\xA0\xE4\xB8\x89");
        // Only the last letter changes: é and the full-width Ａ keep their bytes, though Unicode
        // lowering would change the latter. The code page bytes keep the capital Z.
        QTest::newRow("only A to Z are lowered")
            << QStringLiteral("éＡZ") << QByteArray("\xA8\xA6\xA3\xC1Z")
            << QByteArray("\xC3\xA9\xEF\xBC\xA1z");
        QTest::newRow("signature brackets")
            << QStringLiteral("【青禾】") << QByteArray("\xA1\xBE\xC7\xE0\xBA\xCC\xA1\xBF")
            << QByteArray("\xE3\x80\x90\xE9\x9D\x92\xE7\xA6\xBE\xE3\x80\x91");
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, codePage);
        QFETCH(QByteArray, utf8Lowered);
        QCOMPARE(lowerCaseUtf8(text), utf8Lowered);
        QCOMPARE(codePageBytes(text), codePage);
    }
};

QINGHE_TEST(FormEncodingTest)
#include "tst_form_encoding.moc"
