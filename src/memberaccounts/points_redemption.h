#pragma once

#include "documents/document_form.h"

#include <optional>

/// "兑换积分单" (`TDXJFD`): a member exchanges points for gifts of the
/// points-product list `BM_JFSP`. A document on the shared frame without
/// prices: a line's points are the gift's points per unit × quantity; the
/// approval needs the member's redeemable points ("可兑换积分：", as read when
/// the member was chosen) to cover the document's, then takes them off
/// `SYJF`, adds them to `DXJF` and takes the gifts off their stock; the
/// cancel (right "12", checked by the frame) puts all of it back.
class PointsRedemptionRules : public DocumentRules
{
public:
    /// The member picker's and the points-product picker's tag of the window.
    static constexpr const char* PickerTag = "TDXD";

    static DocumentType type();

    QList<GridColumn> lineColumns() const override;
    void fillLine(DocumentForm& form, int row, const QSqlRecord& product) override;
    bool lineEdited(DocumentForm& form, int row, const QString& field) override;
    bool recomputeTotals(DocumentForm& form) override;
    void loaded(DocumentForm& form) override;
    void counterpartChosen(DocumentForm& form) override;
    bool approvalAllowed(DocumentForm& form, bool approve) override;
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

    /// "可兑换积分：": the member's `SYJF` when the member was chosen for this
    /// document; empty for a document loaded by its number.
    std::optional<Decimal> redeemablePoints() const { return m_redeemable; }

private:
    std::optional<Decimal> m_redeemable;
    /// The document the figure was read for.
    QString m_redeemableNumber;
};
