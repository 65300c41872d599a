#include "purchasing/stock_moves.h"

#include "foundation/store.h"

namespace stock_moves {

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

namespace {

std::optional<std::pair<Decimal, Decimal>> readOnce(Store& store, const QString& product,
                                                    StockReadings* readings)
{
    if (!readings)
        return stock(store, product);
    const auto found = readings->find(product);
    if (found != readings->end())
        return found->second;
    return readings->emplace(product, stock(store, product)).first->second;
}

} // namespace

void averageCostWhereStockIsNotZero(Store& store, const QStringList& products,
                                    StockReadings* readings)
{
    for (const QString& product : products) {
        const auto s = readOnce(store, product, readings);
        if (!s || s->first.isZero())
            continue;
        store.execute(QStringLiteral("UPDATE BM_SP SET CBJJ = ? WHERE BM = ?"),
                      {dbValue(s->second.dividedBy(s->first, 2)), product});
    }
}

void averageCostWhereStockIsZero(Store& store, const QStringList& products,
                                 StockReadings* readings)
{
    for (const QString& product : products) {
        const auto s = readOnce(store, product, readings);
        if (!s || !s->first.isZero())
            continue;
        store.execute(QStringLiteral("UPDATE BM_SP SET CBJJ = ? WHERE BM = ?"),
                      {dbValue(s->second), product});
    }
}

void moveSupplier(Store& store, const QString& supplier, const Decimal& total, const Decimal& owed)
{
    store.execute(QStringLiteral("UPDATE BM_GHS SET LJJE = ROUND(COALESCE(LJJE, 0) + ?, 2), "
                                 "ZHQK = ROUND(COALESCE(ZHQK, 0) + ?, 2) WHERE BM = ?"),
                  {dbValue(total), dbValue(owed), supplier});
}

} // namespace stock_moves
