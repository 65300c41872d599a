#pragma once

#include "documents/ui/document_window.h"
#include "memberaccounts/points_redemption.h"

class QLabel;
class WindowHost;

/// "兑换积分单": the points redemption on the document frame, with the
/// member's redeemable points ("可兑换积分：") and the document's points
/// ("总积分："); the gifts come from the points-product picker.
class TDXJFD : public DocumentWindow
{
    Q_OBJECT
public:
    TDXJFD(WindowHost& main, DocumentPickers pickers, QWidget* parent = nullptr);

    PointsRedemptionRules& rules() { return form().rules<PointsRedemptionRules>(); }

protected:
    void arrangeHeader(HeaderBoxes& header) override;
    QSize openingSize(const QSize& workArea) const override;
    void headerShown() override;

private:
    QLabel* m_redeemableLabel = nullptr;
    QLineEdit* m_redeemable = nullptr;
    QLineEdit* m_points = nullptr;
};
