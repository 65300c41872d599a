#pragma once

#include "photoorders/sales_lines.h"

#include <memory>

/// The sales return ("销售退货单", XTD): goods taken back from a customer.
/// The photo order's line arithmetic with the return's differences (cost
/// from CBJJ alone, the half-to-even fill, no area, a discount typed on any
/// line); a return starts fully refunded; approving it puts stock back and
/// takes its value off the member, cancelling puts that back.
class SalesReturnRules : public SalesLineRules
{
public:
    SalesReturnRules();

    static DocumentType type();
    static SalesLineOptions lineOptions();
    /// The return's logic for the logged-in employee: the cost and margin
    /// columns withheld without "10", the company's discount and points
    /// setting read.
    static std::unique_ptr<DocumentForm> createForm(TDM_CS& dataModule, UserDialogs& dialogs,
                                                    SalesReturnRules** rules = nullptr);
    /// The same for the form a window made with these rules.
    void attach(DocumentForm& form);

    /// "新增[&A]": the company's discount and points setting read again, the
    /// next number, the default customer with its discount and price level.
    /// False when no document could be started.
    bool newReturn(DocumentForm& form);

    /// The refund box ("实付：") gets the focus: from now on its changes move
    /// the refund still owed; an empty refund is filled with the total.
    void refundEntered(DocumentForm& form);
    /// Typing in the refund box. Text that is not a number (or one beyond
    /// the column) is refused with its message and changes nothing; false
    /// then. A lone sign or point, the start of a number, is let be.
    bool refundChanged(DocumentForm& form, const QString& text);
    bool isEnteringRefund() const { return m_enteringRefund; }

    /// "审核通过" (true) and "取消审核" (false) with what follows a done
    /// approval in both directions: the lost-lines warning, printing
    /// ([xsd] skdy), the cash drawer ([xsd] tcqx) and a new return ([xsd] zdkd).
    bool approve(DocumentForm& form, bool approve);

    bool recomputeTotals(DocumentForm& form) override;
    void loaded(DocumentForm& form) override;
    /// The member picker's choice: the member read exactly by its code.
    void counterpartChosen(DocumentForm& form) override;
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;

private:
    bool updateOwed(DocumentForm& form);

    bool m_enteringRefund = false;
};
