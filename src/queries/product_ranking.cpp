/*
 * Totals the lines of approved photo orders per product and fills a table that can be ranked,
 * exported and printed. query() keeps its result twice: m_read stays in code order as the base of
 * each ranking, m_products holds the order on display. rankBy() works from m_read alone, so it
 * needs a query first and does not ask the store again. Both end in show(), which refills the row
 * model from m_products; export and print then take the rows through the filter model.
 */
#include "queries/product_ranking.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "reports/rows_dataset.h"

#include <algorithm>

namespace {

const QString Dataset = QStringLiteral("XSD_MX");

// Display widths are counted in characters of the list's font.
constexpr int CharWidth = 8;

// Where query() cuts a text, its left() count equals the length given here, so change both
// together. The width follows shownChars instead: 15 characters give 15 * 8 + 8 = 128, even where
// the field holds 20.
GridColumn textColumn(const char* field, const char* title, int length, int shownChars)
{
    return GridColumn::computed(QString::fromLatin1(field), QString::fromUtf8(title),
                                CellType::Text, length)
        .withWidth(shownChars * CharWidth + 8);
}

GridColumn numberColumn(const char* field, const char* title, const QString& format = {})
{
    GridColumn c = GridColumn::computed(QString::fromLatin1(field), QString::fromUtf8(title),
                                        CellType::Decimal);
    if (!format.isEmpty())
        c.withFormat(format);
    return c.withWidth(90);
}

QList<GridColumn> rankingColumns()
{
    const QString money = QStringLiteral("0.00");
    return {textColumn("SPBM", "商品编码", 10, 10),
            textColumn("SPMC", "商品名称", 20, 15),
            textColumn("TXM", "条形码", 10, 8),
            textColumn("XH", "型号", 10, 10),
            textColumn("DW", "单位", 10, 10),
            textColumn("SCCJ", "生产厂家", 10, 10),
            numberColumn("SXSL", "销售数量"),
            numberColumn("SXJE", "销售金额", money),
            numberColumn("SXML", "销售利润", money).withRight(QStringLiteral("10")),
            GridColumn::computed(QStringLiteral("MC"), QStringLiteral("名次"), CellType::Integer)
                .withWidth(60)};
}

// Rounds once, after the store has summed the lines: 2.345 becomes 2.35 and -2.345 becomes -2.35.
// rankBy() compares these rounded values, so totals that differ only beyond the second place count
// as equal.
Decimal sumOf(const QVariant& value)
{
    return Decimal::fromVariant(value).roundedHalfAwayFromZero(2);
}

Decimal measureOf(const ProductRanking::Product& p, ProductRanking::Measure m)
{
    switch (m) {
    case ProductRanking::Measure::Quantity:
        return p.quantity;
    case ProductRanking::Measure::Profit:
        return p.profit;
    case ProductRanking::Measure::Amount:
        break;
    }
    return p.amount;
}

} // namespace

ProductRanking::ProductRanking(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_rows(dataModule.store(), rankingColumns()), m_shown(&m_rows)
{
    // The profit is a margin: without the cost right it is neither shown,
    // printed, exported nor ranked by.
    m_rows.applyRights(
        [&dataModule](const QString& right) { return dataModule.HasPermission(right); });
}

bool ProductRanking::mayRankByProfit() const
{
    // The same right as on the SXML column: whoever sees the profit may also rank by it.
    return m_dm.HasPermission(QStringLiteral("10"));
}

bool ProductRanking::query(QDate from, QDate to)
{
    // Grouped as plain text: a line carries its product's texts as they
    // are, and sorting a year's lines without the stores' letter-case
    // rules takes half the time (SQLite) or less (PostgreSQL's citext).
    static const QString sql = QStringLiteral(
        "SELECT CAST(m.SPBM AS TEXT), CAST(m.SPMC AS TEXT), CAST(m.TXM AS TEXT), "
        "CAST(m.XH AS TEXT), CAST(m.DW AS TEXT), SUM(m.SL), SUM(m.JE), SUM(m.ML) "
        "FROM XSD_MX m JOIN XSD_ZB z ON z.ID = m.ID "
        "WHERE z.SH = 'T' AND z.RQ >= ? AND z.RQ <= ? "
        "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4, 5");
    BusyCursor busy;
    // The rows gather in a local list, so a StoreError halfway through the reading leaves m_read
    // and m_products untouched.
    std::vector<Product> read;
    try {
        QSqlQuery q = m_dm.store().exec(sql, {from, to});
        while (q.next()) {
            // The table's fields are short; longer texts are cut to them.
            Product p;
            p.code = q.value(0).toString().left(10);
            // The cut comes after the grouping, so two products whose names differ only from the
            // 21st character on stay two rows.
            p.name = q.value(1).toString().left(20);
            p.barcode = q.value(2).toString().left(10);
            p.model = q.value(3).toString().left(10);
            p.unit = q.value(4).toString().left(10);
            p.quantity = sumOf(q.value(5));
            p.amount = sumOf(q.value(6));
            p.profit = sumOf(q.value(7));
            read.push_back(std::move(p));
        }
    } catch (const StoreError& e) {
        // Gives the normal cursor back before the dialog waits for the user.
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    m_read = std::move(read);
    // Products fresh from the store have no rank yet, so show() leaves their MC cell out.
    m_products = m_read;
    show();
    return true;
}

void ProductRanking::rankBy(Measure measure)
{
    if (measure == Measure::Profit && !mayRankByProfit())
        return;
    // Ascending by the measure, ties in code order; numbered from the last
    // row, so the largest is 1 and of equal values the later one comes first.
    std::vector<Product> ordered = m_read;
    // With codes A, B, C at 5, 9, 5 the sort gives A, C, B and the reversal B, C, A, ranked 1, 2,
    // 3. A stable descending sort would put A before C. Starting from m_read keeps the ties
    // independent of an earlier ranking.
    std::stable_sort(ordered.begin(), ordered.end(), [measure](const Product& a, const Product& b) {
        return measureOf(a, measure) < measureOf(b, measure);
    });
    std::reverse(ordered.begin(), ordered.end());
    for (size_t i = 0; i < ordered.size(); ++i)
        ordered[i].rank = int(i) + 1;
    m_products = std::move(ordered);
    show();
}

void ProductRanking::show()
{
    m_rows.clear();
    RowTableModel::BulkEdit bulk(m_rows);
    for (const Product& p : m_products) {
        QVariantMap values{{QStringLiteral("SPBM"), p.code},
                           {QStringLiteral("SPMC"), p.name},
                           {QStringLiteral("TXM"), p.barcode},
                           {QStringLiteral("XH"), p.model},
                           {QStringLiteral("DW"), p.unit},
                           {QStringLiteral("SXSL"), QVariant::fromValue(p.quantity)},
                           {QStringLiteral("SXJE"), QVariant::fromValue(p.amount)},
                           {QStringLiteral("SXML"), QVariant::fromValue(p.profit)}};
        if (p.rank)
            values.insert(QStringLiteral("MC"), qlonglong(*p.rank));
        m_rows.appendRow(values);
    }
    // An empty table has no current row, which is -1.
    m_rows.setCurrentRow(m_rows.rowCount() > 0 ? 0 : -1);
}

QDate ProductRanking::today() const
{
    return m_dm.context().clock.today();
}

bool ProductRanking::exportRows()
{
    return m_dm.ExportToSpreadsheet(m_shown, Title, QStringLiteral("黑体"), 18, m_dialogs);
}

void ProductRanking::print()
{
    m_dm.PrintTable(Title, QString(), today().toString(QStringLiteral("yyyy-MM-dd")), 1, 1, true, 9,
                    datasetFromRows(Dataset, m_shown));
}
