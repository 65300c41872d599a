#pragma once
// A few categories and products for the tests of the product windows.

#include <QString>
#include <QVariant>
#include <QVariantMap>

class Store;

void addProductCategory(Store& store, const QString& code, const QString& name,
                        const QString& pointsRule = {});
/// A product with the given code, name and category (none when `category` is
/// a null QString) and any further columns of BM_SP by name.
void addProduct(Store& store, const QString& code, const QString& name, const QString& category,
                const QVariantMap& more = {});
/// A product's stored value of one column.
QVariant productValue(Store& store, const QString& code, const QString& column);
