// The code a new product is offered, from its category and the last code shown.
#include "masterdata/product_code.h"
#include "support/test_registry.h"

#include <QTest>

// Runs ProposeProductCode() over a table of cases, one call for each data row. A row gives the
// category, the last code shown and the code expected back, and an empty expected text means that
// no code is proposed. The anyShown flag decides whether a last code is passed at all.
class ProductCodeTest : public QObject
{
    Q_OBJECT
private slots:
    void proposal_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("anyShown");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("expected");
        QTest::newRow("next in the category") << "01" << true << "010009"
                                              << "010010";
        QTest::newRow("empty category") << "03" << false << ""
                                        << "030001";
        QTest::newRow("not a number after the prefix") << "A" << true << "A-1"
                                                       << "";
        QTest::newRow("not a number at all") << "01" << true << "A-1"
                                             << "";
        // Behind the prefix 01 stands 99. Its successor 100 is cut back to two digits, so the
        // result is 01 followed by 00.
        QTest::newRow("the numbered part never grows") << "01" << true << "0199"
                                                       << "0100";
        QTest::newRow("one digit rolls over") << "01" << true << "019"
                                              << "010";
        QTest::newRow("carry inside the part") << "02" << true << "020199"
                                               << "020200";
        // 1005 does not begin with 02, so the whole code is counted up and the category is not put
        // in front.
        QTest::newRow("last code of another prefix") << "02" << true << "1005"
                                                     << "1006";
        QTest::newRow("other prefix keeps leading zeros") << "02" << true << "000999"
                                                          << "001000";
        // Without a matching prefix the width is only a minimum: 999 becomes 1000, while 000999
        // keeps its six digits.
        QTest::newRow("other prefix may grow") << "02" << true << "999"
                                               << "1000";
        QTest::newRow("the category code itself") << "01" << true << "01"
                                                  << "";
        QTest::newRow("letters after the prefix") << "01" << true << "01AB"
                                                  << "";
        // The prefix matches in either letter case, and the proposal takes the category's
        // spelling.
        QTest::newRow("prefix in another letter case") << "a" << true << "A0009"
                                                       << "a0010";
        QTest::newRow("longer than any integer") << "01" << true << "01999999999999999999999"
                                                 << "01000000000000000000000";
    }
    void proposal()
    {
        QFETCH(QString, category);
        QFETCH(bool, anyShown);
        QFETCH(QString, last);
        QFETCH(QString, expected);
        // Keeps "no code shown" apart from an empty code.
        const std::optional<QString> shown = anyShown ? std::optional<QString>(last) : std::nullopt;
        QCOMPARE(ProposeProductCode(category, shown), expected);
    }
};

QINGHE_TEST(ProductCodeTest)
#include "tst_product_code.moc"
