#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "reports/engine/report_data.h"

#include <QList>
#include <QPair>
#include <memory>

class TDM_CS;
class UserDialogs;

/// The logic of the stock list "库存明细表": products by category prefix,
/// with or without zero stock, the filter, the footers, the cost and value
/// columns behind their rights, export, print and save.
class StockList
{
public:
    static QString caption() { return QStringLiteral("库存明细表"); }
    /// The tree's root stands for every category.
    static QString allCategories() { return QStringLiteral("%"); }

    StockList(TDM_CS& dataModule, UserDialogs& dialogs);

    RowTableModel& rows() { return *m_rows; }
    RowFilterModel& shown() { return *m_shown; }

    /// Codes and names of the categories in code order.
    QList<QPair<QString, QString>> categories();
    /// Hides the average cost without right "10" and the stock value without "11".
    void applyRights();

    /// Lists the products whose category starts with the code, leaving out
    /// those with no stock unless asked for.
    void list(const QString& categoryCode, bool includeZeroStock);
    const QString& category() const { return m_category; }
    bool includesZeroStock() const { return m_includeZero; }
    void setFilterText(const QString& text) { m_shown->setFilterText(text); }

    bool exportRows();
    /// The "kc_kcdtb" template in the preview, or the rows as a table when
    /// it cannot be used.
    void print();
    ReportData reportData() const;
    bool save();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    std::unique_ptr<RowTableModel> m_rows;
    std::unique_ptr<RowFilterModel> m_shown;
    QString m_category = allCategories();
    bool m_includeZero = false;
};
