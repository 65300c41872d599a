#pragma once

#include "documents/document_form.h"

/// The payment voucher: it settles a supplier's approved purchase receipts
/// and returns, line by line ("本次付款"), and lowers the supplier's payable
/// balance by what is paid.
class SettlementRules : public DocumentRules
{
public:
    static DocumentType paymentType();

    /// The kind of a settled document: its line text, its table and how a
    /// settled amount moves its `QK` (+1: `QK` falls by the line; -1: rises).
    struct Settled
    {
        QString lineType; ///< "采购入库单"
        QString table;    ///< "RKD_ZB"
        QString paidColumn;
        int direction;
    };
    static const QList<Settled>& settled();

    QList<GridColumn> lineColumns() const override;
    void fillLine(DocumentForm& form, int row, const QSqlRecord& product) override;
    bool lineEdited(DocumentForm& form, int row, const QString& field) override;
    bool recomputeTotals(DocumentForm& form) override;
    void loaded(DocumentForm& form) override;
    void counterpartChosen(DocumentForm& form) override;
    QList<std::pair<QString, QStringList>> documentsToLock(const DocumentForm& form) const override;
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

    /// Whether choosing the counterpart (or loading) refills the lines.
    bool fillsLines() const { return m_fillLines; }
    /// The stored lines, then one line per open document of the counterpart.
    void fillLines(DocumentForm& form);

    /// Why a settlement of `paid` on a line that owes `owed` is refused
    /// (empty when it is not): it may not go past what the document still
    /// owes, nor the other way.
    static QString refusal(const QString& number, const Decimal& owed, const Decimal& paid);

private:
    bool m_fillLines = false;
};
