/*
 * Puts test categories and products straight into their tables with SQL and reads single columns
 * back. Values are bound to placeholders, but column names become part of the statement. Names
 * that come from a caller are therefore checked against the schema first, and an unknown one
 * throws std::invalid_argument.
 */
#include "support/product_catalogue.h"

#include "foundation/schema.h"
#include "foundation/store.h"

#include <stdexcept>

void addProductCategory(Store& store, const QString& code, const QString& name,
                        const QString& pointsRule)
{
    store.execute(QStringLiteral("INSERT INTO BM_SPLB (BM, MC, JFGZ) VALUES (?, ?, ?)"),
                  {code, name, pointsRule});
}

void addProduct(Store& store, const QString& code, const QString& name, const QString& category,
                const QVariantMap& more)
{
    const TableDef* table = schema::table(QStringLiteral("BM_SP"));
    QStringList names{QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("LB")};
    // A null category becomes a typed null value, while an empty but non-null string is passed on
    // as it is.
    QVariantList values{code, name,
                        category.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                          : QVariant(category)};
    for (auto it = more.constBegin(); it != more.constEnd(); ++it) {
        if (!table->column(it.key()))
            throw std::invalid_argument("no column " + it.key().toStdString());
        names << it.key();
        values << it.value();
    }
    // names and values must have grown in step: one further column gives four names and "?,?,?,?".
    store.execute(
        QStringLiteral("INSERT INTO BM_SP (%1) VALUES (%2)")
            .arg(names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
        values);
}

QVariant productValue(Store& store, const QString& code, const QString& column)
{
    if (!schema::table(QStringLiteral("BM_SP"))->column(column))
        throw std::invalid_argument("no column " + column.toStdString());
    return store.scalar(QStringLiteral("SELECT %1 FROM BM_SP WHERE BM = ?").arg(column), {code});
}
