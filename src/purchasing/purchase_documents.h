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
    bool lineEdited(DocumentForm& form, int row, const QString& field) override;
    bool recomputeTotals(DocumentForm& form) override;
    void loaded(DocumentForm& form) override;
    bool quickSelectInStockOnly() const override { return m_kind == Kind::Return; }
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

    /// The paid-amount box gets the focus: from now on its changes move the
    /// outstanding amount; an empty box is filled with the total.
    void paidAmountEntered(DocumentForm& form);
    /// Typing in the paid-amount box. Text that is not a number (or one
    /// beyond the column) is refused with its message and changes nothing;
    /// false then. A lone sign or point, the start of a number, is let be.
    bool paidAmountChanged(DocumentForm& form, const QString& text);
    bool isEnteringPayment() const { return m_enteringPayment; }

    /// A line's amount: the exact quantity × price under cent rounding, less
    /// a further 0.01 when negative; nullopt when out of range.
    static std::optional<Decimal> lineAmount(const Decimal& quantity, const Decimal& price);

private:
    bool updateOutstanding(DocumentForm& form);
    QString paidTitle() const;
    static void refuse(DocumentForm& form, const QString& message);

    Kind m_kind;
    bool m_enteringPayment = false;
};
