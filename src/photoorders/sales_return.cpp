/*
 * Rules of the sales return: they set up its form, keep its refund figures in step and post its
 * approval to stock and to the member. The line arithmetic comes from SalesLineRules, steered by
 * lineOptions(), while type() describes the tables and behaviour to the form. createForm() joins
 * rules and form, and newReturn() then starts a document with the default customer. A
 * recomputation of the totals resets the refund SF and the amount owed QK, after which
 * refundEntered() and refundChanged() adjust them. approve() drives the form's approval and then
 * the follow-up steps, while applyApproval() does the writes to the store.
 */
#include "photoorders/sales_return.h"

#include "cash/settlement_documents.h"
#include "foundation/cash_drawer.h"
#include "foundation/data_module.h"
#include "foundation/settings.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "photoorders/sale_posting.h"

#include <QRegularExpression>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kTitle = QStringLiteral("提示");

} // namespace

// lineOptions() runs before the base class is built, so it must not read any member.
SalesReturnRules::SalesReturnRules() : SalesLineRules(lineOptions()) {}

SalesLineOptions SalesReturnRules::lineOptions()
{
    SalesLineOptions o;
    o.lineTable = QStringLiteral("XTD_MX");
    o.hasArea = false;
    // Half a cent goes to the even neighbour: 0.125 becomes 0.12 and 0.135 becomes 0.14.
    o.fillRounding = SalesLineOptions::FillRounding::HalfEven;
    o.discountOnlyWhereAllowed = false;
    // A product whose average cost CBJJ is 0 enters the line at cost 0, even when its purchase
    // price JJ is 5.
    o.costFallsBackToPurchasePrice = false;
    o.mayChangePrices = true;
    return o;
}

DocumentType SalesReturnRules::type()
{
    DocumentType t;
    t.windowClass = QStringLiteral("Txtd");
    t.caption = u("销售退货单");
    t.typeCode = QStringLiteral("XTD");
    t.templateCode = QStringLiteral("xtd");
    t.headerTable = QStringLiteral("XTD_ZB");
    // The same table is named in lineOptions(); the two must stay equal.
    t.lineTable = QStringLiteral("XTD_MX");
    t.counterpart =
        CounterpartSpec{QStringLiteral("KHBM"), QStringLiteral("KHMC"), QStringLiteral("BM_KH")};
    t.onNew = DocumentType::OnNew::Nothing; // newReturn() sets the default customer
    t.closeTest = DocumentType::CloseTest::UnsavedFlag;
    t.noLinesMessage = u("请先选择商品！");
    t.dropLinesWithoutProduct = true;
    t.stepsNumbers = true;
    t.rereadsHeaderOnSave = false;
    t.approvalMessageTitle = u("提示：");
    t.approvalFailureWarns = true;
    // Which cash-up counted the refund: only the cash-up and the approval write it.
    t.stageColumns << QStringLiteral("JB");
    return t;
}

// The form takes ownership of the rules, so the pointer handed out through rulesOut is only good
// while the form lives. Pass null when it isn't wanted.
std::unique_ptr<DocumentForm> SalesReturnRules::createForm(TDM_CS& dataModule, UserDialogs& dialogs,
                                                           SalesReturnRules** rulesOut)
{
    auto rules = std::make_unique<SalesReturnRules>();
    // Taken before the move below, which leaves the unique_ptr empty.
    SalesReturnRules* raw = rules.get();
    auto form = std::make_unique<DocumentForm>(dataModule, dialogs, type(), std::move(rules));
    raw->attach(*form);
    if (rulesOut)
        *rulesOut = raw;
    return form;
}

// Needs the finished form, since it applies the employee's rights to the line grid and reads the
// company settings through it.
void SalesReturnRules::attach(DocumentForm& form)
{
    TDM_CS& dm = form.dataModule();
    form.lines().applyRights([&dm](const QString& right) { return dm.HasPermission(right); });
    readCompanySettings(form);
}

// Returns false when the form has no document after newDocument(); the customer is then left
// untouched.
bool SalesReturnRules::newReturn(DocumentForm& form)
{
    readCompanySettings(form);
    form.newDocument();
    if (!form.hasDocument())
        return false;
    // The default customer is a convenience: if the store can't be read, the return still opens
    // with the header as newDocument() left it.
    try {
        if (const auto company = form.dataModule().store().firstRow(
                QStringLiteral("SELECT MR_KH, MR_KHMC FROM BM_GSXX"))) {
            form.setHeader(QStringLiteral("KHBM"), company->value(0).toString());
            form.setHeader(QStringLiteral("KHMC"), company->value(1).toString());
        }
    } catch (const StoreError&) {
    }
    if (isWalkIn(form))
        setPriceLevel(QStringLiteral("0"));
    // Looks the member up by the code in the header, so it has to follow the KHBM assignment
    // above. The signal comes after it, so that listeners see the customer already filled in.
    loadMember(form);
    Q_EMIT form.documentChanged();
    return true;
}

// Clears the entry flag, so that setting SF on a loaded return leaves its stored QK alone until
// refundEntered() is called. A null HK becomes 0 for the later subtraction.
void SalesReturnRules::loaded(DocumentForm& form)
{
    m_enteringRefund = false;
    if (form.header(QStringLiteral("HK")).isNull())
        form.setHeader(QStringLiteral("HK"), 0);
}

// The code is already a chosen one, so it goes through the exact lookup and not the fuzzy search
// for typed text. With no code, only the member data is read again.
void SalesReturnRules::counterpartChosen(DocumentForm& form)
{
    const QString code = form.headerText(QStringLiteral("KHBM"));
    if (code.isEmpty()) {
        loadMember(form);
        return;
    }
    customerPicked(form, code);
}

// Each recomputation replaces a refund typed earlier with the new total and sets QK to 0. False
// means that the base totals or one of the header values was refused.
bool SalesReturnRules::recomputeTotals(DocumentForm& form)
{
    if (!SalesLineRules::recomputeTotals(form))
        return false;
    // A return starts out fully refunded.
    return form.setHeader(QStringLiteral("SF"), form.header(QStringLiteral("ZJE"))) &&
           form.setHeader(QStringLiteral("QK"), QVariant::fromValue(Decimal()));
}

// Owed is ZJE less SF less HK, never below 0. With ZJE 100, SF 60 and HK 10, QK becomes 30; with
// SF 120 the result of -30 is stored as 0. An empty SF leaves the whole total owed, and a null
// total gives 0.
bool SalesReturnRules::updateOwed(DocumentForm& form)
{
    if (form.header(QStringLiteral("ZJE")).isNull())
        return form.setHeader(QStringLiteral("QK"), QVariant::fromValue(Decimal()));
    const Decimal total = form.headerDecimal(QStringLiteral("ZJE"));
    std::optional<Decimal> owed = total;
    if (!form.header(QStringLiteral("SF")).isNull()) {
        owed = total.minus(form.headerDecimal(QStringLiteral("SF")));
        if (owed)
            owed = owed->minus(form.headerDecimal(QStringLiteral("HK")));
    }
    // Either subtraction may have left the range; QK then keeps its old value and the caller has
    // to deal with the failure.
    if (!owed)
        return false;
    // A refund above the value returned owes the customer nothing more.
    return form.setHeader(QStringLiteral("QK"),
                          QVariant::fromValue(owed->isNegative() ? Decimal() : *owed));
}

// Marks the start of refund entry, from which point refundChanged() also updates QK. An empty SF
// is first filled with the total, or with 0 when there is none.
void SalesReturnRules::refundEntered(DocumentForm& form)
{
    m_enteringRefund = true;
    if (form.header(QStringLiteral("SF")).isNull()) {
        const QVariant total = form.header(QStringLiteral("ZJE"));
        form.setHeader(QStringLiteral("SF"),
                       total.isNull() ? QVariant::fromValue(Decimal()) : total);
    }
    updateOwed(form);
}

// Takes the refund box's text as it changes. Empty text stores a null SF; false means the text was
// refused and the header holds its former values.
bool SalesReturnRules::refundChanged(DocumentForm& form, const QString& text)
{
    const QString typed = text.trimmed();
    bool outOfRange = false;
    std::optional<Decimal> refund;
    if (!typed.isEmpty()) {
        refund = Decimal::parse(typed, &outOfRange);
        if (!refund) {
            // Lets a number be begun: "-", "+", "." or "-." can't be parsed yet, but they pass
            // without a warning and leave SF as it was. Something like "12a" doesn't match and is
            // refused.
            static const QRegularExpression numberBegun(QStringLiteral("^[+-]?\\.?$"));
            if (!outOfRange && numberBegun.match(typed).hasMatch())
                return true;
            form.dialogs().message(outOfRange ? RowTableModel::outOfRangeMessage()
                                              : u("“实付”只能输入数字！"),
                                   kTitle, UserDialogs::Icon::Warning);
            return false;
        }
    }
    // Both values are kept because SF is written before updateOwed() can fail; restoring them
    // together keeps refund and owed amount consistent.
    const QVariant refundBefore = form.header(QStringLiteral("SF"));
    const QVariant owedBefore = form.header(QStringLiteral("QK"));
    form.setHeader(QStringLiteral("SF"), refund ? QVariant::fromValue(*refund) : QVariant());
    if (!m_enteringRefund)
        return true;
    if (!updateOwed(form)) {
        form.setHeader(QStringLiteral("SF"), refundBefore);
        form.setHeader(QStringLiteral("QK"), owedBefore);
        form.dialogs().message(RowTableModel::outOfRangeMessage(), kTitle,
                               UserDialogs::Icon::Warning);
        return false;
    }
    return true;
}

// Failure is reported by throwing ApprovalStepFailed. The check for a settled refund comes before
// any write and outside the try block, so its reason reaches the user without the general failure
// text in front.
void SalesReturnRules::applyApproval(DocumentForm& form, bool approve, UserDialogs&)
{
    // The header and lines are the stored ones here: the frame read them
    // again inside the approval's transaction.
    TDM_CS& dm = form.dataModule();
    Store& store = dm.store();
    const QString failure = approve ? u("审核通过失败！") : u("取消审核失败！");
    const QString member = form.headerText(QStringLiteral("KHBM"));
    // A refund a receipt voucher paid out stays tied to this return until
    // that voucher is cancelled.
    if (!approve)
        if (const QString why =
                SettlementRules::settledRefusal(store, QStringLiteral("销售退货单"), form.number(),
                                                form.headerDecimal(QStringLiteral("HK")));
            !why.isEmpty())
            throw ApprovalStepFailed(why);
    try {
        // A return puts goods back; cancelling it takes them out again.
        sale_posting::postStock(store, sale_posting::linesOf(form.lines()),
                                approve ? sale_posting::Direction::In
                                        : sale_posting::Direction::Out,
                                dm.context().settings.flag(keys::XsdForbidNegativeStock));
        store.execute(QStringLiteral("UPDATE BM_KH SET ZJRQ = ? WHERE BM = ?"),
                      {form.header(QStringLiteral("RQ")).toDate(), member});
        // Refunded afresh: the next cash-up counts it, also after an earlier one had.
        if (approve)
            store.execute(QStringLiteral("UPDATE XTD_ZB SET JB = NULL WHERE ID = ?"),
                          {form.number()});
        // The opposite of a sale: approving takes the value, the points and
        // the refund still owed off the member.
        dm.RecalcMember(member, !approve, form.headerDecimal(QStringLiteral("ZJE")),
                        form.headerDecimal(QStringLiteral("QK")),
                        form.headerDecimal(QStringLiteral("JF")));
    } catch (const ApprovalStepFailed& e) {
        // Adds which action failed to the message and carries the lock-timeout mark along, so that
        // the caller can still tell a timeout from other failures.
        throw ApprovalStepFailed(failure + e.message(), e.isLockTimeout());
    } catch (const StoreError& e) {
        throw ApprovalStepFailed(failure + e.message(), e.isLockTimeout());
    }
}

// Returns false when the save before a cancel or the approval itself fails, and none of the
// follow-up steps run then.
bool SalesReturnRules::approve(DocumentForm& form, bool approve)
{
    // A cancel saves first as an approval does (the frame saves before
    // approving); without the right the frame refuses before anything is written.
    if (!approve && form.dataModule().HasPermission(QStringLiteral("12")) && !form.bc())
        return false;
    if (!form.Shtg(approve))
        return false;
    if (form.lines().rowCount() == 0) {
        form.dialogs().message(u("当前单据存在丢失明细风险！"), kTitle, UserDialogs::Icon::Warning);
        form.bc();
    }
    const Settings& settings = form.dataModule().context().settings;
    if (settings.flag(keys::XsdPrintAfterPayment))
        form.print();
    if (settings.flag(keys::XsdDrawerAfterPayment))
        CashDrawer(form.dataModule().context(), form.dialogs()).OpenCashDrawer();
    // Has to stay last: printing works on the return just handled, which newReturn() replaces with
    // a fresh one.
    if (settings.flag(keys::XsdNewAfterApproval))
        newReturn(form);
    return true;
}
