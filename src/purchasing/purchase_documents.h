#pragma once

#include "documents/document_form.h"

/// The purchase receipt and the purchase return: the same lines and totals,
/// stock in or out and the supplier's balances up or down on approval.
class PurchaseRules : public DocumentRules
{
public:
    enum class Kind { Receipt, Return };

    explicit PurchaseRules(Kind kind) : m_kind(kind) {}

    static DocumentType receiptType();
    static DocumentType returnType();
    /// The header column of the amount paid (receipt) or received back (return).
    QString paidColumn() const;

    QList<GridColumn> lineColumns() const override;
    void fillLine(DocumentForm& form, int row, const QSqlRecord& product) override;
    void lineEdited(DocumentForm& form, int row, const QString& field) override;
    void recomputeTotals(DocumentForm& form) override;
    void loaded(DocumentForm& form) override;
    bool quickSelectInStockOnly() const override { return m_kind == Kind::Return; }
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

    /// The paid-amount box gets the focus: from now on its changes move the
    /// outstanding amount; an empty box is filled with the total.
    void paidAmountEntered(DocumentForm& form);
    /// Typing in the paid-amount box.
    void paidAmountChanged(DocumentForm& form, const QString& text);
    bool isEnteringPayment() const { return m_enteringPayment; }

    /// A line's amount: quantity × price under cent rounding, less a further
    /// 0.01 when negative.
    static Decimal lineAmount(const Decimal& quantity, const Decimal& price);

private:
    void updateOutstanding(DocumentForm& form);

    Kind m_kind;
    bool m_enteringPayment = false;
};
