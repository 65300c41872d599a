#pragma once

#include "documents/document_form.h"

/// The stock-take sheet: book quantity and value per product, the counted
/// quantity, and the gains and losses that approval adds to the stock.
class StockTakeRules : public DocumentRules
{
public:
    static DocumentType type();

    QList<GridColumn> lineColumns() const override;
    void fillLine(DocumentForm& form, int row, const QSqlRecord& product) override;
    bool lineEdited(DocumentForm& form, int row, const QString& field) override;
    bool recomputeTotals(DocumentForm& form) override;
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

    /// "生 成": a line per product (only those with stock unless
    /// `includeZeroStock`), after the lines already there. A store error
    /// stops it with a message; the lines appended so far stay.
    int generate(DocumentForm& form, bool includeZeroStock);

    /// The cost after a count: KCJE / KCSL under cent rounding (÷ 0.01 + 0.5,
    /// cut toward zero, × 0.01), computed exactly.
    static Decimal centRoundedCost(const Decimal& value, const Decimal& quantity);
};
