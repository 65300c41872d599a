#pragma once

#include "foundation/store.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class ColumnType {
    Text,    ///< VARCHAR(length), compared without regard to Latin letter case
    Decimal, ///< money, quantities, prices: NUMERIC(18,2)
    Numeric, ///< points that carry fractions: NUMERIC(18,4)
    Long,    ///< 32-bit integer
    YesNo,   ///< boolean
    Date,    ///< a calendar day
};

struct ColumnDef
{
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0; ///< characters, for Text
    QString label;  ///< the caption grids and reports show
    bool required = false;
};

struct TableDef
{
    QString name;
    QString description;
    QList<ColumnDef> columns;
    QString primaryKey; ///< one column, or empty
    /// Line tables (and package contents) get a surrogate key that keeps
    /// the order in which the rows were stored.
    bool keepsOrder = false;
    QList<QStringList> indexes;

    const ColumnDef* column(const QString& name) const;
    QStringList columnNames() const;
};

/// The one definition of every table. The setup tool, the tests and the
/// account-set upgrade all build on it.
namespace schema {

/// The surrogate key column of order-keeping tables.
inline const QString lineKey = QStringLiteral("LINE_NO");

const QList<TableDef>& tables();
/// The table of that name (any letter case), or nullptr.
const TableDef* table(const QString& name);
/// Whether the name is one of the program's tables; callers that take a
/// table name as an argument check it before building SQL with it.
bool isTable(const QString& name);

QString columnSql(const ColumnDef& column, StoreEngine engine, bool primaryKey = false);
/// Most digits before the point a number column holds (NUMERIC(18,2): 16,
/// NUMERIC(18,4): 14); 0 for columns that are not decimal numbers.
int wholeDigits(ColumnType type);
/// CREATE TABLE and CREATE INDEX statements for one table.
QStringList createStatements(const TableDef& table, StoreEngine engine);
/// Everything a new, empty store needs, in order.
QStringList createStatements(StoreEngine engine);

/// What a store holds of the tables: whether a table, a column or an index
/// (by its name) is there. Names are matched without regard to letter case.
bool storeHasTable(const Store& store, const QString& table);
bool storeHasColumn(const Store& store, const QString& table, const QString& column);
bool storeHasIndex(const Store& store, const QString& index);
/// The tables ("GG_JB") and columns ("BM_KH.HQ") of the definition that the
/// store lacks: a data file of an older release, before its upgrade.
QStringList missingFrom(const Store& store);

/// Master tables whose `BM` codes are kept unique.
QStringList masterTables();
/// The tables that take part in import and export, with their descriptions.
QList<QPair<QString, QString>> exchangeTables();

} // namespace schema
