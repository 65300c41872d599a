#pragma once

#include "foundation/decimal.h"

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
/// CBJJ := KCJE / KCSL for the products whose stock is not 0 (step "not
/// zero") or CBJJ := KCJE for those whose stock is 0 (step "zero").
void averageCostWhereStockIsNotZero(Store& store, const QStringList& products);
void averageCostWhereStockIsZero(Store& store, const QStringList& products);
/// LJJE += total, ZHQK += owed for the supplier.
void moveSupplier(Store& store, const QString& supplier, const Decimal& total, const Decimal& owed);

} // namespace stock_moves
