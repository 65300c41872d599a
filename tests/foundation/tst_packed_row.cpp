// Packed rows give back every value as it went in: type, empty text and
// no value apart, edits in place.
#include "foundation/packed_row.h"
#include "support/test_registry.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTime>

// Rows are built with fromValues() and read back through value(), values() and pick(). Columns
// count from 0, and a column without a value reads as an invalid QVariant.
class PackedRowTest : public QObject
{
    Q_OBJECT
private slots:
    void valuesComeBackAsTheyWentIn_data()
    {
        // Zero, false and the empty text are here because they are values and must not turn into
        // "no value". The 300-character text is longer than one byte can count, and 2 to the power
        // of 62 does not fit in 32 bits.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("张三 Zs"));
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("long text") << QVariant(QString(300, u'青'));
        QTest::newRow("decimal") << QVariant::fromValue(*Decimal::parse(u"-1234567.8901"));
        QTest::newRow("zero decimal") << QVariant::fromValue(Decimal());
        QTest::newRow("largest decimal")
            << QVariant::fromValue(Decimal::fromUnits(Decimal::MaxUnits));
        QTest::newRow("integer") << QVariant(qlonglong(-42));
        QTest::newRow("large integer") << QVariant(qlonglong(1) << 62);
        QTest::newRow("yes") << QVariant(true);
        QTest::newRow("no") << QVariant(false);
        QTest::newRow("date") << QVariant(QDate(2024, 11, 18));
        QTest::newRow("old date") << QVariant(QDate(1900, 1, 1));
        QTest::newRow("time") << QVariant(QTime(23, 59, 58, 7));
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 30)));
        // A plain int has to come back as int, not widened to the qlonglong of the integer rows.
        QTest::newRow("plain int") << QVariant(7);
        QTest::newRow("double") << QVariant(2.5);
    }
    void valuesComeBackAsTheyWentIn()
    {
        QFETCH(QVariant, value);
        // The value sits between an empty column and a text, so a wrong length or offset would
        // also spoil the neighbours.
        const PackedRow row = PackedRow::fromValues({QVariant(), value, QStringLiteral("x")});
        QCOMPARE(row.value(0), QVariant());
        // The type is compared on its own because QVariant treats numbers of different types as
        // equal when their values match: int 7 equals qlonglong 7.
        QCOMPARE(row.value(1).metaType(), value.metaType());
        QCOMPARE(row.value(1), value);
        QCOMPARE(row.value(2), QVariant(QStringLiteral("x")));
        QCOMPARE(row.value(3), QVariant()); // past the last column
        const QVariantList all = row.values(3);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[1], value);
    }

    void noValueAndAnEmptyTextStayApart()
    {
        const PackedRow row = PackedRow::fromValues({QVariant(), QString(""), QVariant()});
        QVERIFY(row.value(0).isNull());
        QVERIFY(!row.value(1).isNull());
        // The type is checked as well, since a column without a value has none.
        QCOMPARE(row.value(1).metaType().id(), QMetaType::QString);
        // A row counts as empty when no column holds a value, however many columns it was given.
        QVERIFY(PackedRow::fromValues({QVariant(), QVariant()}).isEmpty());
    }

    void severalColumnsAreReadInOnePass()
    {
        const PackedRow row = PackedRow::fromValues(
            {QStringLiteral("a"), QVariant(), QVariant::fromValue(Decimal::fromInt(2)),
             QStringLiteral("d"), QVariant(qlonglong(5))});
        QVariant out[4];
        // Results land in the order of the list, not at the column's own index: column 4 goes to
        // out[2]. Column 7 is past the end and gives no value. The array needs room for every
        // column asked for.
        row.pick({1, 2, 4, 7}, out);
        QVERIFY(out[0].isNull());
        QCOMPARE(out[1].value<Decimal>(), Decimal::fromInt(2));
        QCOMPARE(out[2], QVariant(qlonglong(5)));
        QVERIFY(out[3].isNull());
        // A second pick into the same array overwrites its first two places.
        row.pick({0, 3}, out);
        QCOMPARE(out[0].toString(), QStringLiteral("a"));
        QCOMPARE(out[1].toString(), QStringLiteral("d"));
    }

    void anEditChangesOneColumnOnly()
    {
        PackedRow row = PackedRow::fromValues({QStringLiteral("0001"), QStringLiteral("张三"),
                                               QVariant::fromValue(Decimal::fromInt(5))});
        // The copy is taken before the edits and must keep the old values, so an edit may not
        // reach data that another row still uses.
        PackedRow copy = row;
        // The new text is one character longer than the old one, so whatever is stored behind it
        // has to move. The next edit then takes a value away altogether.
        row.setValue(1, QStringLiteral("李四四"), 3);
        row.setValue(2, QVariant(), 3);
        QCOMPARE(row.value(0).toString(), QStringLiteral("0001"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("李四四"));
        QVERIFY(row.value(2).isNull());
        QCOMPARE(copy.value(1).toString(), QStringLiteral("张三"));
        QCOMPARE(copy.value(2).value<Decimal>(), Decimal::fromInt(5));
    }
};

QINGHE_TEST(PackedRowTest)
#include "tst_packed_row.moc"
