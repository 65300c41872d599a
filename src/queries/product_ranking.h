#pragma once

#include "foundation/decimal.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class TDM_CS;
class UserDialogs;

/// The product ranking "商品销售排行": the products and services on the
/// lines of the approved photo orders of a date range, totalled per
/// product and ranked by amount, quantity or profit. Sales only: returns
/// are not netted out, as the window's titles (销售数量, 销售金额) say.
class ProductRanking : public QObject
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("商品销售排行");

    enum class Measure { Amount, Quantity, Profit };

    /// One product of the table, its texts cut to their field lengths.
    struct Product
    {
        QString code;    ///< SPBM, at most 10 characters
        QString name;    ///< SPMC, 20
        QString barcode; ///< TXM, 10
        QString model;   ///< XH, 10
        QString unit;    ///< DW, 10
        Decimal quantity;
        Decimal amount;
        Decimal profit;
        std::optional<int> rank;
    };

    ProductRanking(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }
    /// The table in the order shown.
    const std::vector<Product>& products() const { return m_products; }

    /// "汇总[&H]": the table afresh, in product code order, without ranks.
    /// A store error is shown and the table stays as it was.
    bool query(QDate from, QDate to);
    /// A ranking button: the largest value gets rank 1; equal values get
    /// consecutive ranks, the one listed later in code order first. The
    /// profit ranking needs the cost right "10" (it does nothing without).
    void rankBy(Measure measure);
    /// Whether the logged-in employee sees the profit ("10").
    bool mayRankByProfit() const;

    /// The day the date boxes start at.
    QDate today() const;

    bool exportRows();
    /// "打印[&P]": the plain table, centred heading, today's date and the
    /// page number at the foot, A4 landscape.
    void print();

private:
    void show();

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
    /// In code order as read; rankBy() leaves it so.
    std::vector<Product> m_read;
    std::vector<Product> m_products;
};
