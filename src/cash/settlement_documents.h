#pragma once

#include "documents/document_form.h"

class Store;

/// The receipt and payment vouchers: they settle a counterpart's open
/// documents line by line ("本次收款", "本次付款"). The receipt voucher
/// settles a member's photo orders and sales returns and lowers the member's
/// arrears (and stored value, when paid from it); the payment voucher
/// settles a supplier's approved purchase receipts and returns and lowers
/// the supplier's payable balance by what is paid.
class SettlementRules : public DocumentRules
{
public:
    enum class Kind { Receipt, Payment };

    explicit SettlementRules(Kind kind = Kind::Payment) : m_kind(kind) {}

    static DocumentType receiptType();
    static DocumentType paymentType();
    Kind kind() const { return m_kind; }

    /// The kind of a settled document: its line text, its table and how a
    /// settled amount moves its `QK` (+1: `QK` falls by the line; -1: rises).
    struct Settled
    {
        QString lineType; ///< "采购入库单"
        QString table;    ///< "RKD_ZB"
        QString paidColumn;
        int direction;
        QString openCondition; ///< which of them are settled ("SH = 'T'")
        /// Whether a document's debt is in the counterpart's balance now
        /// (a photo order's only from its shooting approval on).
        QString inBalanceCondition;
    };
    static const QList<Settled>& settled(Kind kind);

    QList<GridColumn> lineColumns() const override;
    void fillLine(DocumentForm& form, int row, const QSqlRecord& product) override;
    bool lineEdited(DocumentForm& form, int row, const QString& field) override;
    bool recomputeTotals(DocumentForm& form) override;
    void loaded(DocumentForm& form) override;
    void counterpartChosen(DocumentForm& form) override;
    QList<std::pair<QString, QStringList>> documentsToLock(const DocumentForm& form) const override;
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

    /// "使用预存款抵扣欠款" (receipt voucher): the total moves to `CS`, taken
    /// from the member's stored value, and `SS` becomes 0; unticked the
    /// other way.
    void setUseStoredValue(DocumentForm& form, bool on);
    bool usesStoredValue() const { return m_useStoredValue; }
    /// The member's stored value `ZHYE` ("TYE"), empty without a member.
    std::optional<Decimal> storedValue(DocumentForm& form) const;

    /// Whether choosing the counterpart (or loading) refills the lines.
    bool fillsLines() const { return m_fillLines; }
    /// The stored lines, then one line per open document of the counterpart.
    void fillLines(DocumentForm& form);

    /// Why a settlement of `paid` on a line that owes `owed` is refused
    /// (empty when it is not): it may not go past what the document still
    /// owes, nor the other way.
    static QString refusal(const QString& number, const Decimal& owed, const Decimal& paid);

    /// The approved vouchers that settled the document (its line type and
    /// number), as "收款单“X”"; empty when none.
    static QStringList settlingVouchers(Store& store, const QString& lineType,
                                        const QString& number);
    /// Why the approval of a document that vouchers settled (`HK` not 0)
    /// may not be cancelled, nor the document deleted, naming the vouchers;
    /// empty when nothing was settled.
    static QString settledRefusal(Store& store, const QString& lineType, const QString& number,
                                  const Decimal& repaid);

private:
    Kind m_kind;
    bool m_fillLines = false;
    bool m_useStoredValue = false;
};
