#pragma once

#include "photoorders/paid_stages.h"
#include "photoorders/sales_lines.h"

#include <QDate>
#include <memory>
#include <optional>

/// The photo order ("照相取件单", XSD): its document type, a new order with
/// its defaults, the customer, the quantity shortcut of quick select,
/// packages and double points, on the sales line arithmetic.
class PhotoOrderRules : public SalesLineRules
{
public:
    explicit PhotoOrderRules(bool mayChangePrices);

    static DocumentType type();
    static SalesLineOptions lineOptions(bool mayChangePrices);
    /// The order's logic for the logged-in employee: the price columns
    /// editable only with the right "14", the cost and margin columns
    /// withheld without "10", typed discounts guarded, the company's
    /// discount and points setting read.
    static std::unique_ptr<DocumentForm> createForm(TDM_CS& dataModule, UserDialogs& dialogs,
                                                    PhotoOrderRules** rules = nullptr);
    /// The same for a form made elsewhere (the order window's frame) on these rules.
    void prepare(DocumentForm& form);
    /// The sales line columns, the read-only ones drawn in the light 3-D face colour.
    QList<GridColumn> lineColumns() const override;

    /// "新增[&A]" (F1): the next number that holds no lines, the default
    /// customer with its balances and discount, the staff lists set to the
    /// logged-in employee. False when no number could be drawn.
    bool newOrder(DocumentForm& form);
    /// After New: the customer code takes the focus rather than quick select
    /// ([xsd] KH_SK "T", a card reader types the code).
    bool focusCustomerOnNew(DocumentForm& form) const;

    /// The quick-select box's text as the quantity of the current line: a
    /// number (IsNumberText) below 101 while the line's quantity is exactly 1.
    /// True when taken (the caller clears the box); false: search it.
    bool quickQuantity(DocumentForm& form, int row, const QString& text);

    /// The package chooser's items (BM_TXLB.MC); nullopt when they cannot be
    /// read (the chooser then says "您没有设置套系").
    std::optional<QStringList> packageNames(DocumentForm& form) const;
    /// A package chosen: its products appended in their order, each charged
    /// the package's price and quantity; TXMC := the name. False when there
    /// is no such package.
    bool addPackage(DocumentForm& form, const QString& packageName);

    /// "双倍积分" and "取消双倍".
    bool doublePoints(DocumentForm& form);
    bool halvePoints(DocumentForm& form);

    void loaded(DocumentForm& form) override;

    /// What the shooting stage hands to its approval (DocumentForm::Shtg):
    /// the checkout's payment and whether negative stock is refused ([xsd]
    /// NOFKC); the reversal takes the latter alone.
    struct ShootingApproval : ApprovalInput
    {
        stage_payment::Booking payment; ///< SS, SS_FS, SS_RQ, SK, ZL
        bool refuseNegativeStock = false;
    };
    /// The shooting approval's effects on the stored order, inside the
    /// frame's transaction: stock and average cost, RecalcMember, the
    /// payment with SK and ZL and the stored value for "充值抵扣"; reversed,
    /// all of it undone, SS 0 and QK without it. Only the shooting stage
    /// approves: without its payment an approval is refused, so no order is
    /// marked approved without it.
    void applyApprovalWith(DocumentForm& form, bool approve, const ApprovalInput& input,
                           UserDialogs& dialogs) override;
    void applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs) override;
};
