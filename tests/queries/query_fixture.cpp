/*
 * Fills a store with one fixed set of members, orders, purchase documents, vouchers and single-row
 * documents for the query tests. Small helpers build a map of column values for each kind of row
 * and hand it to insert(), which writes the SQL. The rows are spread over yesterday, today and
 * tomorrow, over approved, unapproved and null, and over positive, zero and negative amounts, so
 * that a condition in a query can be told from its neighbours. Adding or changing a row alters the
 * results that queries give on this set.
 */
#include "query_fixture.h"

#include "support/decimal_text.h"

#include <QStringList>

using testsupport::dec;

namespace querytest {

// QVariantMap sorts by key, and keys() and values() come in the same order, so each value meets
// its own column. A map with ID and RQ gives "(ID, RQ) VALUES (?, ?)". Table and column names go
// into the SQL as they are, and the map must not be empty.
void insert(StudioFixture& f, const QString& table, const QVariantMap& values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    f.store().execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                          values.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                          marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                      values.values());
}

namespace {

// Amounts are written as text and go through Decimal, so no binary rounding gets into the test
// data.
QVariant money(const char* text)
{
    return dbValue(dec(text));
}

// A null of type text, for columns that must hold neither "T" nor "F". It is not the same as an
// empty string.
QVariant none()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Takes the map by value because it adds to it: the name is the member code with "客户" after it, as
// in "0001客户", and replaces any name passed in.
void order(StudioFixture& f, QVariantMap values)
{
    values.insert(QStringLiteral("KHMC"), QString(values.value(QStringLiteral("KHBM")).toString() +
                                                  QStringLiteral("客户")));
    insert(f, QStringLiteral("XSD_ZB"), values);
}

// The quantity is fixed at 1; only the amount varies between lines.
void line(StudioFixture& f, const QString& table, const QString& id, const QString& product,
          const char* amount)
{
    insert(f, table,
           {{QStringLiteral("ID"), id},
            {QStringLiteral("SPBM"), product},
            {QStringLiteral("SPMC"), QString(QStringLiteral("商品") + product)},
            {QStringLiteral("SL"), money("1")},
            {QStringLiteral("JE"), money(amount)}});
}

// Without an owed amount the QK column is left out of the INSERT altogether, which suits calls for
// tables that are given none, such as PDD_ZB.
void header(StudioFixture& f, const QString& table, const QString& id, const QDate& date,
            const QVariant& approved, const char* owed = nullptr)
{
    QVariantMap values{
        {QStringLiteral("ID"), id}, {QStringLiteral("RQ"), date}, {QStringLiteral("SH"), approved}};
    if (owed)
        values.insert(QStringLiteral("QK"), money(owed));
    insert(f, table, values);
}

} // namespace

void addDataSet(StudioFixture& f)
{
    const QDate yesterday = Today.addDays(-1);
    const QDate tomorrow = Today.addDays(1);
    const QString T = QStringLiteral("T");
    const QString F = QStringLiteral("F");
    // Just these two members are inserted, so the codes 999 and 0404 used by orders below have no
    // member behind them.
    for (const auto& [code, phone] :
         {std::pair{"0001", "13800000001"}, std::pair{"0002", "13900000002"}})
        insert(f, QStringLiteral("BM_KH"),
               {{QStringLiteral("BM"), QString::fromLatin1(code)},
                {QStringLiteral("MC"), QString(QString::fromLatin1(code) + QStringLiteral("客户"))},
                {QStringLiteral("DH"), QString::fromLatin1(phone)}});

    // Photo orders. X6's member is gone.
    order(f, {{"ID", "X1"},
              {"RQ", yesterday},
              {"KHBM", "0001"},
              {"JBR", "王五"},
              {"ZDR", "李王"},
              {"SH", T},
              {"QX", T},
              {"YYSH", T},
              {"QK", money("0")},
              {"ZJE", money("100")},
              {"ZML", money("7.77")},
              {"YYSK_RQ", Today},
              {"QXSK_FS", "现金"},
              {"TXMC", "A套系"},
              {"WC", T}});
    // Same member as X1, but dated today, with 100 still owed and QX null. TXMC is an empty text
    // here, while X3 to X5 leave it unset.
    order(f, {{"ID", "X2"},
              {"RQ", Today},
              {"KHBM", "0001"},
              {"JBR", "张王"},
              {"ZDR", "王丽"},
              {"SH", T},
              {"QX", none()},
              {"YYSH", T},
              {"QK", money("100")},
              {"ZJE", money("200")},
              {"ZML", money("8.88")},
              {"SS_RQ", Today},
              {"SS_FS", "刷卡"},
              {"TXMC", ""},
              {"HK", money("5")}});
    order(f, {{"ID", "X3"},
              {"RQ", Today},
              {"KHBM", "999"},
              {"JBR", "王二"},
              {"ZDR", "赵"},
              {"SH", F},
              {"YYSH", T},
              {"QK", money("0")},
              {"ZJE", money("300")},
              {"QXSK_RQ", Today},
              {"YYSK_FS", "现金"}});
    // Differs from X3 in that SH is null and not "F", and its QK is negative, which a test for
    // "not zero" and a test for "above zero" treat differently.
    order(f, {{"ID", "X4"},
              {"RQ", Today},
              {"KHBM", "0002"},
              {"SH", none()},
              {"QK", money("-5")},
              {"ZJE", money("400")},
              {"YYSK_FS", "充值抵扣"}});
    // Dated tomorrow, so a range that ends today has to leave it out.
    order(f, {{"ID", "X5"},
              {"RQ", tomorrow},
              {"KHBM", "0002"},
              {"SH", T},
              {"QX", F},
              {"YYSH", F},
              {"QK", money("0")},
              {"ZJE", money("500")}});
    order(f, {{"ID", "X6"},
              {"RQ", Today},
              {"KHBM", "0404"},
              {"SH", T},
              {"QK", money("0")},
              {"ZJE", money("600")},
              {"TXMC", "B套系"}});
    // X4 is left out and stays an order without lines; a join with the lines loses it.
    for (const char* id : {"X1", "X2", "X3", "X5", "X6"})
        line(f, QStringLiteral("XSD_MX"), QString::fromLatin1(id), QStringLiteral("P1"), "10");

    // Purchase receipts and returns, sales returns: "未审核" is exactly "F" there.
    header(f, QStringLiteral("RKD_ZB"), QStringLiteral("R1"), Today, T, "10");
    header(f, QStringLiteral("RKD_ZB"), QStringLiteral("R2"), Today, F, "0");
    // SH is null here, so R3 counts neither as approved nor as "未审核". It also gets no lines.
    header(f, QStringLiteral("RKD_ZB"), QStringLiteral("R3"), Today, none(), "-1");
    header(f, QStringLiteral("RKD_ZB"), QStringLiteral("R4"), yesterday, T, "0");
    // B goes in before A, so sorting by product gives another order than insertion. Product A then
    // has 3, 4 and 5 on R1, R2 and R4: 12 in all, 7 for today, and 3 for today's approved
    // receipts.
    line(f, QStringLiteral("RKD_MX"), QStringLiteral("R1"), QStringLiteral("B"), "2");
    line(f, QStringLiteral("RKD_MX"), QStringLiteral("R1"), QStringLiteral("A"), "3");
    line(f, QStringLiteral("RKD_MX"), QStringLiteral("R2"), QStringLiteral("A"), "4");
    line(f, QStringLiteral("RKD_MX"), QStringLiteral("R4"), QStringLiteral("A"), "5");
    header(f, QStringLiteral("THD_ZB"), QStringLiteral("T1"), Today, T, "5");
    header(f, QStringLiteral("THD_ZB"), QStringLiteral("T2"), Today, F, "0");
    line(f, QStringLiteral("THD_MX"), QStringLiteral("T1"), QStringLiteral("A"), "1");
    line(f, QStringLiteral("THD_MX"), QStringLiteral("T2"), QStringLiteral("A"), "1");
    header(f, QStringLiteral("XTD_ZB"), QStringLiteral("XT1"), Today, T, "0");
    header(f, QStringLiteral("XTD_ZB"), QStringLiteral("XT2"), Today, F, "3");
    line(f, QStringLiteral("XTD_MX"), QStringLiteral("XT1"), QStringLiteral("A"), "1");
    line(f, QStringLiteral("XTD_MX"), QStringLiteral("XT2"), QStringLiteral("A"), "1");
    // Stock takes get no owed amount and no lines, just one approved and one unapproved header.
    header(f, QStringLiteral("PDD_ZB"), QStringLiteral("P1"), Today, T);
    header(f, QStringLiteral("PDD_ZB"), QStringLiteral("P2"), Today, F);

    // Vouchers and their lines.
    for (const char* table : {"SKD", "FKD"}) {
        // The table prefix also starts the document numbers: SKD fills SKD_ZB and SKD_MX with SKD1
        // to SKD3, whose lines refer to D1 to D3.
        const QString t = QString::fromLatin1(table);
        const QString zb = t + QStringLiteral("_ZB");
        header(f, zb, t + QStringLiteral("1"), Today, T);
        header(f, zb, t + QStringLiteral("2"), Today, F);
        // Approved but dated tomorrow, so approval and date can be tested apart.
        header(f, zb, t + QStringLiteral("3"), tomorrow, T);
        for (const char* id : {"1", "2", "3"})
            insert(
                f, QString(t + QStringLiteral("_MX")),
                {{QStringLiteral("ID"), QString(t + QString::fromLatin1(id))},
                 {QStringLiteral("DJ_ID"), QString(QStringLiteral("D") + QString::fromLatin1(id))},
                 {QStringLiteral("DJLX"), QStringLiteral("照相取件单")},
                 {QStringLiteral("BCSK"), money("1")}});
    }

    // Single-row documents.
    for (const char* table : {"SRD_ZB", "ZCD_ZB", "CZD_ZB", "DJF_ZB"}) {
        // The first three letters become the start of the numbers, so DJF_ZB gets DJF1 for today
        // and DJF2 for tomorrow.
        const QString t = QString::fromLatin1(table).left(3);
        insert(f, QString::fromLatin1(table),
               {{QStringLiteral("ID"), QString(t + QStringLiteral("1"))},
                {QStringLiteral("RQ"), Today}});
        insert(f, QString::fromLatin1(table),
               {{QStringLiteral("ID"), QString(t + QStringLiteral("2"))},
                {QStringLiteral("RQ"), tomorrow}});
    }
}

} // namespace querytest
