/*
 * Applies an approval's changes to the product and supplier tables and works out average costs.
 * The moves are relative UPDATEs, so the database adds to whatever value is stored at that moment.
 * Average costs are absolute values derived from quantity and amount, so the levels must be read
 * after the moves, with stock() for one product or readStock() for a whole document.
 */
#include "purchasing/stock_moves.h"

#include "foundation/store.h"

namespace stock_moves {

// Quantity and amount are rounded to two places before the sum and the sum again after it, so
// 0.005 is added as 0.01. Null columns count as 0, so after a move neither is null. Success is
// judged by whether the UPDATE touched a row.
bool moveStock(Store& store, const QString& product, const Decimal& quantity, const Decimal& amount)
{
    // Stored to the columns' two places, alike on both engines.
    return store.execute(QStringLiteral("UPDATE BM_SP SET KCSL = ROUND(COALESCE(KCSL, 0) + ?, 2), "
                                        "KCJE = ROUND(COALESCE(KCJE, 0) + ?, 2) WHERE BM = ?"),
                         {dbValue(quantity.roundedHalfAwayFromZero(2)),
                          dbValue(amount.roundedHalfAwayFromZero(2)), product}) > 0;
}

std::optional<std::pair<Decimal, Decimal>> stock(Store& store, const QString& product)
{
    const auto row =
        store.firstRow(QStringLiteral("SELECT KCSL, KCJE FROM BM_SP WHERE BM = ?"), {product});
    if (!row)
        return std::nullopt;
    return std::make_pair(Decimal::fromVariant(row->value(0)), Decimal::fromVariant(row->value(1)));
}

StockLevels readStock(Store& store, const QStringList& products)
{
    StockLevels levels;
    QStringList codes = products;
    // Lines without a product code need no lookup. If nothing is left, the loop below does not run
    // and no empty "IN ()" is ever sent.
    codes.removeAll(QString());
    codes.removeDuplicates();
    // A few statements for the whole document rather than one per product.
    constexpr int Chunk = 500;
    // 1200 codes make three statements of 500, 500 and 200 placeholders; mid() stops at the end of
    // the list.
    for (int from = 0; from < codes.size(); from += Chunk) {
        const QStringList part = codes.mid(from, Chunk);
        QVariantList params;
        for (const QString& code : part)
            params << code;
        QSqlQuery q = store.exec(QStringLiteral("SELECT BM, KCSL, KCJE FROM BM_SP WHERE BM IN (%1)")
                                     .arg(QStringList(part.size(), QStringLiteral("?")).join(u',')),
                                 params);
        while (q.next())
            levels.insert(q.value(0).toString(), std::make_pair(Decimal::fromVariant(q.value(1)),
                                                                Decimal::fromVariant(q.value(2))));
    }
    return levels;
}

// Skips zero quantities, which cannot be divided by; averageCostWhereStockIsZero() takes exactly
// those. A stock of 4 worth 10.00 gives a cost of 2.50.
void averageCostWhereStockIsNotZero(Store& store, const StockLevels& levels)
{
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        if (it->first.isZero())
            continue;
        store.execute(QStringLiteral("UPDATE BM_SP SET CBJJ = ? WHERE BM = ?"),
                      {dbValue(it->second.dividedBy(it->first, 2)), it.key()});
    }
}

void averageCostWhereStockIsZero(Store& store, const StockLevels& levels)
{
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        if (!it->first.isZero())
            continue;
        store.execute(QStringLiteral("UPDATE BM_SP SET CBJJ = ? WHERE BM = ?"),
                      {dbValue(it->second), it.key()});
    }
}

// For 10.00 / 3 the units are 100000 and 30000: (20000000 + 30000) / 60000 cuts to 333 cents, that
// is 3.33. As the cut is toward zero, -10.00 / 3 gives -332 cents, or -3.32. A zero quantity would
// divide by zero, so callers must rule it out. The 128-bit type keeps 200 * value from overflowing
// 64 bits.
Decimal centRoundedCost(const Decimal& value, const Decimal& quantity)
{
    // value / quantity / 0.01 + 0.5, cut toward zero, as exact integers of
    // 0.0001 units: cents = trunc((200 * value + quantity) / (2 * quantity)).
    __extension__ typedef __int128 Wide;
    const Wide a = value.units();
    const Wide b = quantity.units();
    const Wide cents = (Wide(200) * a + b) / (Wide(2) * b);
    return Decimal::fromUnits(qint64(cents * 100));
}

// Both balances move in one statement, a null one counting as 0. Unlike in moveStock(), the
// arguments are bound as they come and just the sums are rounded.
void moveSupplier(Store& store, const QString& supplier, const Decimal& total, const Decimal& owed)
{
    store.execute(QStringLiteral("UPDATE BM_GHS SET LJJE = ROUND(COALESCE(LJJE, 0) + ?, 2), "
                                 "ZHQK = ROUND(COALESCE(ZHQK, 0) + ?, 2) WHERE BM = ?"),
                  {dbValue(total), dbValue(owed), supplier});
}

} // namespace stock_moves
