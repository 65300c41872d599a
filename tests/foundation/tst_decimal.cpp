/*
 * Checks the Decimal type, a fixed-point number kept as a signed 64-bit count of ten-thousandths,
 * over parsing, conversion, rounding, arithmetic, comparison and formatting. Most tests come in
 * pairs: a _data function fills a table of texts, and the function of the same base name turns
 * them into values with dec() and compares the results. The other tests therefore lean on
 * Decimal::parse, which has its own table with raw unit counts. Two rules run through the tables:
 * results are exact up to one rounding, and values outside the range are reported rather than
 * wrapped.
 */
#include "foundation/decimal.h"
#include "support/test_registry.h"

#include <QDate>
#include <QTest>

#include <limits>

// Lets QCOMPARE print both sides on failure.
static char* toString(const Decimal& value)
{
    // QTest::toString returns a newly allocated buffer that QCOMPARE frees after printing, so the
    // text outlives the temporary QString.
    return QTest::toString(value.toString());
}

namespace {

// Turns a table text into a value. A malformed literal throws invalid_argument, so a typing error
// in a table stops the test and cannot pass for the overflow_error that the range tests wait for.
Decimal dec(const QString& text)
{
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value)
        throw std::invalid_argument("bad test literal: " + text.toStdString());
    return *value;
}

// The largest unit count, 9223372036854775807. Divided by 10,000 it gives the text below, so the
// two constants must stay in step.
constexpr qint64 maxUnits = std::numeric_limits<qint64>::max();
const QString maxText = QStringLiteral("922337203685477.5807");

} // namespace

// Holds no state of its own, so the tests do not depend on the order in which they run.
class DecimalTest : public QObject
{
    Q_OBJECT
private slots:
    // The units column is the value times 10,000, so 12.34 becomes 123400. Further decimal places
    // are rounded half away from zero.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");

        QTest::newRow("zero") << "0" << true << qint64(0);
        QTest::newRow("money") << "12.34" << true << qint64(123400);
        QTest::newRow("negative") << "-0.5" << true << qint64(-5000);
        QTest::newRow("plus sign") << "+3" << true << qint64(30000);
        // White space around the number is ignored, tabs included, while a space inside it makes
        // the text invalid further down.
        QTest::newRow("spaces") << "  7.25\t" << true << qint64(72500);
        QTest::newRow("no integer digits") << ".5" << true << qint64(5000);
        QTest::newRow("trailing point") << "5." << true << qint64(50000);
        QTest::newRow("padded") << "000012.5000" << true << qint64(125000);
        // There is no negative zero: the sign is lost once the units are 0.
        QTest::newRow("minus zero") << "-0.0000" << true << qint64(0);
        QTest::newRow("fifth place up") << "1.23456" << true << qint64(12346);
        // Exactly half a unit goes up, 12345.5 to 12346, and the negative row below mirrors it to
        // -12346.
        QTest::newRow("fifth place half") << "1.23455" << true << qint64(12346);
        QTest::newRow("negative half away") << "-1.23455" << true << qint64(-12346);
        // The fifth place is 4, so the nines behind it must not push the value up. Rounding digit
        // by digit from the right would wrongly reach 1.2346.
        QTest::newRow("just below half") << "1.23454999" << true << qint64(12345);
        // Rounding carries through all places into the integer part and gives 10.0000.
        QTest::newRow("carry") << "9.99995" << true << qint64(100000);
        QTest::newRow("half a unit") << "0.00005" << true << qint64(1);
        QTest::newRow("minus half a unit") << "-0.00005" << true << qint64(-1);
        QTest::newRow("under half a unit") << "-0.000049999" << true << qint64(0);
        // Thirty decimal places must not overflow while the digits are read; here they all fall
        // below half a unit.
        QTest::newRow("many leading zeros")
            << "0.000000000000000000000000000001" << true << qint64(0);
        // 10^14 is 10^18 units, which still fits below the limit of about 9.22 * 10^18.
        QTest::newRow("10^14") << "100000000000000" << true << qint64(1'000'000'000'000'000'000);
        QTest::newRow("-10^14 + unit")
            << "-99999999999999.9999" << true << qint64(-999'999'999'999'999'999);
        QTest::newRow("largest") << maxText << true << maxUnits;
        QTest::newRow("smallest") << "-" + maxText << true << -maxUnits;
        // A fifth place of 4 is rounded down, so the text is longer than the largest value but
        // still gives it.
        QTest::newRow("largest after rounding") << maxText + "4" << true << maxUnits;

        // From here on the texts are refused. At least one digit is required, so a lone sign or
        // point is not read as zero.
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("point only") << "." << false << qint64(0);
        QTest::newRow("sign and point") << "-." << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("comma") << "1,5" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("trailing junk") << "12a" << false << qint64(0);
        // Exponents are refused here, although fromVariant accepts them in text.
        QTest::newRow("exponent") << "1e2" << false << qint64(0);
        QTest::newRow("space after sign") << "- 5" << false << qint64(0);
        QTest::newRow("inner space") << "1 000" << false << qint64(0);
        QTest::newRow("double sign") << "--5" << false << qint64(0);
        QTest::newRow("hex") << "0x10" << false << qint64(0);
        // Only the ASCII digits count. A general Unicode digit test would accept these characters
        // too.
        QTest::newRow("arabic-indic digits")
            << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
        QTest::newRow("one unit too large") << "922337203685477.5808" << false << qint64(0);
        // The text starts inside the range, but its fifth place rounds it up by one unit and out
        // of it. The limit must therefore be checked after rounding.
        QTest::newRow("too large after rounding") << maxText + "5" << false << qint64(0);
        // Twenty nines do not fit 64 bits even before scaling by 10,000, so reading the digits has
        // to notice the overflow itself.
        QTest::newRow("twenty digits") << "99999999999999999999" << false << qint64(0);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);

        const std::optional<Decimal> value = Decimal::parse(text);
        QCOMPARE(value.has_value(), valid);
        // A refused text leaves the optional empty, so the units can be read for valid rows only.
        if (valid)
            QCOMPARE(value->units(), units);
    }

    // The text form is the shortest one: trailing zeros go, the point goes with them for whole
    // numbers, and zero carries no sign.
    void toStringAndVariant_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("whole") << "3.0000"
                               << "3";
        QTest::newRow("money") << "12.3400"
                               << "12.34";
        QTest::newRow("half") << "-0.50"
                              << "-0.5";
        QTest::newRow("quarter") << "-0.25"
                                 << "-0.25";
        QTest::newRow("zero") << "-0.0000"
                              << "0";
        QTest::newRow("one unit") << "-0.0001"
                                  << "-0.0001";
        // Nineteen significant digits are more than a double can hold, so a detour through
        // floating point would lose the last place.
        QTest::newRow("large") << "100000000000000.0001"
                               << "100000000000000.0001";
        QTest::newRow("smallest") << "-" + maxText << "-" + maxText;
    }

    void toStringAndVariant()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);

        const Decimal decimal = dec(value);
        QCOMPARE(decimal.toString(), text);
        const QVariant variant = decimal.toVariant();
        // The variant carries text rather than a double, which keeps all digits, and fromVariant
        // must read back the same value.
        QCOMPARE(variant.metaType(), QMetaType::fromType<QString>());
        QCOMPARE(variant.toString(), text);
        QCOMPARE(Decimal::fromVariant(variant), decimal);
    }

    // Lists what can arrive in a variant, such as column values, and the number it must become.
    // Missing values count as 0.
    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("invalid") << QVariant() << "0";
        // A typed null still has the metatype double, so it has to be recognised by its null state
        // and not by its type.
        QTest::newRow("SQL NULL double") << QVariant(QMetaType::fromType<double>()) << "0";
        QTest::newRow("SQL NULL text") << QVariant(QMetaType::fromType<QString>()) << "0";
        // Blank text counts as 0 here, while parse refuses the same text.
        QTest::newRow("blank text") << QVariant(QStringLiteral(" ")) << "0";
        QTest::newRow("int") << QVariant(42) << "42";
        QTest::newRow("long long") << QVariant(qlonglong(-7)) << "-7";
        QTest::newRow("unsigned") << QVariant(5u) << "5";
        QTest::newRow("large int") << QVariant(qlonglong(922'337'203'685'477)) << "922337203685477";
        // The sum is 0.30000000000000004 in binary floating point; rounding to four places removes
        // the error.
        QTest::newRow("0.1 + 0.2") << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("2.675") << QVariant(2.675) << "2.675";
        // A double is rounded by the decimal digits it is written with. The fifth place 5 gives
        // 2.0001 even where the binary value is not exactly a half.
        QTest::newRow("double rounds as written") << QVariant(2.00005) << "2.0001";
        QTest::newRow("negative double") << QVariant(-1234.5678) << "-1234.5678";
        // So small a double is commonly written with an exponent, and half a unit still has to
        // round up to 0.0001.
        QTest::newRow("tiny double") << QVariant(0.00005) << "0.0001";
        QTest::newRow("large double") << QVariant(1e14) << "100000000000000";
        QTest::newRow("double millions") << QVariant(12345678.9) << "12345678.9";
        QTest::newRow("float") << QVariant(0.25f) << "0.25";
        QTest::newRow("PostgreSQL numeric") << QVariant(QStringLiteral("12.3400")) << "12.34";
        QTest::newRow("long fraction") << QVariant(QStringLiteral("12.340000")) << "12.34";
        QTest::newRow("rounded text") << QVariant(QStringLiteral("0.33335")) << "0.3334";
        // Text from a variant may have an exponent: 1e2 is 100, and 1.5E-3 is 0.0015.
        QTest::newRow("exponent") << QVariant(QStringLiteral("1e2")) << "100";
        QTest::newRow("negative exponent") << QVariant(QStringLiteral("1.5E-3")) << "0.0015";
        // -5e-5 is exactly half a unit below zero and goes away from zero to -0.0001.
        QTest::newRow("exponent rounds") << QVariant(QStringLiteral("-5e-5")) << "-0.0001";
        QTest::newRow("signed exponent") << QVariant(QStringLiteral("2.5e+3")) << "2500";
        // The exponent does not fit a 32-bit integer. With a zero in front the result is 0 all the
        // same, not an overflow.
        QTest::newRow("zero huge exponent") << QVariant(QStringLiteral("0e999999999999")) << "0";
        // A huge negative exponent makes the value vanish to 0, and this must not take a loop over
        // that many places.
        QTest::newRow("vanishing exponent") << QVariant(QStringLiteral("9e-999999999999")) << "0";
        QTest::newRow("bytes") << QVariant(QByteArray("-3.5")) << "-3.5";
        QTest::newRow("decimal") << QVariant::fromValue(dec("7.25")) << "7.25";
    }

    void fromVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);

        QCOMPARE(Decimal::fromVariant(value), dec(expected));
    }

    // Separates two kinds of failure: a number outside the range throws overflow_error, while
    // something that is no number throws invalid_argument.
    void fromVariantRejects_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("outOfRange");

        QTest::newRow("exponent too large") << QVariant(QStringLiteral("1.5e+20")) << true;
        QTest::newRow("double too large") << QVariant(1e20) << true;
        QTest::newRow("text too large") << QVariant(QStringLiteral("922337203685477.5808")) << true;
        // 10^15 would need 10^19 units, more than 64 signed bits hold, although the integer itself
        // fits qlonglong.
        QTest::newRow("int too large") << QVariant(qlonglong(1'000'000'000'000'000)) << true;
        // The largest unsigned value must not turn into a negative number on its way through a
        // signed type.
        QTest::newRow("unsigned too large")
            << QVariant(std::numeric_limits<qulonglong>::max()) << true;
        QTest::newRow("junk") << QVariant(QStringLiteral("abc")) << false;
        QTest::newRow("NaN text") << QVariant(QStringLiteral("NaN")) << false;
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false;
        // Infinity is treated as no number at all and not as one that is too large.
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << false;
        QTest::newRow("bare exponent") << QVariant(QStringLiteral("1e")) << false;
        QTest::newRow("signed bare exponent") << QVariant(QStringLiteral("1e+")) << false;
        // Dates and booleans are refused although QVariant could turn them into text, so a
        // mixed-up column is noticed.
        QTest::newRow("date") << QVariant(QDate(2024, 11, 18)) << false;
        QTest::newRow("bool") << QVariant(true) << false;
    }

    void fromVariantRejects()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, outOfRange);

        if (outOfRange)
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::fromVariant(value));
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Decimal::fromVariant(value));
    }

    // The cents column adds half a cent and then cuts toward zero. For -1.234 that is -1.229, cut
    // to -1.22. The line column takes one more cent off when the cents result is negative, which
    // gives -1.23.
    void centRounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("line");

        QTest::newRow("down") << "1.234"
                              << "1.23"
                              << "1.23";
        // For positive values both columns round half up: 1.235 + 0.005 is 1.24.
        QTest::newRow("half up") << "1.235"
                                 << "1.24"
                                 << "1.24";
        QTest::newRow("below half") << "1.2349"
                                    << "1.23"
                                    << "1.23";
        QTest::newRow("half at 2.005") << "2.005"
                                       << "2.01"
                                       << "2.01";
        QTest::newRow("exact cents") << "2.5"
                                     << "2.5"
                                     << "2.5";
        QTest::newRow("half a cent") << "0.005"
                                     << "0.01"
                                     << "0.01";
        QTest::newRow("under half a cent") << "0.0049"
                                           << "0"
                                           << "0";
        QTest::newRow("zero") << "0"
                              << "0"
                              << "0";
        QTest::newRow("negative down") << "-1.234"
                                       << "-1.22"
                                       << "-1.23";
        QTest::newRow("negative half") << "-1.235"
                                       << "-1.23"
                                       << "-1.24";
        // -1.2351 + 0.005 is -1.2301, which is cut to -1.23; less a cent the line is -1.24.
        QTest::newRow("negative past half") << "-1.2351"
                                            << "-1.23"
                                            << "-1.24";
        QTest::newRow("negative below half") << "-1.2349"
                                             << "-1.22"
                                             << "-1.23";
        QTest::newRow("negative 0.6 cent") << "-1.236"
                                           << "-1.23"
                                           << "-1.24";
        // Even exact cents move: -2.5 + 0.005 is -2.495 and is cut to -2.49. The extra cent brings
        // the line back to -2.5.
        QTest::newRow("negative exact cents") << "-2.5"
                                              << "-2.49"
                                              << "-2.5";
        // -0.01 + 0.005 is cut to 0. As the result is not negative, no cent is taken off and the
        // line stays 0 as well.
        QTest::newRow("negative one cent") << "-0.01"
                                           << "0"
                                           << "0";
        QTest::newRow("negative two cents") << "-0.02"
                                            << "-0.01"
                                            << "-0.02";
        QTest::newRow("-0.004") << "-0.004"
                                << "0"
                                << "0";
        QTest::newRow("-0.005") << "-0.005"
                                << "0"
                                << "0";
        QTest::newRow("-0.006") << "-0.006"
                                << "0"
                                << "0";
        // The last listed value before the step: -0.0149 + 0.005 is -0.0099 and is cut to 0. At
        // -0.015 the sum is exactly -0.01, so the line jumps straight to -0.02.
        QTest::newRow("-0.0149") << "-0.0149"
                                 << "0"
                                 << "0";
        QTest::newRow("-0.015") << "-0.015"
                                << "-0.01"
                                << "-0.02";
        QTest::newRow("-0.016") << "-0.016"
                                << "-0.01"
                                << "-0.02";
        QTest::newRow("large") << "99999999999999.995"
                               << "100000000000000"
                               << "100000000000000";
        // The sum is exactly -99999999999999.99, so nothing is cut, and the extra cent takes the
        // line to -10^14.
        QTest::newRow("large negative") << "-99999999999999.995"
                                        << "-99999999999999.99"
                                        << "-100000000000000";
    }

    void centRounding()
    {
        QFETCH(QString, value);
        QFETCH(QString, cents);
        QFETCH(QString, line);

        QCOMPARE(dec(value).roundedToCents(), dec(cents));
        QCOMPARE(dec(value).centRoundedLine(), dec(line));
    }

    // Sets three ways of rounding side by side. They differ at exact halves, and cutting also
    // differs above a half.
    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("halfEven");
        QTest::addColumn<QString>("halfAway");
        QTest::addColumn<QString>("truncated");

        // The half goes to the even neighbour, so 2.345 becomes 2.34 while 2.355 below becomes
        // 2.36. Away from zero it goes up in both cases.
        QTest::newRow("2.345") << "2.345" << 2 << "2.34"
                               << "2.35"
                               << "2.34";
        QTest::newRow("2.355") << "2.355" << 2 << "2.36"
                               << "2.36"
                               << "2.35";
        QTest::newRow("-2.345") << "-2.345" << 2 << "-2.34"
                                << "-2.35"
                                << "-2.34";
        QTest::newRow("-2.355") << "-2.355" << 2 << "-2.36"
                                << "-2.36"
                                << "-2.35";
        // One unit above the half is enough for half-even to round up like the other rule.
        QTest::newRow("above half") << "2.3451" << 2 << "2.35"
                                    << "2.35"
                                    << "2.34";
        QTest::newRow("below half") << "2.3449" << 2 << "2.34"
                                    << "2.34"
                                    << "2.34";
        QTest::newRow("negative below half") << "-2.3449" << 2 << "-2.34"
                                             << "-2.34"
                                             << "-2.34";
        QTest::newRow("0.5") << "0.5" << 0 << "0"
                             << "1"
                             << "0";
        // Half-even and cutting both reach 0, and the result must compare equal to plain zero.
        QTest::newRow("-0.5") << "-0.5" << 0 << "0"
                              << "-1"
                              << "0";
        QTest::newRow("1.5") << "1.5" << 0 << "2"
                             << "2"
                             << "1";
        QTest::newRow("2.5") << "2.5" << 0 << "2"
                             << "3"
                             << "2";
        QTest::newRow("-2.5") << "-2.5" << 0 << "-2"
                              << "-3"
                              << "-2";
        QTest::newRow("-3.5") << "-3.5" << 0 << "-4"
                              << "-4"
                              << "-3";
        QTest::newRow("points 12.9") << "12.9" << 0 << "13"
                                     << "13"
                                     << "12";
        // Cutting goes toward zero, so -3.7 gives -3 and not -4 as a floor would.
        QTest::newRow("points -3.7") << "-3.7" << 0 << "-4"
                                     << "-4"
                                     << "-3";
        QTest::newRow("three places even") << "1.2345" << 3 << "1.234"
                                           << "1.235"
                                           << "1.234";
        QTest::newRow("three places odd") << "1.2355" << 3 << "1.236"
                                          << "1.236"
                                          << "1.235";
        QTest::newRow("one place odd") << "0.15" << 1 << "0.2"
                                       << "0.2"
                                       << "0.1";
        QTest::newRow("one place even") << "0.25" << 1 << "0.2"
                                        << "0.3"
                                        << "0.2";
        // Four places are the full precision, so none of the three changes the value.
        QTest::newRow("four places") << "1.2345" << 4 << "1.2345"
                                     << "1.2345"
                                     << "1.2345";
        // The carry runs through both decimal places into a new integer digit. Half-even also goes
        // up, since the 9 before the half is odd.
        QTest::newRow("carry") << "99.995" << 2 << "100"
                               << "100"
                               << "99.99";
        QTest::newRow("one unit") << "-0.0001" << 0 << "0"
                                  << "0"
                                  << "0";
    }

    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, halfEven);
        QFETCH(QString, halfAway);
        QFETCH(QString, truncated);

        QCOMPARE(dec(value).roundedHalfEven(places), dec(halfEven));
        QCOMPARE(dec(value).roundedHalfAwayFromZero(places), dec(halfAway));
        QCOMPARE(dec(value).truncated(places), dec(truncated));
    }

    // Valid places run from 0 to 4; the two rows stand just outside at either end.
    void roundingRejectsPlaces_data()
    {
        QTest::addColumn<int>("places");
        QTest::newRow("negative") << -1;
        QTest::newRow("five") << 5;
    }

    void roundingRejectsPlaces()
    {
        QFETCH(int, places);
        const Decimal value = dec("1.2345");
        // All three methods must refuse the places with out_of_range instead of limiting them
        // silently.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, value.roundedHalfEven(places));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, value.roundedHalfAwayFromZero(places));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, value.truncated(places));
    }

    // The fraction is dropped toward zero, so values between -1 and 1 give 0 on both sides.
    void wholePart_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("whole");

        QTest::newRow("points") << "12.9" << qint64(12);
        QTest::newRow("negative points") << "-3.7" << qint64(-3);
        QTest::newRow("under one") << "0.9999" << qint64(0);
        QTest::newRow("over minus one") << "-0.9999" << qint64(0);
        QTest::newRow("10^14") << "100000000000000" << qint64(100'000'000'000'000);
    }

    void wholePart()
    {
        QFETCH(QString, value);
        QFETCH(qint64, whole);
        QCOMPARE(dec(value).wholePart(), whole);
    }

    // Sums and differences need no rounding, since both operands are whole numbers of units.
    void addAndSubtract_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");

        // 0.1 + 0.2 is exactly 0.3 here, which binary floating point does not manage.
        QTest::newRow("tenths") << "0.1"
                                << "0.2"
                                << "0.3"
                                << "-0.1";
        QTest::newRow("mixed signs") << "1.5"
                                     << "-2.25"
                                     << "-0.75"
                                     << "3.75";
        QTest::newRow("up to 10^14") << "99999999999999.9999"
                                     << "0.0001"
                                     << "100000000000000"
                                     << "99999999999999.9998";
        QTest::newRow("down past -10^14") << "-100000000000000"
                                          << "0.0001"
                                          << "-99999999999999.9999"
                                          << "-100000000000000.0001";
        // The largest value plus its negative is 0, but the difference is twice the largest value.
        // The word overflow marks that the subtraction must throw.
        QTest::newRow("range edges") << maxText << "-" + maxText << "0"
                                     << "overflow";
    }

    void addAndSubtract()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sum);
        QFETCH(QString, difference);

        QCOMPARE(dec(a) + dec(b), dec(sum));
        Decimal accumulated = dec(a);
        // The compound operators must agree with the plain ones.
        accumulated += dec(b);
        QCOMPARE(accumulated, dec(sum));

        // The marker has to be handled before dec() sees it, because it is not a number and would
        // throw invalid_argument.
        if (difference == u"overflow") {
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, dec(a) - dec(b));
            return;
        }
        QCOMPARE(dec(a) - dec(b), dec(difference));
        accumulated = dec(a);
        accumulated -= dec(b);
        QCOMPARE(accumulated, dec(difference));
        // Swapping the operands and negating must give the same difference, which holds because
        // the range is symmetric.
        QCOMPARE(-(dec(b) - dec(a)), dec(difference));
    }

    // The exact product has up to eight decimal places and is rounded once to four, half away from
    // zero.
    void multiply_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product");

        QTest::newRow("whole") << "1.5"
                               << "2"
                               << "3";
        QTest::newRow("thirds") << "0.3333"
                                << "3"
                                << "0.9999";
        // 1.2345 * 0.5 is 0.61725, which goes up to 0.6173. The next rows repeat it with the signs
        // changed, and the size stays the same.
        QTest::newRow("half up") << "1.2345"
                                 << "0.5"
                                 << "0.6173";
        QTest::newRow("negative half away") << "-1.2345"
                                            << "0.5"
                                            << "-0.6173";
        QTest::newRow("negative factor") << "1.2345"
                                         << "-0.5"
                                         << "-0.6173";
        QTest::newRow("both negative") << "-1.2345"
                                       << "-0.5"
                                       << "0.6173";
        QTest::newRow("half a unit") << "0.0001"
                                     << "0.5"
                                     << "0.0001";
        // The product 0.00004999 is just under half a unit and becomes 0.
        QTest::newRow("under half a unit") << "0.0001"
                                           << "0.4999"
                                           << "0";
        QTest::newRow("price by quantity") << "12.34"
                                           << "1.0001"
                                           << "12.3412";
        // Each factor is 10^11 units, so the raw product of 10^22 passes 64 bits although the
        // scaled result fits. The intermediate value has to be wider.
        QTest::newRow("10^14") << "10000000"
                               << "10000000"
                               << "100000000000000";
        // The exact product 49999999999999.99995 ends in half a unit and rounds up to a whole
        // number.
        QTest::newRow("large by fraction") << "99999999999999.9999"
                                           << "0.5"
                                           << "50000000000000";
    }

    void multiply()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);

        QCOMPARE(dec(a) * dec(b), dec(product));
        // Swapping the factors must not change the rounding.
        QCOMPARE(dec(b) * dec(a), dec(product));
    }

    // Quotients are rounded to four places, half away from zero, for each mix of signs.
    void divide_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("quotient");

        QTest::newRow("third") << "1"
                               << "3"
                               << "0.3333";
        QTest::newRow("two thirds") << "2"
                                    << "3"
                                    << "0.6667";
        QTest::newRow("negative numerator") << "-2"
                                            << "3"
                                            << "-0.6667";
        QTest::newRow("negative divisor") << "2"
                                          << "-3"
                                          << "-0.6667";
        QTest::newRow("both negative") << "-2"
                                       << "-3"
                                       << "0.6667";
        QTest::newRow("exact") << "10"
                               << "4"
                               << "2.5";
        // A divisor of three units still gives full precision: 3333.33333 is cut back to
        // 3333.3333.
        QTest::newRow("small divisor") << "1"
                                       << "0.0003"
                                       << "3333.3333";
        // Half of the smallest unit is 0.00005 and goes away from zero, so the result is not 0.
        QTest::newRow("half a unit") << "0.0001"
                                     << "2"
                                     << "0.0001";
        QTest::newRow("minus half a unit") << "-0.0001"
                                           << "2"
                                           << "-0.0001";
        QTest::newRow("under half a unit") << "0.0001"
                                           << "3"
                                           << "0";
        // The numerator is 10^18 units. Scaling it by 10,000 before the division would pass 64
        // bits, though the quotient is well in range.
        QTest::newRow("large") << "100000000000000"
                               << "0.5"
                               << "200000000000000";
        QTest::newRow("fractions") << "0.0005"
                                   << "0.001"
                                   << "0.5";
    }

    void divide()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, quotient);

        QCOMPARE(dec(a) / dec(b), dec(quotient));
    }

    // Average costs: one rounding straight to cents, never via four places.
    void dividedToPlaces_data()
    {
        // The places column says where the single rounding happens; halves go away from zero.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("quotient");
        QTest::newRow("stock cost") << "50"
                                    << "8" << 2 << "6.25";
        QTest::newRow("thirds") << "50"
                                << "3" << 2 << "16.67";
        QTest::newRow("negative") << "-50"
                                  << "3" << 2 << "-16.67";
        QTest::newRow("negative divisor") << "10"
                                          << "-4" << 2 << "-2.5";
        // 0.00495 to four places first would give 0.0050 and then 0.01.
        QTest::newRow("no double rounding") << "0.0099"
                                            << "2" << 2 << "0";
        // 1 / 8 is 0.125, an exact half at two places, and becomes 0.13; half-even would give
        // 0.12.
        QTest::newRow("half up") << "1"
                                 << "8" << 2 << "0.13";
        // With no decimal places 3.5 becomes 4.
        QTest::newRow("whole") << "7"
                               << "2" << 0 << "4";
    }
    void dividedToPlaces()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, places);
        QFETCH(QString, quotient);
        QCOMPARE(dec(a).dividedBy(dec(b), places), dec(quotient));
        // A default Decimal is zero, so each row also checks that dividing by zero is refused for
        // its number of places.
        QVERIFY_THROWS_EXCEPTION(std::domain_error, dec(a).dividedBy(Decimal(), places));
    }

    // Zero divided by zero is refused like the others and does not count as 0.
    void divideByZeroThrows_data()
    {
        QTest::addColumn<QString>("a");
        QTest::newRow("positive") << "1";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-0.0001";
    }

    void divideByZeroThrows()
    {
        QFETCH(QString, a);
        QVERIFY_THROWS_EXCEPTION(std::domain_error, dec(a) / Decimal());
    }

    // Names an operation and operands whose result leaves the range. For round the second operand
    // is unused and stays empty.
    void overflowThrows_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");

        QTest::newRow("add") << "+" << maxText << "0.0001";
        QTest::newRow("subtract") << "-"
                                  << "-" + maxText << "0.0001";
        // 10^8 times 10^8 is 10^16, above the limit of about 9.22 * 10^14.
        QTest::newRow("multiply") << "*"
                                  << "100000000"
                                  << "100000000";
        // The raw product of units is close to 2^126. A signed 128-bit intermediate still holds
        // it, so the range check can see the true value.
        QTest::newRow("multiply largest") << "*" << maxText << maxText;
        QTest::newRow("multiply negative") << "*"
                                           << "-30000000000"
                                           << "30000000000";
        QTest::newRow("divide") << "/" << maxText << "0.5";
        // Dividing by one unit multiplies by 10,000: 10^14 becomes 10^18.
        QTest::newRow("divide by unit") << "/"
                                        << "100000000000000"
                                        << "0.0001";
        // Without decimals the largest value would round to 922337203685478, which is above the
        // range. Rounding can overflow as well.
        QTest::newRow("round up") << "round" << maxText << "";
        QTest::newRow("round down") << "round"
                                    << "-" + maxText << "";
    }

    // Each branch converts b only where it needs it, because dec() would throw invalid_argument on
    // the empty text of the round rows.
    void overflowThrows()
    {
        QFETCH(QString, operation);
        QFETCH(QString, a);
        QFETCH(QString, b);

        if (operation == u"+")
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, dec(a) + dec(b));
        else if (operation == u"-")
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, dec(a) - dec(b));
        else if (operation == u"*")
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, dec(a) * dec(b));
        else if (operation == u"/")
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, dec(a) / dec(b));
        else
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, dec(a).roundedHalfAwayFromZero(0));
    }

    // These operations return an empty optional where the operators throw overflow_error. An empty
    // result column stands for that case.
    void checkedOperationsReportOverflow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result"); // empty: out of range

        QTest::newRow("plus") << "+"
                              << "1.5"
                              << "2.25"
                              << "3.75";
        QTest::newRow("plus beyond") << "+" << maxText << "0.0001"
                                     << "";
        QTest::newRow("minus") << "-"
                               << "1"
                               << "2.5"
                               << "-1.5";
        QTest::newRow("minus beyond") << "-"
                                      << "-" + maxText << "0.0001"
                                      << "";
        QTest::newRow("times") << "*"
                               << "1.2345"
                               << "0.5"
                               << "0.6173";
        QTest::newRow("times: a huge quantity at 35") << "*"
                                                      << "900000000000000"
                                                      << "35"
                                                      << "";
        // The product is 924765432097260, just above the limit of 922337203685477.5807, while a
        // factor of 133 would still fit.
        QTest::newRow("times: a barcode at 134") << "*"
                                                 << "6901234567890"
                                                 << "134"
                                                 << "";
        // 0.99 * 0.005 is 0.00495. Adding half a cent gives 0.00995, which is cut to 0. Rounding
        // to four places first would make it 0.005 and then 0.01.
        QTest::newRow("cents: exact product rounds once") << "cents"
                                                          << "0.99"
                                                          << "0.005"
                                                          << "0";
        QTest::newRow("cents: half a cent") << "cents"
                                            << "0.5"
                                            << "0.01"
                                            << "0.01";
        // The product -1.234 plus half a cent is -1.229, cut to -1.22 as in roundedToCents.
        QTest::newRow("cents: negative cut toward zero") << "cents"
                                                         << "-1"
                                                         << "1.234"
                                                         << "-1.22";
        QTest::newRow("cents: negative half") << "cents"
                                              << "-1"
                                              << "2.5"
                                              << "-2.49";
        QTest::newRow("cents: beyond") << "cents"
                                       << "900000000000000"
                                       << "35"
                                       << "";
        QTest::newRow("line: exact product rounds once") << "line"
                                                         << "0.99"
                                                         << "0.005"
                                                         << "0";
        // The cents result -2.49 is negative, so one more cent is taken off and the line is -2.5.
        QTest::newRow("line: negative less a cent") << "line"
                                                    << "-1"
                                                    << "2.5"
                                                    << "-2.5";
        // -0.00495 plus half a cent is above zero and is cut to 0, so no extra cent is taken off.
        QTest::newRow("line: a tiny negative is zero") << "line"
                                                       << "-0.99"
                                                       << "0.005"
                                                       << "0";
        QTest::newRow("line: beyond") << "line" << maxText << "2"
                                      << "";
    }

    void checkedOperationsReportOverflow()
    {
        QFETCH(QString, operation);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);

        std::optional<Decimal> got;
        if (operation == u"+")
            got = dec(a).plus(dec(b));
        else if (operation == u"-")
            got = dec(a).minus(dec(b));
        else if (operation == u"*")
            got = dec(a).times(dec(b));
        else if (operation == u"cents")
            got = dec(a).timesRoundedToCents(dec(b));
        else
            got = dec(a).timesCentRoundedLine(dec(b));
        // Whether a value came back is compared first; the empty text of an overflow row must not
        // reach dec().
        QCOMPARE(got.has_value(), !result.isEmpty());
        if (got)
            QCOMPARE(*got, dec(result));
    }

    // Checks the size of the integer part: with n digits the magnitude must stay below 10^n, and 0
    // digits means no limit.
    void wholeDigits_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("fits");

        QTest::newRow("no limit") << maxText << 0 << true;
        QTest::newRow("14 digits, largest") << "99999999999999.9999" << 14 << true;
        QTest::newRow("14 digits, one more") << "100000000000000" << 14 << false;
        QTest::newRow("14 digits, negative") << "-100000000000000" << 14 << false;
        // The largest value has 15 integer digits, so 16 let everything through. The limit 10^16
        // in units would no longer fit 64 bits, so the check must not overflow there.
        QTest::newRow("16 digits hold the whole range") << "-" + maxText << 16 << true;
        // Decimal places do not count toward the digits.
        QTest::newRow("2 digits") << "99.99" << 2 << true;
        QTest::newRow("2 digits, 100") << "100" << 2 << false;
    }

    void wholeDigits()
    {
        QFETCH(QString, value);
        QFETCH(int, digits);
        QFETCH(bool, fits);
        QCOMPARE(dec(value).fitsWholeDigits(digits), fits);
    }

    // Both kinds of bad text give no value; the flag tells a number that is too large from text
    // that is no number.
    void parseTellsOutOfRangeFromMalformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("outOfRange");

        QTest::newRow("number") << "12.5" << true << false;
        QTest::newRow("letters") << "30abc" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("too large") << "1000000000000000" << false << true;
        // This is the lowest 64-bit unit count. It is refused because the range ends at the same
        // size on both sides.
        QTest::newRow("too small") << "-922337203685477.5808" << false << true;
    }

    void parseTellsOutOfRangeFromMalformed()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(bool, outOfRange);
        // Starts as the opposite of the expected value, so the check fails if parse leaves the
        // flag unwritten in either case.
        bool beyond = !outOfRange;
        QCOMPARE(Decimal::parse(text, &beyond).has_value(), parsed);
        QCOMPARE(beyond, outOfRange);
    }

    void construction()
    {
        QCOMPARE(Decimal(), dec("0"));
        QCOMPARE(Decimal::fromInt(-42), dec("-42"));
        QCOMPARE(Decimal::fromInt(922'337'203'685'477), dec("922337203685477"));
        // One more than the largest whole number: times 10,000 it is 9223372036854780000, above
        // the 64-bit limit.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Decimal::fromInt(922'337'203'685'478));
        // The lowest 64-bit count has no positive counterpart, so it is kept out of the type.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error,
                                 Decimal::fromUnits(std::numeric_limits<qint64>::min()));
        // The range is symmetric, so negating its edge is safe.
        QCOMPARE(-dec(maxText), dec("-" + maxText));
        QCOMPARE(dec("-" + maxText).abs(), dec(maxText));
    }

    // The order column is -1, 0 or 1 for a less than, equal to or greater than b.
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");

        // Both texts give 15000 units, so the way a number was written leaves no trace in
        // comparisons.
        QTest::newRow("trailing zero") << "1.5"
                                       << "1.50" << 0;
        QTest::newRow("minus zero") << "-0"
                                    << "0" << 0;
        QTest::newRow("negative") << "-1"
                                  << "0" << -1;
        QTest::newRow("one unit") << "0.0001"
                                  << "0" << 1;
        QTest::newRow("both negative") << "-0.0001"
                                       << "-0.0002" << 1;
        QTest::newRow("large") << "100000000000000"
                               << "99999999999999.9999" << 1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);

        const std::strong_ordering expected = order < 0    ? std::strong_ordering::less
                                              : order == 0 ? std::strong_ordering::equal
                                                           : std::strong_ordering::greater;
        // The three-way result is checked on its own, then equality and the hash must agree with
        // it.
        QVERIFY((dec(a) <=> dec(b)) == expected);
        QCOMPARE(dec(a) == dec(b), order == 0);
        // Equal values must hash alike, or a QHash lookup would miss them; for the unequal pairs
        // listed the hashes are expected to differ.
        QCOMPARE(qHash(dec(a)) == qHash(dec(b)), order == 0);
    }

    void sign_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QString>("magnitude");

        QTest::newRow("zero") << "0" << true << false << "0";
        // -0.00001 is rounded to 0 units while parsing, so it counts as zero and not as negative.
        QTest::newRow("minus zero") << "-0.00001" << true << false << "0";
        QTest::newRow("negative unit") << "-0.0001" << false << true << "0.0001";
        QTest::newRow("positive") << "3.5" << false << false << "3.5";
    }

    void sign()
    {
        QFETCH(QString, value);
        QFETCH(bool, zero);
        QFETCH(bool, negative);
        QFETCH(QString, magnitude);

        QCOMPARE(dec(value).isZero(), zero);
        QCOMPARE(dec(value).isNegative(), negative);
        QCOMPARE(dec(value).abs(), dec(magnitude));
    }

    // The pattern sets the decimal places and the grouping. Rounding is half away from zero and
    // comes before the sign and the separators are placed.
    void format_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << "0"
                              << "0.00"
                              << "0.00";
        QTest::newRow("pads") << "-3.5"
                              << "0.00"
                              << "-3.50";
        QTest::newRow("half away") << "2.345"
                                   << "0.00"
                                   << "2.35";
        QTest::newRow("negative half away") << "-2.345"
                                            << "0.00"
                                            << "-2.35";
        QTest::newRow("below half") << "2.3449"
                                    << "0.00"
                                    << "2.34";
        // -0.004 rounds to zero, and the minus sign must go with it.
        QTest::newRow("no minus zero") << "-0.004"
                                       << "0.00"
                                       << "0.00";
        // Formatting follows the plain half-away rule and gives -0.01, while roundedToCents turns
        // the same value into 0.
        QTest::newRow("negative half cent") << "-0.005"
                                            << "0.00"
                                            << "-0.01";
        QTest::newRow("#0.00") << "0.25"
                               << "#0.00"
                               << "0.25";
        QTest::newRow("#0.00 negative") << "-3.5"
                                        << "#0.00"
                                        << "-3.50";
        // 12.5 becomes 13 and not the even 12, so text output does not use half-even rounding.
        QTest::newRow("0 rounds") << "12.5"
                                  << "0"
                                  << "13";
        QTest::newRow("#0 negative") << "-12.5"
                                     << "#0"
                                     << "-13";
        QTest::newRow("#0 half") << "0.5"
                                 << "#0"
                                 << "1";
        QTest::newRow("0 below half") << "0.4"
                                      << "0"
                                      << "0";
        QTest::newRow("#0 minus zero") << "-0.4"
                                       << "#0"
                                       << "0";
        QTest::newRow("points") << "3.1416"
                                << "0.0000"
                                << "3.1416";
        QTest::newRow("points pad") << "3"
                                    << "0.0000"
                                    << "3.0000";
        QTest::newRow("grouped") << "1234.5"
                                 << "#,##0.00"
                                 << "1,234.50";
        QTest::newRow("grouped negative") << "-1234.5"
                                          << "#,##0.00"
                                          << "-1,234.50";
        QTest::newRow("grouped small") << "123"
                                       << "#,##0.00"
                                       << "123.00";
        QTest::newRow("grouped under one") << "0.5"
                                           << "#,##0.00"
                                           << "0.50";
        // The rounding adds a fourth integer digit, so the separator can be placed only after the
        // carry.
        QTest::newRow("grouped carry") << "999.995"
                                       << "#,##0.00"
                                       << "1,000.00";
        QTest::newRow("grouped millions") << "1234567.891"
                                          << "#,##0.00"
                                          << "1,234,567.89";
        QTest::newRow("grouped 10^14") << "100000000000000"
                                       << "#,##0.00"
                                       << "100,000,000,000,000.00";
        // The rounded number is above the largest Decimal. Formatting must still print it, so it
        // cannot go through a rounded Decimal, which would throw.
        QTest::newRow("range edge rounds up") << maxText << "0"
                                              << "922337203685478";
        // A # after the point stands for a place shown only when it is needed; for a whole number
        // the point disappears too.
        QTest::newRow("optional places") << "1.5"
                                         << "0.##"
                                         << "1.5";
        QTest::newRow("optional places whole") << "2"
                                               << "0.##"
                                               << "2";
        // A pattern that is not understood falls back to the shortest text form, so 1.50 prints as
        // 1.5.
        QTest::newRow("unknown pattern") << "1.50"
                                         << "abc"
                                         << "1.5";
    }

    void format()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, text);

        QCOMPARE(dec(value).format(pattern), text);
    }
};

// The moc include that follows belongs to this class, since Q_OBJECT is used in a source file and
// not in a header.
QINGHE_TEST(DecimalTest)
#include "tst_decimal.moc"
