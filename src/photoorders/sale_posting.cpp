/*
 * Applies a sale to the stock figures in BM_SP: linesOf copies product, quantity and unit cost out
 * of the grid, and postStock moves the stock and renews the average cost. The stored row is read
 * again for each line, so a product on two lines builds on its earlier move. A refusal is thrown
 * after the move was written, so the caller must hold a transaction and roll it back.
 */
#include "photoorders/sale_posting.h"

#include "documents/document_form.h"
#include "foundation/row_table_model.h"
#include "foundation/store.h"
#include "purchasing/stock_moves.h"

namespace sale_posting {

namespace {

// A cell that holds no Decimal, such as an empty one, counts as 0.
Decimal decimalOf(const RowTableModel& lines, int row, const QString& field)
{
    const QVariant v = lines.value(row, field);
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

} // namespace

QList<SaleLine> linesOf(const RowTableModel& lines)
{
    QList<SaleLine> result;
    result.reserve(lines.rowCount());
    for (int row = 0; row < lines.rowCount(); ++row)
        result.append({lines.value(row, QStringLiteral("SPBM")).toString(),
                       decimalOf(lines, row, QStringLiteral("SL")),
                       decimalOf(lines, row, QStringLiteral("JJ"))});
    return result;
}

void postStock(Store& store, const QList<SaleLine>& lines, Direction direction, bool refuseNegative)
{
    // Out negates both figures: 3 pieces at 2.50 change the quantity by -3 and the value by -7.50.
    const Decimal sign = Decimal::fromInt(direction == Direction::Out ? -1 : 1);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const SaleLine& line = lines[i];
        const auto product = store.firstRow(
            QStringLiteral("SELECT SLHS, KCSL, KCJE FROM BM_SP WHERE BM = ?"), {line.product});
        if (!product)
            continue; // a product no longer on file moves nothing
        Decimal quantity = Decimal::fromVariant(product->value(1));
        Decimal value = Decimal::fromVariant(product->value(2));
        if (product->value(0).toBool()) {
            stock_moves::moveStock(store, line.product, sign * line.quantity,
                                   sign * (line.unitCost * line.quantity));
            // Read back: the stored sum, as the store rounded it.
            const auto moved = stock_moves::stock(store, line.product);
            quantity = moved->first;
            value = moved->second;
        }
        // A quantity of exactly 0 matches neither branch: there is nothing to divide by, so the
        // old CBJJ stays, and it is not refused.
        if (quantity > Decimal()) {
            store.execute(QStringLiteral("UPDATE BM_SP SET CBJJ = ? WHERE BM = ?"),
                          {dbValue(stock_moves::centRoundedCost(value, quantity)), line.product});
        } else if (refuseNegative && quantity.isNegative()) {
            throw ApprovalStepFailed(QStringLiteral("当前行数量不足，操作后库存将为负！"));
        }
    }
}

} // namespace sale_posting
