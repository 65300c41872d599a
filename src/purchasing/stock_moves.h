#pragma once

#include "foundation/decimal.h"

#include <QString>
#include <QStringList>
#include <map>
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
/// The stock of products as read by the average-cost steps: the two steps of
/// one approval share it, as nothing between them moves stock.
using StockReadings = std::map<QString, std::optional<std::pair<Decimal, Decimal>>>;
/// CBJJ := KCJE / KCSL for the products whose stock is not 0 (step "not
/// zero") or CBJJ := KCJE for those whose stock is 0 (step "zero"). A
/// product is read only when `readings` does not have it yet.
void averageCostWhereStockIsNotZero(Store& store, const QStringList& products,
                                    StockReadings* readings = nullptr);
void averageCostWhereStockIsZero(Store& store, const QStringList& products,
                                 StockReadings* readings = nullptr);
/// LJJE += total, ZHQK += owed for the supplier.
void moveSupplier(Store& store, const QString& supplier, const Decimal& total, const Decimal& owed);

} // namespace stock_moves
