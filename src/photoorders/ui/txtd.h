#pragma once

#include "documents/ui/document_window.h"
#include "photoorders/sales_return.h"

class QComboBox;

/// "销售退货单": the document frame with the customer (member lookup, price
/// level), the refund box and the return's totals.
class Txtd : public DocumentWindow
{
    Q_OBJECT
public:
    /// `chooseMember` opens the member picker for the tag with a search text
    /// (several members match a typed code).
    Txtd(WindowHost& main, DocumentPickers pickers,
         std::function<void(const QString& tag, const QString& search)> chooseMember,
         QWidget* parent = nullptr);

    SalesReturnRules& rules() { return form().rules<SalesReturnRules>(); }

protected:
    void arrangeHeader(HeaderBoxes& header) override;
    QSize openingSize(const QSize& workArea) const override;
    void headerShown() override;
    void approvalShown(bool approved) override;
    void newRequested() override;
    void approvalRequested(bool approve) override;
    void counterpartTyped(const QString& code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRefund();
    void showCustomerName();

    std::function<void(const QString&, const QString&)> m_chooseMember;
    QComboBox* m_priceLevel = nullptr;
    QLineEdit* m_total = nullptr;
    QLineEdit* m_refund = nullptr;
    QLineEdit* m_owed = nullptr;
    QLineEdit* m_repaid = nullptr;
    QLineEdit* m_points = nullptr;
    QString m_refundTyped; ///< the refund box's last text that was taken
};
