#pragma once

#include "foundation/decimal.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class Store;

/// The changes approvals make to products' stock and average cost, and to
/// suppliers' balances; relative to the stored values, so that two
/// workstations never overwrite each other's moves.
namespace stock_moves {

/// KCSL += quantity, KCJE += amount (both may be negative). False when the
/// product does not exist.
bool moveStock(Store& store, const QString& product, const Decimal& quantity,
               const Decimal& amount);
/// The stored stock quantity and amount of a product, or nothing.
std::optional<std::pair<Decimal, Decimal>> stock(Store& store, const QString& product);
/// Stored stock quantity and amount by product code (as stored).
using StockLevels = QMap<QString, std::pair<Decimal, Decimal>>;
/// The stock of the products after their moves, each read once; products
/// not on file are left out.
StockLevels readStock(Store& store, const QStringList& products);
/// CBJJ := KCJE / KCSL for the products whose stock is not 0 (step "not
/// zero") or CBJJ := KCJE for those whose stock is 0 (step "zero"), from
/// levels read after the moves.
void averageCostWhereStockIsNotZero(Store& store, const StockLevels& levels);
void averageCostWhereStockIsZero(Store& store, const StockLevels& levels);
/// The studio's cent rounding of value ÷ quantity (quantity not 0),
/// computed exactly: the average cost of a stock-take or a sale.
Decimal centRoundedCost(const Decimal& value, const Decimal& quantity);
/// LJJE += total, ZHQK += owed for the supplier.
void moveSupplier(Store& store, const QString& supplier, const Decimal& total, const Decimal& owed);

} // namespace stock_moves
