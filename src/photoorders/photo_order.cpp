/*
 * Adds to the general document form what a photo order needs: its tables and messages, the
 * defaults of a new order, quick entry of quantities and packages, and the effects of the shooting
 * approval. createForm joins the rules to a form that then owns them. newOrder brings that form to
 * an unused number and fills in customer and staff, while loaded fills the dates and flags of an
 * order not yet saved. The approval checks the stored order first, then moves stock, the member's
 * figures and the payment, and reports a refusal by throwing.
 */
#include "photoorders/photo_order.h"

#include "foundation/data_module.h"
#include "foundation/schema.h"
#include "foundation/settings.h"
#include "foundation/store.h"
#include "foundation/text_checks.h"
#include "foundation/user_dialogs.h"
#include "photoorders/sale_posting.h"

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The staff fields New sets to the logged-in employee.
const char* const kStaff[] = {"JBR", "ZDR", "SYR", "HQR", "SYZL", "HZR"};

} // namespace

PhotoOrderRules::PhotoOrderRules(bool mayChangePrices)
    : SalesLineRules(lineOptions(mayChangePrices))
{
}

SalesLineOptions PhotoOrderRules::lineOptions(bool mayChangePrices)
{
    SalesLineOptions o;
    o.lineTable = QStringLiteral("XSD_MX");
    o.hasArea = true;
    o.fillRounding = SalesLineOptions::FillRounding::Cents;
    o.discountOnlyWhereAllowed = true;
    o.mayChangePrices = mayChangePrices;
    return o;
}

DocumentType PhotoOrderRules::type()
{
    DocumentType t;
    t.windowClass = QStringLiteral("Txsd");
    t.caption = u("照相取件单");
    // newOrder draws its numbers under this code, so it has to stay equal to the code of the
    // number counter.
    t.typeCode = QStringLiteral("XSD");
    t.templateCode = QStringLiteral("xsd"); // the code the installation stores in GG_DJ
    t.headerTable = QStringLiteral("XSD_ZB");
    t.lineTable = QStringLiteral("XSD_MX");
    t.counterpart =
        CounterpartSpec{QStringLiteral("KHBM"), QStringLiteral("KHMC"), QStringLiteral("BM_KH")};
    t.onNew = DocumentType::OnNew::Nothing; // newOrder() sets the default customer
    t.closeTest = DocumentType::CloseTest::UnsavedFlag;
    t.noLinesMessage = u("请先选择商品！");
    t.productNotFoundMessage = u("您输入的编码不存在0！");
    t.quickSelectNoneMessage = u("您输入的商品不存在！");
    t.quickSelectFailedMessage = u("您输入的编码不存在3！");
    t.dropLinesWithoutProduct = true;
    t.stepsNumbers = true;
    t.rereadsHeaderOnSave = false;
    t.approvalMessageTitle = u("提示：");
    t.approvalFailureWarns = true;
    // An order whose appointment is approved has taken a payment.
    t.deleteRefusingFlags = {QStringLiteral("SH"), QStringLiteral("YYSH")};
    // The stages' payments and flags, and what receipt vouchers settle.
    for (const char* column : {"YYSH", "YYSK", "YYSK_RQ", "YYSK_FS", "SS", "SS_RQ", "SS_FS", "QX",
                               "QXSK", "QXSK_RQ", "QXSK_FS", "WC", "HK", "QK", "SK", "ZL"})
        t.stageColumns << QString::fromLatin1(column);
    return t;
}

std::unique_ptr<DocumentForm> PhotoOrderRules::createForm(TDM_CS& dataModule, UserDialogs& dialogs,
                                                          PhotoOrderRules** rulesOut)
{
    auto rules = std::make_unique<PhotoOrderRules>(dataModule.HasPermission(QStringLiteral("14")));
    // Taken before the move below empties the unique_ptr. The form owns the rules from then on, so
    // the pointer given out through rulesOut must not be used after the form is gone.
    PhotoOrderRules* raw = rules.get();
    auto form = std::make_unique<DocumentForm>(dataModule, dialogs, type(), std::move(rules));
    // Has to wait until the form exists, since it reaches the lines and the data module through
    // it.
    raw->prepare(*form);
    if (rulesOut)
        *rulesOut = raw;
    return form;
}

void PhotoOrderRules::prepare(DocumentForm& form)
{
    guardEdits(form);
    TDM_CS& dm = form.dataModule();
    form.lines().applyRights([&dm](const QString& right) { return dm.HasPermission(right); });
    readCompanySettings(form);
}

QList<GridColumn> PhotoOrderRules::lineColumns() const
{
    // The light 3-D face colour marks what the user cannot type into.
    const QColor face(0xe3, 0xe3, 0xe3);
    QList<GridColumn> columns = SalesLineRules::lineColumns();
    for (GridColumn& c : columns) {
        if (c.readOnly && !c.hidden)
            c.fillColor = face;
    }
    return columns;
}

bool PhotoOrderRules::newOrder(DocumentForm& form)
{
    // The frame says why when no number can be drawn, and keeps the order
    // shown; that order must then not be stepped through.
    try {
        // The number returned is not used; the call only shows whether one can be drawn, before
        // newDocument is asked to replace the order on screen.
        form.dataModule().NextDocumentNumber(type().typeCode);
    } catch (const StoreError& e) {
        form.dialogs().error(e.message());
        return false;
    }
    form.newDocument();
    if (!form.hasDocument())
        return false;
    // A number that already holds lines is skipped; the counter may lag behind
    // orders saved elsewhere.
    for (int tries = 0; tries < 100000 && !form.isNewDocument(); ++tries) {
        if (!form.stepNumber(1))
            return false;
    }
    // If the tries run out, an existing order is on screen, and the defaults below would overwrite
    // its customer and staff.
    if (!form.isNewDocument())
        return false;

    // The default customer is a convenience: when the company row is missing or cannot be read,
    // the new order goes on without one.
    try {
        if (const auto company = form.dataModule().store().firstRow(
                QStringLiteral("SELECT MR_KH, MR_KHMC FROM BM_GSXX"))) {
            form.setHeader(QStringLiteral("KHBM"), company->value(0).toString());
            form.setHeader(QStringLiteral("KHMC"), company->value(1).toString());
        }
    } catch (const StoreError&) {
    }
    // Placed after the default customer is written, so that this test and loadMember act on the
    // header as it now stands.
    if (isWalkIn(form))
        setPriceLevel(QStringLiteral("0"));
    loadMember(form);

    const QString me = form.dataModule().login().employeeName;
    // An employee who is not among the form's handlers leaves the staff fields empty, so no name
    // outside that list gets into the order.
    const bool known = form.handlers().contains(me);
    for (const char* column : kStaff)
        form.setHeader(QString::fromLatin1(column), known ? me : QString());
    return true;
}

bool PhotoOrderRules::focusCustomerOnNew(DocumentForm& form) const
{
    return form.dataModule().context().settings.flag(keys::XsdAskCardAfterNew);
}

void PhotoOrderRules::loaded(DocumentForm& form)
{
    // An order already saved keeps its own dates and flags; the defaults below would overwrite
    // them.
    if (!form.isNewDocument())
        return;
    // A fresh order: the pickup day and time from the company, opened now.
    const QDateTime now = form.dataModule().context().clock.now();
    // These starting values stand when the company row is missing or unreadable: pickup is then
    // today, with no time. With QXTS at 7, an order opened on the 3rd is due on the 10th.
    qint64 pickupDays = 0;
    QVariant pickupTime;
    try {
        if (const auto company = form.dataModule().store().firstRow(
                QStringLiteral("SELECT QXTS, QXSJ FROM BM_GSXX"))) {
            pickupDays = company->value(0).toLongLong();
            pickupTime = company->value(1);
        }
    } catch (const StoreError&) {
    }
    form.setHeader(QStringLiteral("QXRQ"), now.date().addDays(pickupDays));
    form.setHeader(QStringLiteral("QXSJ"), pickupTime);
    form.setHeader(QStringLiteral("SJ"), now.time().toString(QStringLiteral("hh:mm")));
    form.setHeader(QStringLiteral("YYRQ"), now.date());
    // Saved, an order is in none of its stages.
    for (const char* flag : {"YYSH", "QX", "WC"})
        form.setHeader(QString::fromLatin1(flag), QStringLiteral("F"));
}

// Applies a typed number as the quantity of a line and returns true only when the edit is
// accepted. A false result means the text was not used as a quantity.
bool PhotoOrderRules::quickQuantity(DocumentForm& form, int row, const QString& text)
{
    if (!form.hasDocument() || row < 0 || row >= form.lines().rowCount() || !IsNumberText(text))
        return false;
    const std::optional<Decimal> quantity = Decimal::parse(text);
    // The limit is exclusive: 100 and 100.5 pass, 101 does not.
    if (!quantity || *quantity >= Decimal::fromInt(101))
        return false;
    // Only a line still at quantity 1 is changed, so typing 5 on a line that holds 3 is refused.
    // The type is compared first because value() on a variant that cannot be converted would
    // quietly give a default Decimal.
    const QVariant current = form.lines().value(row, QStringLiteral("SL"));
    if (current.metaType() != QMetaType::fromType<Decimal>() ||
        current.value<Decimal>() != Decimal::fromInt(1))
        return false;
    return form.editLine(row, QStringLiteral("SL"), QVariant::fromValue(*quantity));
}

// An empty list means that there are no packages; nullopt means that they could not be read.
std::optional<QStringList> PhotoOrderRules::packageNames(DocumentForm& form) const
{
    try {
        QStringList names;
        QSqlQuery q =
            form.dataModule().store().exec(QStringLiteral("SELECT MC FROM BM_TXLB ORDER BY BM"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

bool PhotoOrderRules::addPackage(DocumentForm& form, const QString& packageName)
{
    if (!form.hasDocument())
        return false;
    struct Item
    {
        QString code;
        QVariant quantity;
        QVariant price;
    };
    // The whole package is read before the first line is inserted, so a database error leaves the
    // order untouched.
    QList<Item> items;
    try {
        Store& store = form.dataModule().store();
        const auto package =
            store.firstRow(QStringLiteral("SELECT BM FROM BM_TXLB WHERE MC = ?"), {packageName});
        // An unknown name returns false without a message, unlike a database error, which is
        // shown.
        if (!package)
            return false;
        QSqlQuery q =
            store.exec(QStringLiteral("SELECT BM, SL, DJ FROM BM_TX WHERE LB = ? ORDER BY %1")
                           .arg(schema::lineKey),
                       {package->value(0).toString()});
        while (q.next())
            items.append({q.value(0).toString(), q.value(1), q.value(2)});
    } catch (const StoreError& e) {
        form.dialogs().error(e.message());
        return false;
    }
    RowTableModel& lines = form.lines();
    for (const Item& item : items) {
        const int row = form.insertLine();
        if (row < 0 || !form.setLineProduct(row, item.code))
            continue; // said so, and the line is gone
        // Charged the package's price and quantity; the line keeps its discount.
        const QVariant price = QVariant::fromValue(Decimal::fromVariant(item.price));
        // Written before the quantity is edited, so that the edit already finds the package's
        // price on the line.
        lines.setValue(row, QStringLiteral("ZQDJ"), price);
        if (!form.editLine(row, QStringLiteral("SL"),
                           QVariant::fromValue(Decimal::fromVariant(item.quantity))))
            continue;
        // The package's price is the program's, not one typed over.
        const QVariant before = lines.value(row, QStringLiteral("DJ"));
        if (lines.setValue(row, QStringLiteral("DJ"), price))
            form.lineEdited(row, QStringLiteral("DJ"), before);
    }
    // Written even when some items were skipped. The field holds one name, so adding a second
    // package replaces the first.
    form.setHeader(QStringLiteral("TXMC"), packageName);
    return true;
}

bool PhotoOrderRules::doublePoints(DocumentForm& form)
{
    // times may give no result; the points then stay as they were and the caller gets false.
    const std::optional<Decimal> points =
        form.headerDecimal(QStringLiteral("JF")).times(Decimal::fromInt(2));
    return points && form.setHeader(QStringLiteral("JF"), QVariant::fromValue(*points));
}

bool PhotoOrderRules::halvePoints(DocumentForm& form)
{
    // Nothing is rounded here: 15 points become 7.5.
    const Decimal points = form.headerDecimal(QStringLiteral("JF")) / Decimal::fromInt(2);
    return form.setHeader(QStringLiteral("JF"), QVariant::fromValue(points));
}

void PhotoOrderRules::applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs)
{
    // The plain input carries no payment, so an approval through this entry is refused below; a
    // reversal goes through.
    applyApprovalWith(form, approve, ApprovalInput(), dialogs);
}

void PhotoOrderRules::applyApprovalWith(DocumentForm& form, bool approve,
                                        const ApprovalInput& input, UserDialogs&)
{
    const PaidStage& stage = paidStage(OrderStage::Shooting);
    const QString failed = approve ? stage.failed : stage.reversalFailed;
    // Null when the input is not a ShootingApproval. A reversal can do without it: unbook then
    // gets a null day, which it does not write because the shooting's description leaves
    // reversalDates off.
    const auto* shooting = dynamic_cast<const ShootingApproval*>(&input);
    // Thrown outside the try block, so the failure text is not put in front of itself by the
    // handlers at the end.
    if (approve && !shooting)
        throw ApprovalStepFailed(failed);
    Store& store = form.dataModule().store();
    const QString number = form.number();
    // The frame read the stored header and lines under the document's lock.
    const StoredOrder order(form.headerValues());
    const QString member = form.headerText(QStringLiteral("KHBM"));
    const Decimal total = form.headerDecimal(QStringLiteral("ZJE"));
    const Decimal points = form.headerDecimal(QStringLiteral("JF"));
    const QVariant orderDay = form.header(QStringLiteral("RQ"));
    const QString storedValue = u("充值抵扣");
    // An approval follows the choice that came with its payment; a reversal without such input
    // reads the setting instead.
    const bool refuseNegative =
        shooting ? shooting->refuseNegativeStock
                 : form.dataModule().context().settings.flag(keys::XsdForbidNegativeStock);
    // The checks come before the first write. A later step can still fail, for instance on stock,
    // and nothing in this method undoes what was written by then; that is left to the caller.
    try {
        // The shooting's own conditions have an empty refusal, so the user sees just the failure
        // text when the order has moved on.
        if (const StageCondition* unmet = stage_payment::unmet(
                approve ? stage.conditions : stage.reversalConditions, order, store))
            throw ApprovalStepFailed(unmet->refusal);
        // A lambda, so the balance is queried only when the payment is taken from the stored
        // value.
        const auto memberValue = [&] {
            return Decimal::fromVariant(
                store.scalar(QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = ?"), {member}));
        };
        if (approve) {
            const stage_payment::Booking& paid = shooting->payment;
            // The method text alone decides whether the stored value pays. A balance of 200 covers
            // a payment of exactly 200; 200.01 is refused.
            const bool fromStoredValue = paid.method == storedValue;
            // The member's stored value as it is now, under the frame's lock,
            // not as the window read it.
            if (fromStoredValue && paid.amount > memberValue())
                throw ApprovalStepFailed(u("当前客户账务余额不足以支付！"));
            sale_posting::postStock(store, sale_posting::linesOf(form.lines()),
                                    sale_posting::Direction::Out, refuseNegative);
            // Computed once and used for both the member's figures and the order's QK, so the two
            // agree: a total of 500 with 100 paid at the appointment and 150 now gives 250 in
            // both, if HK is 0.
            const Decimal owed = stage.owedAfter(order, paid.amount);
            form.dataModule().RecalcMember(member, true, total, owed, points);
            stage_payment::book(store, stage, number, paid, owed);
            // The shooting has paysArrears off, so this moves only the stored value, and a cash
            // payment changes nothing here. The debt has already gone to RecalcMember.
            stage_payment::moveMember(store, member, stage_payment::Move::Pay, paid.amount,
                                      fromStoredValue, stage.paysArrears, true, orderDay);
        } else {
            // The same lines as at the approval, now posted back in.
            sale_posting::postStock(store, sale_posting::linesOf(form.lines()),
                                    sale_posting::Direction::In, refuseNegative);
            // The arrears as stored: receipt vouchers may have lowered them since.
            form.dataModule().RecalcMember(member, false, total,
                                           form.headerDecimal(QStringLiteral("QK")), points);
            // The amount and method come from the stored order, not from the input: the money
            // returns the way it was paid. An order paid in cash changes no stored value, and ZJRQ
            // stays because refundDatesMember is off.
            stage_payment::moveMember(store, member, stage_payment::Move::Refund,
                                      order.amount(stage.amount),
                                      order.text(stage.method) == storedValue, stage.paysArrears,
                                      stage.refundDatesMember, orderDay);
            // The order without its shooting payment; SS_RQ and SS_FS stay.
            stage_payment::unbook(store, stage, number, shooting ? shooting->payment.day : QDate(),
                                  stage.owedAfterReversal(order));
        }
    } catch (const ApprovalStepFailed& e) {
        // Puts the stage's failure text before the reason, as in "审核通过失败！当前客户账务余额不足以支付！", and
        // passes the lock timeout mark on so that the caller can still tell that case apart.
        throw ApprovalStepFailed(failed + e.message(), e.isLockTimeout());
    } catch (const StoreError& e) {
        throw ApprovalStepFailed(failed + e.message(), e.isLockTimeout());
    }
}
