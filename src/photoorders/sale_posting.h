#pragma once

#include "foundation/decimal.h"

#include <QList>
#include <QString>

class RowTableModel;
class Store;

/// The stock step of a sale's approval, shared by the photo order and the
/// sales return: stock-tracked products move, every line's product takes its
/// new average cost, and negative stock is refused where the workstation
/// forbids it. Relative to the stored rows, inside the caller's transaction.
namespace sale_posting {

struct SaleLine
{
    QString product;  ///< SPBM
    Decimal quantity; ///< SL
    Decimal unitCost; ///< JJ
};

enum class Direction {
    Out, ///< approving an order, or unapproving a return
    In,  ///< unapproving an order, or approving a return
};

/// The lines of a document's line grid (SPBM, SL, JJ; empty counts as 0).
QList<SaleLine> linesOf(const RowTableModel& lines);

/// For each line from the last to the first: a stock-tracked product (SLHS)
/// moves KCSL by SL and KCJE by JJ × SL; then every line's product whose
/// KCSL is above 0 takes CBJJ := the cent rounding of KCJE ÷ KCSL. With
/// `refuseNegative` ([xsd] NOFKC) a product left below 0 throws
/// ApprovalStepFailed("当前行数量不足，操作后库存将为负！"), the caller's
/// transaction then undoing every move. Lines of products not on file are
/// skipped.
void postStock(Store& store, const QList<SaleLine>& lines, Direction direction,
               bool refuseNegative);

} // namespace sale_posting
