// Every balance the documents move, against a plain model: seeded random
// operations through the documents' logic (photo orders through their stages
// and back, sales returns, top-ups, points redemptions and adjustments,
// receipt and payment vouchers, purchase receipts and returns, stock-takes,
// each approved, cancelled and deleted in any order; fractional quantities,
// typed discounts and members moving between levels by their points), and
// after each one the members', products', gifts' and suppliers' stored
// figures equal the model's to the cent, every member's arrears equal what
// the stored shot orders still owe less what the stored approved returns
// still owe (and a supplier's, the receipts less the returns); a voucher
// lists exactly the documents the model has open, and a stage's checkout
// offers what the model says is owed. A failure names the seed and the
// shortest list of operations that still shows it. QINGHE_LEDGER_OPERATIONS
// and QINGHE_LEDGER_SEED make longer or other runs.
#include "cash/settlement_documents.h"
#include "memberaccounts/member_topup.h"
#include "memberaccounts/points_adjustment.h"
#include "memberaccounts/points_redemption.h"
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_stages.h"
#include "photoorders/sales_return.h"
#include "purchasing/purchase_documents.h"
#include "purchasing/stock_moves.h"
#include "purchasing/stock_take.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include "foundation/store.h"

#include <QRandomGenerator>
#include <QTest>
#include <map>

namespace {

// Keeps a second set of books beside the real store and compares the two after each operation.
// LedgerModelTest draws a list of Op from a seed; LedgerRun::apply hands each one to a handler by
// its kind, which drives the real document code, repeats the effect on plain structs and leaves
// compare to read the tables back. The model lists and the vectors of open windows share indices,
// so both must grow together, and setUp has to run before the first apply. On a mismatch the list
// is replayed on fresh stores with operations dropped, to find a short one that still fails.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

Decimal cents(qint64 c)
{
    // A Decimal unit is a hundredth of a cent: 12345 cents become 1234500 units, which is 123.45.
    // The reverse, units() / 100, is used wherever a random share of an amount is drawn.
    return Decimal::fromUnits(c * 100);
}

// The payment methods as the checkout takes them. Cancelling a stage compares the remembered
// method with this one to decide whether money goes back to the member's stored value.
const QString kStoredValue = u("充值抵扣");
const QString kCash = u("现金");
// The four line types a voucher's DJLX column holds. Together with the document number they
// identify a document, since the number alone may occur under several types.
const QString kOrderLine = u("销售出库单");
const QString kReturnLine = u("销售退货单");
const QString kPurchaseLine = u("采购入库单");
const QString kPurchaseReturnLine = u("采购退货单");
// The position in this list also picks the member's row in setUp's opening table, and position 0
// is the member whose level stays fixed. The product list below is tied to the stock table in the
// same way.
const QStringList kMembers{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")};
// 0105 keeps no stock count (SLHS off).
const QStringList kProducts{QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("0103"),
                            QStringLiteral("0104"), QStringLiteral("0105")};
const QStringList kSuppliers{QStringLiteral("S01"), QStringLiteral("S02")};

// The order of the values carries meaning: they index the name table and the performed counters,
// and operations() treats Appoint to CancelAppointment as one range with its own weight. A new
// kind needs a name at the same position and a case in apply, and Count has to stay last.
enum class Kind {
    NewOrder,
    Appoint,
    Shoot,
    Pickup,
    ReversePickup,
    CancelShooting,
    CancelAppointment,
    DeleteOrder,
    TopUp,
    CancelTopUp,
    Purchase,
    PurchaseReturn,
    CancelPurchase,
    StockTake,
    SalesReturn,
    CancelSalesReturn,
    ReceiptVoucher,
    PaymentVoucher,
    CancelVoucher,
    Redemption,
    CancelRedemption,
    PointsAdjustment,
    DeleteDocument,
    Count
};

// Looks the name up by position. Count has no entry, so it must not be passed.
const char* kindName(Kind k)
{
    static const char* names[] = {"NewOrder",
                                  "Appoint",
                                  "Shoot",
                                  "Pickup",
                                  "ReversePickup",
                                  "CancelShooting",
                                  "CancelAppointment",
                                  "DeleteOrder",
                                  "TopUp",
                                  "CancelTopUp",
                                  "Purchase",
                                  "PurchaseReturn",
                                  "CancelPurchase",
                                  "StockTake",
                                  "SalesReturn",
                                  "CancelSalesReturn",
                                  "ReceiptVoucher",
                                  "PaymentVoucher",
                                  "CancelVoucher",
                                  "Redemption",
                                  "CancelRedemption",
                                  "PointsAdjustment",
                                  "DeleteDocument"};
    return names[int(k)];
}

// Member levels by total points: lower bound, upper bound (0: none), multiplier.
struct LevelRow
{
    const char* code;
    const char* name;
    const char* discount;
    // The upper bound is exclusive: a total of 40 belongs to the second level, not the first.
    int from, below;
};
// Each row starts where the one before it ends, so a total of zero or more falls in exactly one
// level.
const LevelRow kLevels[] = {{"01", "普通会员", "1", 0, 40},
                            {"02", "银卡会员", "0.95", 40, 120},
                            {"03", "金卡会员", "0.88", 120, 0}};

// Quantities of the lines, whole and fractional; discounts typed over.
const char* const kQuantities[] = {"1", "2", "3", "0.5", "1.5", "2.25"};
// Three entries against the six values saleLines draws, so a discount is typed over for half of
// the draws.
const char* const kTypedDiscounts[] = {"0.8", "0.85", "0.95"};

// One operation: its kind and raw random numbers, resolved against the
// state when it runs, so that any sub-list of operations is still valid.
struct Op
{
    Kind kind;
    // What the numbers mean is up to the handler; most take a to pick the party or the document
    // and cut the rest into choices. Handlers draw no random numbers of their own, so a replay of
    // the same list makes the same choices.
    quint32 a, b, c, d;
    QString text() const
    {
        return QStringLiteral("%1(%2,%3,%4,%5)")
            .arg(QString::fromLatin1(kindName(kind)))
            .arg(a)
            .arg(b)
            .arg(c)
            .arg(d);
    }
};

// Named after the BM_KH columns that compare reads. setUp fills the six figures by position, so
// their order must match the opening table.
struct MemberModel
{
    Decimal LJXF, ZJF, DXJF, SYJF, ZHYE, ZHQK;
    // Arrears from before the run, which no stored document explains. compare adds them when it
    // sums up the documents.
    Decimal openingZHQK;
    // Mirrors TSJ in the member's row. When set, recalcMember moves the level and its multiplier
    // with the total points.
    bool autoLevel = false;
    QString level;
    Decimal ZK = Decimal::fromInt(1);
};
// Stock quantity, stock value, average unit cost and list price. setUp fills them by position from
// the stock table.
struct ProductModel
{
    Decimal KCSL, KCJE, CBJJ, price;
    // Mirrors SLHS. Sales and sales returns leave the stock of an untracked product alone, while
    // purchases and stock-takes move it all the same.
    bool tracked = true;
};
// The total of approved receipts less approved returns, and what is still owed to the supplier.
// Both start at zero, so the payable can be rebuilt from the documents alone.
struct SupplierModel
{
    Decimal LJJE, ZHQK;
};
struct OrderLine
{
    QString product;
    // On a sale or a sales return unitCost is the product's average at the moment the line was
    // added. It is kept here because the average may move before the goods do, and because a
    // cancel has to bring back the same value that went out.
    Decimal quantity, unitCost;
};
struct OrderModel
{
    QString number, member;
    QList<OrderLine> lines;
    // YYSK, SS and QXSK are what was paid at the appointment, the shooting and the pickup, HK is
    // what vouchers settled, and QK is what the order still owes as its stages and vouchers leave
    // it. QK stays zero until a stage is approved; owedOf works the sum out at any time.
    Decimal total, points, YYSK, SS, QXSK, HK, QK;
    // How each stage was paid, needed when it is cancelled: cash leaves the stored value alone, a
    // payment from stored value is put back.
    QString YYSK_FS, SS_FS, QXSK_FS;
    bool appointed = false, shot = false, picked = false, deleted = false;
};
struct PurchaseModel
{
    bool isReturn = false;
    QString number, supplier;
    QList<OrderLine> lines; // unitCost: the price
    // Both are kept positive for receipts and returns alike. A voucher lists a return with a minus
    // sign, and settle turns it round: a return owing 30 is settled by -30, which leaves owed 0
    // and HK 30.
    Decimal total, owed, HK;
    bool approved = false, deleted = false;
};
struct ReturnModel
{
    QString number, member;
    QList<OrderLine> lines;
    // owed is the part of the refund not paid out, which the studio owes the member. It lowers the
    // member's arrears when the return is approved.
    Decimal total, points, owed, HK;
    bool approved = false, deleted = false;
};
// What an approved voucher settled: the document (its number and kind) and BCSK.
struct VoucherModel
{
    bool receipt = true;
    QString counterpart;
    // Document number, line type and settled amount, the amount negative for returns. A cancel
    // replays this list with the opposite sign, so lines settled with zero do no harm in it.
    QList<std::tuple<QString, QString, Decimal>> settled;
    // Stays zero unless a receipt voucher is paid from the member's stored value, and then equals
    // the total.
    Decimal total, fromStoredValue;
    bool approved = false, deleted = false;
};
struct RedemptionModel
{
    QString member;
    Decimal points;
    // Pieces by gift code. Two lines may name the same gift, and the stock has to cover both
    // together.
    QMap<QString, Decimal> gifts;
    bool approved = false, deleted = false;
};
struct TopUpModel
{
    QString member;
    // The total includes the bonus, as both go into the stored value.
    Decimal total, points;
    bool approved = false, deleted = false;
};

struct OrderWindow
{
    // Declared before the stages, which are built on references to the form and its rules. Members
    // are destroyed in reverse order, so the stages go first.
    std::unique_ptr<DocumentForm> form;
    // Handed out by createForm and not owned here.
    PhotoOrderRules* rules = nullptr;
    std::unique_ptr<PhotoOrderStages> stages;
    // Counted by the signal handler and set to zero by payStage before it asks for a stage, so
    // that it can tell one request from none or from two.
    int checkouts = 0;
    Decimal offered; ///< what the last checkout was opened with
};

// One run of operations on a fresh store, the model beside it.
class LedgerRun
{
public:
    /// `faultyModel`: the model forgets the pickup's arrears, to show a wrong rule is caught.
    LedgerRun(testsupport::Engine engine, bool faultyModel) : f(engine), m_faulty(faultyModel) {}

    // Must be empty before setUp is called, as run() checks; otherwise there is no store to work
    // on.
    QString unavailable() const { return f.unavailableReason(); }

    // Writes the same opening figures to the store and to the model, so that the first compare
    // starts from agreement. Any change to a seeded row has to be made on both sides.
    void setUp()
    {
        Store& s = f.store();
        s.execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('001', ?, "
                                 "'zhang', 'QX-12,14,15,')"),
                  {u("张经理")});
        f.loginAs(QStringLiteral("001"), u("张经理"), QStringLiteral("QX-12,14,15,"));
        // Few frames: a redemption may find them gone.
        s.execute(QStringLiteral("INSERT INTO BM_JFSP (BM, MC, DW, JF, KCSL) VALUES "
                                 "('J01', ?, ?, 20, 4), ('J02', ?, ?, 5, 60)"),
                  {u("相框"), u("个"), u("钥匙扣"), u("个")});
        // The stock inserted just above. At 20 points a frame and four frames in all, a redemption
        // can fail for lack of points as well as for lack of gifts.
        gifts[QStringLiteral("J01")] = Decimal::fromInt(4);
        gifts[QStringLiteral("J02")] = Decimal::fromInt(60);
        for (const LevelRow& l : kLevels)
            s.execute(QStringLiteral("INSERT INTO BM_KHJB (BM, MC, ZK, QJF, ZJF) VALUES "
                                     "(?, ?, ?, ?, ?)"),
                      {QString::fromLatin1(l.code), u(l.name),
                       dbValue(*Decimal::parse(QString::fromLatin1(l.discount))), l.from, l.below});
        // 10 yuan earn a point.
        s.execute(QStringLiteral("UPDATE BM_GSXX SET TZK = 1, XJF = 10"));
        // 0001 keeps its level; 0002 and 0003 move with their points.
        const char* opening[][6] = {{"1000", "20", "5", "15", "500", "12.5"},
                                    {"0", "0", "0", "0", "0", "0"},
                                    {"250.75", "30", "10", "20", "99.99", "0"}};
        // Row i of the opening table belongs to kMembers[i].
        for (int i = 0; i < kMembers.size(); ++i) {
            MemberModel m{*Decimal::parse(QString::fromLatin1(opening[i][0])),
                          *Decimal::parse(QString::fromLatin1(opening[i][1])),
                          *Decimal::parse(QString::fromLatin1(opening[i][2])),
                          *Decimal::parse(QString::fromLatin1(opening[i][3])),
                          *Decimal::parse(QString::fromLatin1(opening[i][4])),
                          *Decimal::parse(QString::fromLatin1(opening[i][5]))};
            m.openingZHQK = m.ZHQK;
            // The first member keeps the level whatever the points do; the other two follow them.
            m.autoLevel = i > 0;
            // The opening totals of 20, 0 and 30 points all lie below 40, so the first level is
            // the right one for each member from the start.
            m.level = u(kLevels[0].name);
            s.execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, JP, JG, JB, ZK, LJXF, ZJF, DXJF, "
                                     "SYJF, ZHYE, ZHQK, TSJ) VALUES (?, ?, 'HY', ?, ?, 1, ?, ?, ?, "
                                     "?, ?, ?, ?)"),
                      {kMembers[i], QString(u("会员") + kMembers[i]), u("原价"), m.level,
                       dbValue(m.LJXF), dbValue(m.ZJF), dbValue(m.DXJF), dbValue(m.SYJF),
                       dbValue(m.ZHYE), dbValue(m.ZHQK), m.autoLevel});
            members[kMembers[i]] = m;
        }
        // Quantity, value, average cost and list price. The second row does not multiply back: 3
        // at 10.33 are 30.99, not 31, so a cost worked out from the average shows its rounding.
        // The third starts with no stock, so a sale takes it below zero.
        const char* stock[][4] = {{"10", "300", "30", "120"},
                                  {"3", "31", "10.33", "33.33"},
                                  {"0", "0", "0", "58.8"},
                                  {"7", "51.45", "7.35", "19.9"},
                                  {"4", "10", "2.5", "66.6"}};
        for (int i = 0; i < kProducts.size(); ++i) {
            ProductModel p{*Decimal::parse(QString::fromLatin1(stock[i][0])),
                           *Decimal::parse(QString::fromLatin1(stock[i][1])),
                           *Decimal::parse(QString::fromLatin1(stock[i][2])),
                           *Decimal::parse(QString::fromLatin1(stock[i][3]))};
            s.execute(
                QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LSJ, CBJJ, JJ, TDZ, TJF, "
                               "SLHS, KCSL, KCJE) VALUES (?, ?, 'SP', ?, ?, 0, ?, ?, ?, ?, ?)"),
                {kProducts[i], QString(u("相册") + kProducts[i]), dbValue(p.price), dbValue(p.CBJJ),
                 true, true, true, dbValue(p.KCSL), dbValue(p.KCJE)});
            p.tracked = kProducts[i] != QLatin1String("0105");
            // The insert above switches the count on for each product; this sets it to what the
            // model assumes, off for 0105.
            s.execute(QStringLiteral("UPDATE BM_SP SET SLHS = ? WHERE BM = ?"),
                      {p.tracked, kProducts[i]});
            products[kProducts[i]] = p;
        }
        for (const QString& code : kSuppliers) {
            s.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
                      {code, QString(u("供货商") + code)});
            suppliers[code] = SupplierModel{};
        }
    }

    /// Empty when the operation ran and every figure agrees; else what differs.
    QString apply(const Op& op)
    {
        // lastMessage reads the newest entry, so messages of earlier operations must be gone or a
        // silent refusal would be explained by an old text.
        f.dialogs.entries.clear();
        // Set by the handlers once they have carried out their case, which includes several
        // refusals they expect.
        m_acted = false;
        QString why;
        switch (op.kind) {
        case Kind::NewOrder:
            why = newOrder(op);
            break;
        case Kind::Appoint:
        case Kind::Shoot:
        case Kind::Pickup:
            why = payStage(op);
            break;
        case Kind::ReversePickup:
        case Kind::CancelShooting:
        case Kind::CancelAppointment:
            why = cancelStage(op);
            break;
        case Kind::DeleteOrder:
            why = deleteOrder(op);
            break;
        case Kind::DeleteDocument:
            why = deleteDocument(op);
            break;
        case Kind::TopUp:
            why = topUp(op);
            break;
        case Kind::CancelTopUp:
            why = cancelTopUp(op);
            break;
        case Kind::Purchase:
        case Kind::PurchaseReturn:
            why = purchase(op);
            break;
        case Kind::CancelPurchase:
            why = cancelPurchase(op);
            break;
        case Kind::StockTake:
            why = stockTake(op);
            break;
        case Kind::SalesReturn:
            why = salesReturn(op);
            break;
        case Kind::CancelSalesReturn:
            why = cancelSalesReturn(op);
            break;
        case Kind::ReceiptVoucher:
        case Kind::PaymentVoucher:
            why = voucher(op);
            break;
        case Kind::CancelVoucher:
            why = cancelVoucher(op);
            break;
        case Kind::Redemption:
            why = redemption(op);
            break;
        case Kind::CancelRedemption:
            why = cancelRedemption(op);
            break;
        case Kind::PointsAdjustment:
            why = adjustPoints(op);
            break;
        case Kind::Count:
            break;
        }
        // A handler that reports a problem may have stopped between the document and the model, so
        // comparing the figures after it would say nothing more.
        if (!why.isEmpty())
            return why;
        if (m_acted)
            ++performed[int(op.kind)];
        // Also runs when nothing was done or a request was refused: a refusal has to leave the
        // figures as they were.
        return compare();
    }
    /// How many operations of each kind changed something (the rest found nothing to act on).
    QString performedCounts() const
    {
        QStringList parts;
        for (int k = 0; k < int(Kind::Count); ++k)
            parts << QStringLiteral("%1 %2")
                         .arg(QString::fromLatin1(kindName(Kind(k))))
                         .arg(performed[k]);
        return parts.join(QStringLiteral(", "));
    }
    int performed[int(Kind::Count)] = {};

private:
    // The documents below work on this fixture's data module and dialogs. It is declared first and
    // so destroyed last, after the windows that use it.
    StudioFixture f;
    bool m_faulty = false;
    bool m_acted = false;
    // Ordered maps, so that compare reports differences in the same order on each replay.
    std::map<QString, MemberModel> members;
    std::map<QString, ProductModel> products;
    std::map<QString, SupplierModel> suppliers;
    // orders[i] and windows[i] are the same order. Entries are marked deleted rather than removed,
    // which keeps the indices valid; the pairs of lists below follow the same rule.
    QList<OrderModel> orders;
    std::vector<std::unique_ptr<OrderWindow>> windows;
    QList<TopUpModel> topUpModels;
    std::vector<std::unique_ptr<MemberTopUp>> topUps;
    QList<PurchaseModel> purchaseModels;
    std::vector<std::unique_ptr<DocumentForm>> purchases;
    QList<ReturnModel> returnModels;
    // The rules pointer comes from createForm along with the form and is used to approve and
    // cancel; the pair keeps the two together.
    std::vector<std::pair<std::unique_ptr<DocumentForm>, SalesReturnRules*>> returns;
    QList<VoucherModel> voucherModels;
    std::vector<std::unique_ptr<DocumentForm>> vouchers;
    QList<RedemptionModel> redemptionModels;
    std::vector<std::unique_ptr<DocumentForm>> redemptions;
    std::map<QString, Decimal> gifts;

    // Handlers put this text into their reports and check it against the message a success or a
    // refusal must give.
    QString lastMessage() const
    {
        return f.dialogs.entries.isEmpty() ? QStringLiteral("(no message)")
                                           : f.dialogs.entries.last().text;
    }

    // --- the model's stock rules ---
    void saleOut(const OrderLine& line, int sign)
    {
        // Sign -1 takes goods out and 1 puts them back, always at the cost stored in the line and
        // not at the average of the moment.
        ProductModel& p = products[line.product];
        if (p.tracked) {
            p.KCSL = p.KCSL + Decimal::fromInt(sign) * line.quantity;
            // Rounded for the line, and symmetric for both signs, so a cancel adds back what the
            // sale took. Product 0102 has 3 pieces worth 31: selling 0.5 at 10.33 takes 5.165,
            // rounded to 5.17, and leaves 2.5 pieces worth 25.83.
            p.KCJE =
                p.KCJE +
                (Decimal::fromInt(sign) * line.unitCost * line.quantity).roundedHalfAwayFromZero(2);
        }
        // Tracked or not, the average follows the stock there is.
        if (p.KCSL > Decimal())
            p.CBJJ = stock_moves::centRoundedCost(p.KCJE, p.KCSL);
    }
    void recalcMember(MemberModel& m, int sign, const Decimal& spend, const Decimal& owed,
                      const Decimal& points)
    {
        // Sign 1 books a sale or a top-up and -1 takes it back. A sales return is booked with -1
        // and its cancel with 1.
        const Decimal s = Decimal::fromInt(sign);
        m.LJXF = m.LJXF + s * spend;
        // The fraction is cut off before the sign is applied: 123.40 yuan earn 12.34 points and
        // count as 12, and the cancel removes the same 12.
        m.ZJF = m.ZJF + Decimal::fromInt(sign * points.wholePart());
        m.ZHQK = m.ZHQK + s * owed;
        // Derived from the two totals rather than moved by the points, which holds as redemptions
        // and adjustments keep the three in step.
        m.SYJF = m.ZJF - m.DXJF;
        // A member who moves with the points takes the level the total falls in.
        if (!m.autoLevel)
            return;
        // A total of 40 gives the second level and 0.95, one of 120 the third and 0.88. Cancelling
        // can push the total below zero after an adjustment; no row matches then, and the member
        // keeps the level.
        for (const LevelRow& l : kLevels)
            if (Decimal::fromInt(l.from) <= m.ZJF &&
                (l.below == 0 || Decimal::fromInt(l.below) > m.ZJF)) {
                m.level = u(l.name);
                m.ZK = *Decimal::parse(QString::fromLatin1(l.discount));
                return;
            }
    }
    // A line's price and amount as the sales lines compute them: the list
    // price times the discount to the cent (half to even on a return's fill),
    // the amount that price times the quantity to the cent.
    static Decimal linePrice(const Decimal& listPrice, const Decimal& discount, bool returnFill)
    {
        // The rounding differs only where the product ends in half a cent: 19.90 at 0.95 is
        // 18.905, and half to even makes it 18.90.
        return returnFill ? listPrice.times(discount)->roundedHalfEven(2)
                          : *listPrice.timesRoundedToCents(discount);
    }
    static Decimal lineAmount(const Decimal& price, const Decimal& quantity)
    {
        // The price comes in already rounded, so the cents lost there are multiplied by the
        // quantity: 18.90 times 1.5 is 28.35, while the unrounded 18.905 would give 28.3575.
        return *price.timesCentRoundedLine(quantity);
    }

    // --- photo orders ---
    std::unique_ptr<OrderWindow> orderWindow()
    {
        auto w = std::make_unique<OrderWindow>();
        w->form = PhotoOrderRules::createForm(f.dm(), f.dialogs, &w->rules);
        StageEnvironment env;
        // Grants the single right 12 and refuses others.
        env.hasPermission = [](const QString& right) { return right == QLatin1String("12"); };
        env.xsdSetting = [](const QString&) { return QStringLiteral("F"); };
        env.openCashDrawer = [] {};
        env.printOrder = [] {};
        env.newOrder = [] {};
        // A fixed day, so that a seed gives the same documents whenever it is run.
        env.today = [] { return QDate(2024, 11, 20); };
        w->stages = std::make_unique<PhotoOrderStages>(*w->form, *w->rules, env);
        // The unique_ptr is moved to the caller, but the object it points to stays where it is, so
        // the signal handler can keep this plain pointer. The handler ends with the stages that
        // emit the signal.
        OrderWindow* raw = w.get();
        QObject::connect(raw->stages.get(), &PhotoOrderStages::checkoutRequested,
                         [raw](OrderStage, const Decimal& due) {
                             ++raw->checkouts;
                             raw->offered = due;
                         });
        return w;
    }
    // The order's window; every fourth operation opens the order afresh by its
    // number, as the next day's window would, and keeps that window.
    OrderWindow& windowOf(int i, const Op& op)
    {
        // Replacing the entry destroys the old window, so a reference from an earlier call must
        // not be kept. What the old window had read is lost on purpose: the fresh one has nothing
        // but the stored order to go by.
        if (op.d % 4 == 0) {
            auto w = orderWindow();
            w->form->setNumber(orders[i].number);
            windows[size_t(i)] = std::move(w);
        }
        return *windows[size_t(i)];
    }

    // The lines of a sale: 1 to 3 products, whole or fractional quantities,
    // sometimes a discount typed over the member's; the member's level's
    // multiplier otherwise. Each line as the window takes it.
    QString saleLines(DocumentForm& form, const Op& op, int most, const Decimal& memberDiscount,
                      bool returnFill, QList<OrderLine>& lines, Decimal& total)
    {
        // Between 1 and most lines.
        const int lineCount = 1 + int(op.b % quint32(most));
        for (int i = 0; i < lineCount; ++i) {
            // Each line shifts the number four bits further and takes the rest of a division. With
            // c = 33 the first line gets 33 % 5 = 3, product 0104, and the second 2 % 5 = 2,
            // product 0103. The same product may come up twice.
            const QString code = kProducts[(op.c >> (4 * i)) % kProducts.size()];
            const Decimal quantity = *Decimal::parse(
                QString::fromLatin1(kQuantities[(op.d >> (4 * i)) % std::size(kQuantities)]));
            // Values 0 to 2 pick a typed discount, 3 to 5 leave the member's.
            const quint32 pick = (op.a >> (3 * i)) % 6;
            const bool typed = pick < std::size(kTypedDiscounts);
            const Decimal discount =
                typed ? *Decimal::parse(QString::fromLatin1(kTypedDiscounts[pick]))
                      : memberDiscount;
            if (!form.addProductLine(code))
                return QStringLiteral("line refused: ") + lastMessage();
            // The line just added is taken to be the last one.
            const int row = form.lines().rowCount() - 1;
            if (!form.editLine(row, QStringLiteral("SL"), QVariant::fromValue(quantity)))
                return QStringLiteral("quantity refused: ") + lastMessage();
            if (typed && !form.editLine(row, QStringLiteral("ZK"), QVariant::fromValue(discount)))
                return QStringLiteral("discount refused: ") + lastMessage();
            // The fill's rounding applies to a return line that keeps the member's discount. A
            // discount typed over goes through the same calculation as on an order.
            const Decimal price = linePrice(products[code].price, discount, returnFill && !typed);
            // Fixes the average cost as it is now. A purchase between this order and its shooting
            // changes the product's average but not the cost this line will move.
            lines.append({code, quantity, products[code].CBJJ});
            // The total is the sum of amounts already rounded line by line, not a rounded sum.
            total = total + lineAmount(price, quantity);
        }
        return {};
    }

    QString newOrder(const Op& op)
    {
        auto w = orderWindow();
        // A failure on the way returns before anything is appended, so an order that was not saved
        // leaves no trace in the model.
        if (!w->rules->newOrder(*w->form))
            return QStringLiteral("no new order: ") + lastMessage();
        OrderModel o;
        o.member = kMembers[op.a % kMembers.size()];
        // Has to come before the lines, as they are priced with the discount of the member.
        w->rules->customerPicked(*w->form, o.member);
        if (const QString why =
                saleLines(*w->form, op, 3, members[o.member].ZK, false, o.lines, o.total);
            !why.isEmpty())
            return why;
        // Ten yuan a point, as setUp stored it in XJF. The fraction is kept here and dropped where
        // the points are used.
        o.points = o.total / Decimal::fromInt(10);
        if (!w->form->save())
            return QStringLiteral("order not saved: ") + lastMessage();
        if (w->form->headerDecimal(QStringLiteral("ZJE")) != o.total)
            return QStringLiteral("order total %1, model %2")
                .arg(w->form->headerDecimal(QStringLiteral("ZJE")).toString(), o.total.toString());
        if (w->form->headerDecimal(QStringLiteral("JF")) != Decimal::fromInt(o.points.wholePart()))
            return QStringLiteral("order points %1, model %2")
                .arg(w->form->headerDecimal(QStringLiteral("JF")).toString(), o.points.toString());
        // Read after saving; the number is how windowOf finds the order again and how vouchers
        // name it.
        o.number = w->form->number();
        orders.append(o);
        // Appended together with the order, which keeps the two lists on the same index.
        windows.push_back(std::move(w));
        m_acted = true;
        return {};
    }

    QString deleteOrder(const Op& op)
    {
        // Takes any order not yet deleted, including those that must refuse, so that both answers
        // are tested.
        const int i = pickOrder(op.a, [](const OrderModel&) { return true; });
        if (i < 0)
            return {};
        OrderModel& o = orders[i];
        OrderWindow& w = windowOf(i, op);
        // An order with a payment stays; one a voucher settled did too.
        const bool refused = o.appointed || o.shot;
        // deleteOrder returns true when the order is gone. Equal values therefore mean a deletion
        // that should have been refused, or a refusal without cause.
        if (w.stages->deleteOrder() == refused)
            return QStringLiteral("delete of %1: %2").arg(o.number, lastMessage());
        if (refused) {
            if (lastMessage() != u("当前单据已“审核”不能删除！"))
                return QStringLiteral("delete refused with: ") + lastMessage();
            return {};
        }
        // The lines sit in a table of their own and have to go with the header.
        if (f.store()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_MX WHERE ID = ?"), {o.number})
                .toInt() != 0)
            return QStringLiteral("the deleted order's lines stayed");
        // From here on pickOrder, voucher and settle pass the order over.
        o.deleted = true;
        m_acted = true;
        return {};
    }

    // Worked out from the payments instead of read from QK, which is still zero on an order
    // without an approved stage. An order of 120 with 50 paid at the appointment and 30 settled by
    // a voucher owes 40.
    Decimal owedOf(const OrderModel& o) const { return o.total - o.YYSK - o.SS - o.QXSK - o.HK; }

    // The n-th order (counted from `pick`) that the operation can act on.
    int pickOrder(quint32 pick, const std::function<bool(const OrderModel&)>& can) const
    {
        // Candidates are collected at the moment the operation runs, so the same number may pick
        // another order once earlier operations are dropped. With no candidate the result is -1
        // and the operation does nothing, which keeps shortened lists valid.
        QList<int> candidates;
        for (int i = 0; i < orders.size(); ++i)
            if (!orders[i].deleted && can(orders[i]))
                candidates.append(i);
        return candidates.isEmpty() ? -1 : candidates[int(pick % candidates.size())];
    }

    QString payStage(const Op& op)
    {
        const OrderStage stage = op.kind == Kind::Appoint ? OrderStage::Appointment
                                 : op.kind == Kind::Shoot ? OrderStage::Shooting
                                                          : OrderStage::Pickup;
        // The shooting may be approved without an appointment, but an appointment cannot follow a
        // shooting, and a pickup needs one.
        const int i = pickOrder(op.a, [&](const OrderModel& o) {
            switch (stage) {
            case OrderStage::Appointment:
                return !o.appointed && !o.shot;
            case OrderStage::Shooting:
                return !o.shot;
            case OrderStage::Pickup:
                return o.shot && !o.picked;
            }
            return false;
        });
        if (i < 0)
            return {};
        OrderModel& o = orders[i];
        OrderWindow& w = windowOf(i, op);
        MemberModel& m = members[o.member];
        // A quarter of the draws pay the whole amount; the others take a remainder from zero up to
        // all of it. With 12.34 due, b = 4 pays 12.34, and b = 1237 pays 1237 % 1235 = 2 cents.
        const Decimal due = owedOf(o);
        // Some of what is due, or all of it, or nothing.
        Decimal amount =
            due.isNegative()
                ? Decimal()
                : cents(qint64(op.b % 4 == 0 ? due.units() / 100
                                             : (op.b % quint32(due.units() / 100 + 1))));
        // Keeps the payment from exceeding what is due, whatever the arithmetic above gave.
        if (amount > due)
            amount = due;
        // Paid from the stored value also when it does not cover the amount: refused then.
        const bool fromStoredValue = op.c % 2 == 0;
        // Decided before the call, from the balance the model holds, so the refusal is predicted
        // and not just accepted.
        const bool tooLittle = fromStoredValue && amount > m.ZHYE;
        const QString method = fromStoredValue ? kStoredValue : kCash;
        w.checkouts = 0;
        // These calls only ask for the checkout; the stage is approved and the money moves in
        // confirmCheckout below. Hence the check for exactly one request in between.
        const bool first = stage == OrderStage::Appointment ? w.stages->approveAppointment()
                           : stage == OrderStage::Shooting  ? w.stages->approveShooting()
                                                            : w.stages->confirmPickup();
        if (!first || w.checkouts != 1)
            return QStringLiteral("no checkout for %1: %2").arg(op.text(), lastMessage());
        // The checkout offers what the stored order owes, whatever the window read.
        if (w.offered != due)
            return QStringLiteral("checkout offers %1, model owes %2")
                .arg(w.offered.toString(), due.toString());
        w.stages->confirmCheckout(stage, {amount, method, amount, Decimal()});
        const QString told = lastMessage();
        const QString expected = stage == OrderStage::Appointment ? u("预约成功！")
                                 : stage == OrderStage::Shooting  ? u("审核通过成功！")
                                                                  : u("取相确认成功！");
        // The right message is not enough: the stage must also no longer be waiting for its
        // payment. The model stays as it is, so compare then shows whether the store did too.
        if (tooLittle) {
            if (told != u("当前客户账务余额不足以支付！") || w.stages->isPending(stage))
                return QStringLiteral("%1 from %2 of stored value: %3")
                    .arg(amount.toString(), m.ZHYE.toString(), told);
            m_acted = true;
            return {};
        }
        if (told != expected)
            return QStringLiteral("stage refused: ") + told;
        // What leaves the stored value now. Payments of earlier stages were taken when they were
        // made.
        const Decimal sv = fromStoredValue ? amount : Decimal();
        m_acted = true;
        switch (stage) {
        case OrderStage::Appointment:
            // An appointment takes the payment but does not touch the member's arrears, spending
            // or points; these follow with the shooting.
            o.appointed = true;
            o.YYSK = amount;
            o.YYSK_FS = method;
            o.QK = o.total - o.YYSK - o.HK;
            m.ZHYE = m.ZHYE - sv;
            break;
        case OrderStage::Shooting:
            // Goods leave with the last line first. The order matters when one product is on two
            // lines and runs out between them, because the average is renewed only while stock is
            // left.
            for (qsizetype l = o.lines.size() - 1; l >= 0; --l)
                saleOut(o.lines[l], -1);
            o.shot = true;
            o.SS = amount;
            o.SS_FS = method;
            // Must be set before recalcMember, which adds the rest still owed to the arrears. An
            // order of 120 with 50 paid before and 30 now leaves QK 40: spending rises by 120,
            // points by 12 and arrears by 40.
            o.QK = o.total - (o.YYSK + o.SS) - o.HK;
            recalcMember(m, 1, o.total, o.QK, o.points);
            m.ZHYE = m.ZHYE - sv;
            break;
        case OrderStage::Pickup:
            o.picked = true;
            o.QXSK = amount;
            o.QXSK_FS = method;
            o.QK = o.total - (o.YYSK + o.SS + o.QXSK) - o.HK;
            // The rule a faulty model leaves out. The order's own figures still agree, so the
            // difference shows in the member's arrears, and only when the pickup paid something.
            if (!m_faulty)
                m.ZHQK = m.ZHQK - amount;
            m.ZHYE = m.ZHYE - sv;
            break;
        }
        return {};
    }

    QString cancelStage(const Op& op)
    {
        // The shooting's cancel is also tried on orders picked up since: the
        // stored pickup refuses it.
        const int i = pickOrder(op.a, [&](const OrderModel& o) {
            // The candidates follow the stages backwards: a pickup is reversed, then a shooting
            // cancelled, then an appointment. An appointment is not tried while the shooting
            // stands.
            if (op.kind == Kind::ReversePickup)
                return o.picked;
            if (op.kind == Kind::CancelShooting)
                return o.shot && (!o.picked || op.b % 4 == 0);
            return o.appointed && !o.shot;
        });
        if (i < 0)
            return {};
        OrderModel& o = orders[i];
        OrderWindow& w = windowOf(i, op);
        MemberModel& m = members[o.member];
        bool done = false;
        QString expected;
        // Each cancel has its own success message, which is compared word for word further down.
        if (op.kind == Kind::ReversePickup) {
            done = w.stages->reversePickup();
            expected = u("取相反确认成功！");
        } else if (op.kind == Kind::CancelShooting) {
            done = w.stages->cancelShooting();
            expected = u("取消审核成功！");
        } else {
            done = w.stages->cancelAppointment();
            expected = u("取消成功！");
        }
        // What a voucher settled keeps the order in its stage; a pickup keeps its shooting.
        QString refusal;
        // The order of the two tests decides the expected text: an order both picked up and
        // settled is refused for its pickup. Reversing a pickup is allowed even when a voucher has
        // settled part of the order.
        if (op.kind == Kind::CancelShooting && o.picked)
            refusal = u("本单据已取件，请先取件反确认！");
        else if (op.kind != Kind::ReversePickup && !o.HK.isZero())
            refusal = u("的审核！");
        if (!refusal.isEmpty()) {
            // The end of the message is what is compared; its beginning is left open.
            if (done || !lastMessage().endsWith(refusal))
                return QStringLiteral("%1 of a settled or picked-up order: %2")
                    .arg(QString::fromLatin1(kindName(op.kind)), lastMessage());
            m_acted = true;
            return {};
        }
        if (!done || lastMessage() != expected)
            return QStringLiteral("cancel refused: ") + lastMessage();
        m_acted = true;
        if (op.kind == Kind::ReversePickup) {
            // The payment becomes owed again, whichever way it was made, and goes back to the
            // stored value only if it came from there. QXSK is needed for both steps, so it is
            // cleared after them.
            m.ZHQK = m.ZHQK + o.QXSK;
            if (o.QXSK_FS == kStoredValue)
                m.ZHYE = m.ZHYE + o.QXSK;
            o.QXSK = Decimal();
            o.picked = false;
            o.QK = o.total - o.YYSK - o.SS - o.HK;
        } else if (op.kind == Kind::CancelShooting) {
            // Brings the goods back at the cost they left with, in the same line order as the
            // shooting.
            for (qsizetype l = o.lines.size() - 1; l >= 0; --l)
                saleOut(o.lines[l], 1);
            // Takes back the arrears with QK as it stands, so this must run before SS is cleared
            // and QK worked out anew. In the example of 120 with 50 and 30 paid, arrears fall by
            // 40 and QK then becomes 70.
            recalcMember(m, -1, o.total, o.QK, o.points);
            if (o.SS_FS == kStoredValue)
                m.ZHYE = m.ZHYE + o.SS;
            o.SS = Decimal();
            o.shot = false;
            o.QK = o.total - o.YYSK - o.HK;
        } else {
            // Arrears are left alone, as the appointment never entered them.
            if (o.YYSK_FS == kStoredValue)
                m.ZHYE = m.ZHYE + o.YYSK;
            o.YYSK = Decimal();
            o.appointed = false;
            o.QK = o.total - o.HK;
        }
        return {};
    }

    // --- top-ups ---
    QString topUp(const Op& op)
    {
        // The object is kept after the operation, because a later cancel or deletion works through
        // the same window.
        auto t = std::make_unique<MemberTopUp>(f.dm(), f.dialogs);
        t->newDocument();
        TopUpModel model;
        model.member = kMembers[op.a % kMembers.size()];
        if (t->memberEntered(model.member) != MemberTopUp::MemberSearch::Found)
            return QStringLiteral("member not found: ") + lastMessage();
        const Decimal amount = cents(qint64(op.b % 100000));
        // About a third of the top-ups may carry a bonus, of up to 49.99; the amount itself goes
        // up to 999.99.
        const Decimal bonus = cents(qint64(op.c % 3 == 0 ? op.c % 5000 : 0));
        const Decimal points = Decimal::fromInt(int(op.d % 40));
        t->setAmount(amount.toString());
        t->setBonus(bonus.toString());
        t->setBonusPoints(points.toString());
        model.total = amount + bonus;
        model.points = points;
        // Some are only saved: they may be deleted.
        if (op.d % 5 == 4) {
            if (!t->save())
                return QStringLiteral("top-up not saved: ") + lastMessage();
        } else {
            if (!t->setApproved(true) || lastMessage() != u("审核成功！"))
                return QStringLiteral("top-up refused: ") + lastMessage();
            model.approved = true;
            MemberModel& m = members[model.member];
            m.ZHYE = m.ZHYE + model.total;
            // Spending and arrears are zero here, so this moves the points alone, and with them
            // the level of a member who follows the points.
            recalcMember(m, 1, Decimal(), Decimal(), points);
        }
        topUpModels.append(model);
        topUps.push_back(std::move(t));
        m_acted = true;
        return {};
    }

    QString cancelTopUp(const Op& op)
    {
        // Deleted top-ups need no test of their own: deletion is refused while a document is
        // approved, so an approved one is still there.
        QList<int> approved;
        for (int i = 0; i < topUpModels.size(); ++i)
            if (topUpModels[i].approved)
                approved.append(i);
        if (approved.isEmpty())
            return {};
        const int i = approved[int(op.a % approved.size())];
        TopUpModel& model = topUpModels[i];
        MemberModel& m = members[model.member];
        // Stored value spent since is not taken back into a negative balance.
        const bool spent = m.ZHYE < model.total;
        const bool cancelled = topUps[size_t(i)]->setApproved(false);
        if (spent) {
            if (cancelled || !lastMessage().contains(u("不能取消审核")))
                return QStringLiteral("cancel of a spent top-up: ") + lastMessage();
            m_acted = true;
            return {};
        }
        if (!cancelled || lastMessage() != u("取消审核成功！"))
            return QStringLiteral("top-up cancel refused: ") + lastMessage();
        model.approved = false;
        m_acted = true;
        m.ZHYE = m.ZHYE - model.total;
        recalcMember(m, -1, Decimal(), Decimal(), model.points);
        return {};
    }

    // --- purchasing ---
    QString purchase(const Op& op)
    {
        const bool isReturn = op.kind == Kind::PurchaseReturn;
        auto rules = std::make_unique<PurchaseRules>(isReturn ? PurchaseRules::Kind::Return
                                                              : PurchaseRules::Kind::Receipt);
        // The unique_ptr is moved into the form below, so the plain pointer has to be taken first.
        // It stays usable as long as the form keeps its rules.
        PurchaseRules* r = rules.get();
        auto form = std::make_unique<DocumentForm>(f.dm(), f.dialogs,
                                                   isReturn ? PurchaseRules::returnType()
                                                            : PurchaseRules::receiptType(),
                                                   std::move(rules));
        form->newDocument();
        PurchaseModel model;
        model.isReturn = isReturn;
        model.supplier = kSuppliers[op.a % kSuppliers.size()];
        if (!form->counterpartEntered(model.supplier))
            return QStringLiteral("supplier refused: ") + lastMessage();
        const int lineCount = 1 + int(op.b % 2);
        for (int i = 0; i < lineCount; ++i) {
            const QString code = kProducts[(op.c >> (4 * i)) % kProducts.size()];
            const Decimal quantity = *Decimal::parse(
                QString::fromLatin1(kQuantities[(op.d >> (4 * i)) % std::size(kQuantities)]));
            // From 1.00 to 50.99, taken from higher bits than the quantity.
            const Decimal price = cents(qint64(100 + (op.d >> (8 + 4 * i)) % 5000));
            if (!form->addProductLine(code))
                return QStringLiteral("line refused: ") + lastMessage();
            const int row = form->lines().rowCount() - 1;
            // Setting the cell is not enough: lineEdited tells the document that the column was
            // edited. The quantity is entered before the price.
            form->lines().setValue(row, QStringLiteral("SL"), QVariant::fromValue(quantity));
            form->lineEdited(row, QStringLiteral("SL"));
            form->lines().setValue(row, QStringLiteral("DJ"), QVariant::fromValue(price));
            form->lineEdited(row, QStringLiteral("DJ"));
            model.lines.append({code, quantity, price});
            model.total = model.total + lineAmount(price, quantity);
        }
        // Fully paid in a third of the draws, otherwise anything from nothing to the whole amount.
        // What is left over becomes owed.
        const Decimal paid = op.a % 3 == 0
                                 ? model.total
                                 : cents(qint64(op.c % quint32(model.total.units() / 100 + 1)));
        // The field is entered before it is changed, in the order a user would do it; salesReturn
        // does the same with its refund.
        r->paidAmountEntered(*form);
        if (!r->paidAmountChanged(*form, paid.toString()))
            return QStringLiteral("paid refused: ") + lastMessage();
        model.owed = model.total - paid;
        // Some are only saved: they may be deleted.
        if (op.b % 5 == 4) {
            if (!form->save())
                return QStringLiteral("purchase not saved: ") + lastMessage();
        } else {
            // Shtg(true) approves and Shtg(false) takes the approval back, here and for vouchers
            // and redemptions.
            if (!form->Shtg(true) || lastMessage() != u("审核通过成功！"))
                return QStringLiteral("purchase refused: ") + lastMessage();
            model.approved = true;
            movePurchase(model, 1);
        }
        // Taken after saving or approving. Vouchers are matched by this number.
        model.number = form->number();
        m_acted = true;
        purchaseModels.append(model);
        purchases.push_back(std::move(form));
        return {};
    }

    void movePurchase(const PurchaseModel& model, int approve)
    {
        // Approving a receipt and cancelling a return bring goods in; the other two take them out.
        // For a return being cancelled both sides are false, hence equal, and the direction is 1.
        const int direction = (!model.isReturn) == (approve > 0) ? 1 : -1;
        const Decimal sign = Decimal::fromInt(direction);
        // Quantities and values of all lines move first and the averages follow in a second loop,
        // so a product on two lines gets its average from the final stock. The tracked flag plays
        // no part here, unlike in saleOut.
        for (const OrderLine& line : model.lines) {
            ProductModel& p = products[line.product];
            p.KCSL = p.KCSL + sign * line.quantity;
            p.KCJE = p.KCJE + sign * (line.quantity * line.unitCost).roundedHalfAwayFromZero(2);
        }
        for (const OrderLine& line : model.lines) {
            ProductModel& p = products[line.product];
            // With no stock left the average takes over the remaining value, which also avoids a
            // division by zero. Negative stock is divided as usual. One piece at 10.00 added to
            // product 0104's 7 worth 51.45 gives 61.45 over 8, or 7.68.
            p.CBJJ = p.KCSL.isZero() ? p.KCJE : p.KCJE.dividedBy(p.KCSL, 2);
        }
        SupplierModel& s = suppliers[model.supplier];
        // The supplier's total moves by the whole amount, the payable by the unpaid part alone.
        s.LJJE = s.LJJE + sign * model.total;
        s.ZHQK = s.ZHQK + sign * model.owed;
    }

    QString cancelPurchase(const Op& op)
    {
        QList<int> approved;
        for (int i = 0; i < purchaseModels.size(); ++i)
            if (purchaseModels[i].approved)
                approved.append(i);
        if (approved.isEmpty())
            return {};
        const int i = approved[int(op.a % approved.size())];
        const bool cancelled = purchases[size_t(i)]->Shtg(false);
        // What a payment voucher settled keeps the document approved.
        if (!purchaseModels[i].HK.isZero()) {
            if (cancelled || !lastMessage().startsWith(u("本单据已被付款单")))
                return QStringLiteral("cancel of a settled purchase: ") + lastMessage();
            m_acted = true;
            return {};
        }
        if (!cancelled || lastMessage() != u("取消审核成功！"))
            return QStringLiteral("purchase cancel refused: ") + lastMessage();
        purchaseModels[i].approved = false;
        m_acted = true;
        // Uses the owed amount as it is now. With HK at zero it is the same one the approval
        // booked, also after a voucher was settled and cancelled again.
        movePurchase(purchaseModels[i], -1);
        return {};
    }

    QString stockTake(const Op& op)
    {
        // A local form is enough, since the run neither cancels nor deletes a stock-take.
        DocumentForm form(f.dm(), f.dialogs, StockTakeRules::type(),
                          std::make_unique<StockTakeRules>());
        form.newDocument();
        const QString code = kProducts[op.a % kProducts.size()];
        if (!form.addProductLine(code))
            return QStringLiteral("line refused: ") + lastMessage();
        ProductModel& p = products[code];
        // From 0 to 14 pieces, so a product can be counted down to nothing.
        const Decimal counted = Decimal::fromInt(int(op.b % 15));
        if (!form.editLine(0, QStringLiteral("XSL"), QVariant::fromValue(counted)))
            return QStringLiteral("count refused: ") + lastMessage();
        if (!form.Shtg(true))
            return QStringLiteral("stock-take refused: ") + lastMessage();
        m_acted = true;
        // Must be taken before the stock is overwritten. Product 0101 with 10 pieces at 30,
        // counted as 7, has a gain of -3: the value falls from 300 to 210 and the average stays
        // 30.
        const Decimal gain = counted - p.KCSL;
        p.KCSL = counted;
        p.KCJE = p.KCJE + (gain * p.CBJJ).roundedHalfAwayFromZero(2);
        // A count of zero keeps the old average, although the value may not have come down to
        // zero.
        if (!p.KCSL.isNegative() && !p.KCSL.isZero())
            p.CBJJ = StockTakeRules::centRoundedCost(p.KCJE, p.KCSL);
        return {};
    }

    // --- sales returns ---
    QString salesReturn(const Op& op)
    {
        SalesReturnRules* rules = nullptr;
        auto form = SalesReturnRules::createForm(f.dm(), f.dialogs, &rules);
        if (!rules->newReturn(*form))
            return QStringLiteral("no new return: ") + lastMessage();
        ReturnModel r;
        r.member = kMembers[op.a % kMembers.size()];
        rules->customerPicked(*form, r.member);
        // At most two lines, priced with the return's own rounding where the member's discount
        // applies.
        if (const QString why =
                saleLines(*form, op, 2, members[r.member].ZK, true, r.lines, r.total);
            !why.isEmpty())
            return why;
        r.points = r.total / Decimal::fromInt(10);
        // Compared before the refund is entered, as the refund and the owed rest are both drawn
        // from the total.
        if (form->headerDecimal(QStringLiteral("ZJE")) != r.total)
            return QStringLiteral("return total %1, model %2")
                .arg(form->headerDecimal(QStringLiteral("ZJE")).toString(), r.total.toString());
        // Refunded in full, or part of it left owed to the member.
        const Decimal refund =
            op.d % 2 == 0 ? r.total : cents(qint64(op.a % quint32(r.total.units() / 100 + 1)));
        rules->refundEntered(*form);
        if (!rules->refundChanged(*form, refund.toString()))
            return QStringLiteral("refund refused: ") + lastMessage();
        // Zero for a full refund, and then the return does not appear on a receipt voucher.
        r.owed = r.total - refund;
        // Some are only saved: they may be deleted.
        if (op.c % 5 == 4) {
            if (!form->save())
                return QStringLiteral("return not saved: ") + lastMessage();
        } else {
            if (!rules->approve(*form, true))
                return QStringLiteral("return refused: ") + lastMessage();
            // The goods come back in, last line first, at the average cost noted when the line was
            // added.
            for (qsizetype l = r.lines.size() - 1; l >= 0; --l)
                saleOut(r.lines[l], 1);
            // The opposite of a shooting. A return of 80 with 50 refunded takes 80 off the
            // spending, 8 off the points and 30 off the arrears, as the studio now owes those 30.
            recalcMember(members[r.member], -1, r.total, r.owed, r.points);
            r.approved = true;
        }
        r.number = form->number();
        returnModels.append(r);
        returns.emplace_back(std::move(form), rules);
        m_acted = true;
        return {};
    }

    QString cancelSalesReturn(const Op& op)
    {
        QList<int> approved;
        for (int i = 0; i < returnModels.size(); ++i)
            if (returnModels[i].approved)
                approved.append(i);
        if (approved.isEmpty())
            return {};
        const int i = approved[int(op.a % approved.size())];
        ReturnModel& r = returnModels[i];
        auto& [form, rules] = returns[size_t(i)];
        const bool cancelled = rules->approve(*form, false);
        // A refund a voucher paid keeps the return approved.
        if (!r.HK.isZero()) {
            if (cancelled || !lastMessage().startsWith(u("本单据已被收款单")))
                return QStringLiteral("cancel of a settled return: ") + lastMessage();
            m_acted = true;
            return {};
        }
        if (!cancelled)
            return QStringLiteral("return cancel refused: ") + lastMessage();
        for (qsizetype l = r.lines.size() - 1; l >= 0; --l)
            saleOut(r.lines[l], -1);
        // Spending, points and arrears return by the same amounts; the goods went out again just
        // above.
        recalcMember(members[r.member], 1, r.total, r.owed, r.points);
        r.approved = false;
        m_acted = true;
        return {};
    }

    // --- receipt and payment vouchers ---
    QString voucher(const Op& op)
    {
        const bool receipt = op.kind == Kind::ReceiptVoucher;
        auto rules = std::make_unique<SettlementRules>(receipt ? SettlementRules::Kind::Receipt
                                                               : SettlementRules::Kind::Payment);
        // Taken before the move, as in purchase, because setUseStoredValue is called on the rules.
        SettlementRules* r = rules.get();
        auto form = std::make_unique<DocumentForm>(f.dm(), f.dialogs,
                                                   receipt ? SettlementRules::receiptType()
                                                           : SettlementRules::paymentType(),
                                                   std::move(rules));
        form->newDocument();
        VoucherModel v;
        v.receipt = receipt;
        v.counterpart =
            receipt ? kMembers[op.a % kMembers.size()] : kSuppliers[op.a % kSuppliers.size()];
        // Entering the counterpart also fills the voucher with that party's open documents, which
        // are compared below.
        if (!form->counterpartEntered(v.counterpart))
            return QStringLiteral("counterpart refused: ") + lastMessage();
        // The open documents the model expects, by line type and number: what each
        // still owes, as the line lists it.
        std::map<std::pair<QString, QString>, Decimal> open;
        if (receipt) {
            // An order is listed from its appointment on, even though it enters the arrears with
            // the shooting. Returns go in with a minus sign, because they reduce what the member
            // has to pay.
            for (const OrderModel& o : orders)
                if (!o.deleted && o.member == v.counterpart && (o.appointed || o.shot) &&
                    !o.QK.isZero())
                    open[{kOrderLine, o.number}] = o.QK;
            for (const ReturnModel& rm : returnModels)
                if (rm.member == v.counterpart && rm.approved && !rm.owed.isZero())
                    open[{kReturnLine, rm.number}] = Decimal() - rm.owed;
        } else {
            for (const PurchaseModel& p : purchaseModels)
                if (p.supplier == v.counterpart && p.approved && !p.owed.isZero())
                    open[{p.isReturn ? kPurchaseReturnLine : kPurchaseLine, p.number}] =
                        p.isReturn ? Decimal() - p.owed : p.owed;
        }
        RowTableModel& lines = form->lines();
        std::map<std::pair<QString, QString>, Decimal> listed;
        for (int row = 0; row < lines.rowCount(); ++row)
            listed[{lines.value(row, QStringLiteral("DJLX")).toString(),
                    lines.value(row, QStringLiteral("DJ_ID")).toString()}] =
                lines.value(row, QStringLiteral("QK")).value<Decimal>();
        // Comparing the maps whole finds documents that are missing, that should not be listed and
        // that show another amount.
        if (listed != open) {
            QStringList l, o;
            for (const auto& [doc, owed] : listed)
                l << doc.first + doc.second + u':' + owed.toString();
            for (const auto& [doc, owed] : open)
                o << doc.first + doc.second + u':' + owed.toString();
            return QStringLiteral("voucher lists %1, model %2").arg(l.join(u' '), o.join(u' '));
        }
        // With nothing open no voucher is made, and the form is dropped unsaved.
        if (lines.rowCount() == 0)
            return {};
        // Each line settled in full, in part or not at all.
        quint32 bits = op.b;
        // Reads b as digits to base 3, one for each line: 0 settles in full, 1 in part, 2 not at
        // all. With b = 5 the first line gets 2 and is left open, the second gets 1, and the lines
        // after it get 0.
        for (int row = 0; row < lines.rowCount(); ++row, bits /= 3) {
            const Decimal owed = lines.value(row, QStringLiteral("QK")).value<Decimal>();
            Decimal settle = owed;
            if (bits % 3 == 1) {
                // Draws between zero and the whole amount and keeps the sign, so a return listed
                // with -30.00 gives something from -30.00 to 0. Amounts under a cent give 0.
                const qint64 whole = owed.units() / 100;
                settle = cents(whole == 0 ? 0
                                          : qint64(op.d % quint32(std::abs(whole) + 1)) *
                                                (whole < 0 ? -1 : 1));
            } else if (bits % 3 == 2) {
                settle = Decimal();
            }
            // A line nobody edits is expected to settle the full amount it lists, so just the
            // other cases are typed in.
            if (settle != owed &&
                !form->editLine(row, QStringLiteral("BCSK"), QVariant::fromValue(settle)))
                return QStringLiteral("settlement %1 refused: %2")
                    .arg(settle.toString(), lastMessage());
            const QString number = lines.value(row, QStringLiteral("DJ_ID")).toString();
            v.settled.append({number, lines.value(row, QStringLiteral("DJLX")).toString(), settle});
            v.total = v.total + settle;
        }
        // Nothing limits what the stored value pays: it may go below zero.
        if (receipt && op.c % 3 == 0) {
            // Done after the lines are settled, when the total is known. The model takes the whole
            // total from the stored value.
            r->setUseStoredValue(*form, true);
            v.fromStoredValue = v.total;
        }
        if (!form->Shtg(true))
            return QStringLiteral("voucher refused: ") + lastMessage();
        // Done once the approval went through. From here on the settled documents carry HK, which
        // blocks their own cancels.
        settle(v, 1);
        v.approved = true;
        voucherModels.append(v);
        vouchers.push_back(std::move(form));
        m_acted = true;
        return {};
    }

    // The voucher's settlement (sign 1) or its cancel (-1): each document's
    // QK and HK, and the counterpart's balance only by the debts that are in
    // it at this moment (a photo order's from its shooting on).
    void settle(const VoucherModel& v, int sign)
    {
        const Decimal s = Decimal::fromInt(sign);
        // Collected without the sign, which is applied once at the end.
        Decimal balanceMove;
        // Numbers are counted per document type: the line type tells which document it is.
        for (const auto& [number, kind, amount] : v.settled) {
            const Decimal b = s * amount;
            for (OrderModel& o : orders)
                if (kind == kOrderLine && o.number == number && !o.deleted) {
                    o.QK = o.QK - b;
                    o.HK = o.HK + b;
                    // An order not yet shot has no part in the arrears. With 100 in total, 20 paid
                    // and 50 settled, QK is 30 and the arrears stay; a shooting that pays nothing
                    // then adds 30. If the voucher is cancelled after that, the order counts, and
                    // the 50 return to QK and arrears alike.
                    if (o.shot)
                        balanceMove = balanceMove + amount;
                }
            for (ReturnModel& rm : returnModels)
                if (kind == kReturnLine && rm.number == number && !rm.deleted) {
                    // The amount is negative for a return: -30 brings owed from 30 to 0 and HK to
                    // 30. The balance move of -30 then raises the arrears by 30, which undoes what
                    // the approval took off.
                    rm.owed = rm.owed + b;
                    rm.HK = rm.HK - b;
                    if (rm.approved)
                        balanceMove = balanceMove + amount;
                }
            for (PurchaseModel& p : purchaseModels)
                if (p.number == number && !p.deleted &&
                    kind == (p.isReturn ? kPurchaseReturnLine : kPurchaseLine)) {
                    // A receipt settles like an order and a return with the signs turned, so owed
                    // goes down and HK up in both.
                    p.owed = p.isReturn ? p.owed + b : p.owed - b;
                    p.HK = p.isReturn ? p.HK - b : p.HK + b;
                    if (p.approved)
                        balanceMove = balanceMove + amount;
                }
        }
        if (v.receipt) {
            MemberModel& m = members[v.counterpart];
            m.ZHQK = m.ZHQK - s * balanceMove;
            // Zero unless the stored value paid, so a cash voucher leaves the balance alone.
            m.ZHYE = m.ZHYE - s * v.fromStoredValue;
        } else {
            SupplierModel& sm = suppliers[v.counterpart];
            sm.ZHQK = sm.ZHQK - s * balanceMove;
        }
    }

    QString cancelVoucher(const Op& op)
    {
        QList<int> approved;
        for (int i = 0; i < voucherModels.size(); ++i)
            if (voucherModels[i].approved)
                approved.append(i);
        if (approved.isEmpty())
            return {};
        // No refusal is expected here. The settled documents cannot have been deleted in the
        // meantime, as their HK keeps them approved.
        const int i = approved[int(op.a % approved.size())];
        if (!vouchers[size_t(i)]->Shtg(false))
            return QStringLiteral("voucher cancel refused: ") + lastMessage();
        // Whether an order counts in the arrears is decided by its state now, not by the state
        // when the voucher was made.
        settle(voucherModels[i], -1);
        voucherModels[i].approved = false;
        m_acted = true;
        return {};
    }

    // --- points ---
    QString redemption(const Op& op)
    {
        auto form = std::make_unique<DocumentForm>(f.dm(), f.dialogs, PointsRedemptionRules::type(),
                                                   std::make_unique<PointsRedemptionRules>());
        form->newDocument();
        RedemptionModel rm;
        rm.member = kMembers[op.a % kMembers.size()];
        if (!form->counterpartEntered(rm.member))
            return QStringLiteral("member refused: ") + lastMessage();
        const int lineCount = 1 + int(op.b % 2);
        for (int i = 0; i < lineCount; ++i) {
            // One bit for each line: 0 is a frame for 20 points, 1 a key ring for 5.
            const bool frame = (op.c >> i) % 2 == 0;
            const QString gift = frame ? QStringLiteral("J01") : QStringLiteral("J02");
            if (!form->setLineProduct(form->insertLine(), gift))
                return QStringLiteral("gift refused: ") + lastMessage();
            rm.points = rm.points + Decimal::fromInt(frame ? 20 : 5);
            // Counted by gift, so two frames need two pieces in stock and 40 points.
            rm.gifts[gift] = rm.gifts.value(gift) + Decimal::fromInt(1);
        }
        // Some are only saved: they may be deleted.
        if (op.d % 5 == 4) {
            if (!form->save())
                return QStringLiteral("redemption not saved: ") + lastMessage();
            redemptionModels.append(rm);
            redemptions.push_back(std::move(form));
            m_acted = true;
            return {};
        }
        MemberModel& m = members[rm.member];
        // The points and the gifts as stored decide.
        bool enough = m.SYJF >= rm.points;
        // Every gift on the document has to be there in the number asked for; one that falls short
        // refuses the whole redemption.
        for (auto it = rm.gifts.cbegin(); it != rm.gifts.cend(); ++it)
            enough = enough && gifts[it.key()] >= it.value();
        const bool approved = form->Shtg(true);
        // Wrong in both directions: approved without the points or gifts, or refused although
        // there were enough.
        if (approved != enough)
            return QStringLiteral("redemption of %1 with %2 left: %3")
                .arg(rm.points.toString(), m.SYJF.toString(), lastMessage());
        if (!approved)
            return {};
        // Redeemed points move from the remaining to the used ones. The total stays, so a
        // redemption does not change the level.
        m.SYJF = m.SYJF - rm.points;
        m.DXJF = m.DXJF + rm.points;
        for (auto it = rm.gifts.cbegin(); it != rm.gifts.cend(); ++it)
            gifts[it.key()] = gifts[it.key()] - it.value();
        rm.approved = true;
        redemptionModels.append(rm);
        redemptions.push_back(std::move(form));
        m_acted = true;
        return {};
    }

    QString cancelRedemption(const Op& op)
    {
        QList<int> approved;
        for (int i = 0; i < redemptionModels.size(); ++i)
            if (redemptionModels[i].approved)
                approved.append(i);
        if (approved.isEmpty())
            return {};
        const int i = approved[int(op.a % approved.size())];
        if (!redemptions[size_t(i)]->Shtg(false))
            return QStringLiteral("redemption cancel refused: ") + lastMessage();
        RedemptionModel& rm = redemptionModels[i];
        MemberModel& m = members[rm.member];
        // The exact reverse, gifts included. The total points and the level were not touched, so
        // there is nothing to restore there.
        m.SYJF = m.SYJF + rm.points;
        m.DXJF = m.DXJF - rm.points;
        for (auto it = rm.gifts.cbegin(); it != rm.gifts.cend(); ++it)
            gifts[it.key()] = gifts[it.key()] + it.value();
        rm.approved = false;
        m_acted = true;
        return {};
    }

    // Deleting a document of any kind but the photo order: refused while
    // approved, gone with its lines otherwise; no balance moves either way.
    QString deleteDocument(const Op& op)
    {
        struct Candidate
        {
            // The tables are counted after a deletion to see that the rows are gone.
            QString table, lineTable, number;
            bool approved;
            std::function<bool()> remove;
            // Points into the model list. It stays valid as the lists do not change while the
            // operation runs.
            bool* deleted;
        };
        QList<Candidate> candidates;
        // Wraps the form's own deletion and keeps its address; the form lives in one of the
        // vectors and outlasts the operation.
        const auto formDelete = [](DocumentForm& form) {
            return [p = &form] { return p->deleteDocument(); };
        };
        // b picks the family of documents and a the document in it. A family with nothing left to
        // delete makes the operation do nothing, without trying another.
        switch (op.b % 5) {
        case 0:
            for (int i = 0; i < returnModels.size(); ++i)
                if (!returnModels[i].deleted)
                    candidates.append({QStringLiteral("XTD_ZB"), QStringLiteral("XTD_MX"),
                                       returnModels[i].number, returnModels[i].approved,
                                       formDelete(*returns[size_t(i)].first),
                                       &returnModels[i].deleted});
            break;
        case 1:
            for (int i = 0; i < purchaseModels.size(); ++i)
                if (!purchaseModels[i].deleted)
                    candidates.append({purchaseModels[i].isReturn ? QStringLiteral("THD_ZB")
                                                                  : QStringLiteral("RKD_ZB"),
                                       purchaseModels[i].isReturn ? QStringLiteral("THD_MX")
                                                                  : QStringLiteral("RKD_MX"),
                                       purchaseModels[i].number, purchaseModels[i].approved,
                                       formDelete(*purchases[size_t(i)]),
                                       &purchaseModels[i].deleted});
            break;
        case 2:
            for (int i = 0; i < voucherModels.size(); ++i)
                if (!voucherModels[i].deleted)
                    candidates.append({voucherModels[i].receipt ? QStringLiteral("SKD_ZB")
                                                                : QStringLiteral("FKD_ZB"),
                                       voucherModels[i].receipt ? QStringLiteral("SKD_MX")
                                                                : QStringLiteral("FKD_MX"),
                                       vouchers[size_t(i)]->number(), voucherModels[i].approved,
                                       formDelete(*vouchers[size_t(i)]),
                                       &voucherModels[i].deleted});
            break;
        case 3:
            for (int i = 0; i < topUpModels.size(); ++i)
                if (!topUpModels[i].deleted) {
                    MemberTopUp* t = topUps[size_t(i)].get();
                    // A top-up has no lines, so it names no line table and the second count is
                    // left out. It also has its own class, hence the separate closure.
                    candidates.append({QStringLiteral("CZD_ZB"), QString(), t->number(),
                                       topUpModels[i].approved, [t] { return t->deleteDocument(); },
                                       &topUpModels[i].deleted});
                }
            break;
        default:
            for (int i = 0; i < redemptionModels.size(); ++i)
                if (!redemptionModels[i].deleted)
                    candidates.append(
                        {QStringLiteral("DJF_ZB"), QStringLiteral("DJF_MX"),
                         redemptions[size_t(i)]->number(), redemptionModels[i].approved,
                         formDelete(*redemptions[size_t(i)]), &redemptionModels[i].deleted});
            break;
        }
        if (candidates.isEmpty())
            return {};
        const Candidate& c = candidates[int(op.a % candidates.size())];
        const QString number = c.number; // the window forgets it once deleted
        // remove() has to return true for an unapproved document and false for an approved one, so
        // equal values are wrong either way.
        if (c.remove() == c.approved)
            return QStringLiteral("delete of %1 %2: %3").arg(c.table, number, lastMessage());
        m_acted = true;
        if (c.approved)
            return {};
        // Looks in the store itself, since a window reporting success does not prove that the rows
        // went.
        int left = f.store()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(c.table),
                               {number})
                       .toInt();
        if (!c.lineTable.isEmpty())
            left +=
                f.store()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(c.lineTable),
                            {number})
                    .toInt();
        if (left != 0)
            return QStringLiteral("%1 %2 not deleted").arg(c.table, number);
        *c.deleted = true;
        return {};
    }

    QString adjustPoints(const Op& op)
    {
        PointsAdjustment adjustment(f.dm(), f.dialogs);
        const QString code = kMembers[op.a % kMembers.size()];
        if (!adjustment.open(code))
            return QStringLiteral("adjustment refused: ") + lastMessage();
        // A total of 0 to 299 reaches all three levels. The used points are drawn from zero to
        // that total, so the remaining ones are not negative.
        const Decimal total = Decimal::fromInt(int(op.b % 300));
        const Decimal redeemed = Decimal::fromInt(int(op.c % quint32(total.wholePart() + 1)));
        adjustment.setAfter(PointsAdjustment::Total, total);
        adjustment.setAfter(PointsAdjustment::Redeemed, redeemed);
        adjustment.setAfter(PointsAdjustment::Remaining, total - redeemed);
        if (!adjustment.confirm())
            return QStringLiteral("adjustment not confirmed: ") + lastMessage();
        MemberModel& m = members[code];
        // The level and the discount are left as they were: an adjustment to 150 points does not
        // promote the member. The next sale, return or top-up recalculates the level from the new
        // total.
        m.ZJF = total;
        m.DXJF = redeemed;
        m.SYJF = total - redeemed;
        m_acted = true;
        return {};
    }

    // --- the figures ---
    QString compare()
    {
        QStringList diffs;
        // Both sides are compared as Decimal values, so it does not matter in which type the
        // database delivers a number.
        const auto check = [&](const QString& what, const QVariant& stored, const Decimal& model) {
            const Decimal s = Decimal::fromVariant(stored);
            if (s != model)
                diffs << QStringLiteral("%1 stored %2, model %3")
                             .arg(what, s.toString(), model.toString());
        };
        Store& s = f.store();
        for (const auto& [code, m] : members) {
            const auto row = s.firstRow(QStringLiteral("SELECT LJXF, ZJF, DXJF, SYJF, ZHYE, ZHQK "
                                                       "FROM BM_KH WHERE BM = ?"),
                                        {code});
            // The pointers must stand in the order of the selected columns; the names in the
            // report come from the query and would not reveal a swap.
            const Decimal* model[] = {&m.LJXF, &m.ZJF, &m.DXJF, &m.SYJF, &m.ZHYE, &m.ZHQK};
            for (int i = 0; i < 6; ++i)
                check(code + u'.' + row->fieldName(i).toUpper(), row->value(i), *model[i]);
        }
        for (const auto& [code, p] : products) {
            const auto row = s.firstRow(
                QStringLiteral("SELECT KCSL, KCJE, CBJJ FROM BM_SP WHERE BM = ?"), {code});
            const Decimal* model[] = {&p.KCSL, &p.KCJE, &p.CBJJ};
            for (int i = 0; i < 3; ++i)
                check(code + u'.' + row->fieldName(i).toUpper(), row->value(i), *model[i]);
        }
        for (const auto& [code, sm] : suppliers) {
            const auto row =
                s.firstRow(QStringLiteral("SELECT LJJE, ZHQK FROM BM_GHS WHERE BM = ?"), {code});
            check(code + QStringLiteral(".LJJE"), row->value(0), sm.LJJE);
            check(code + QStringLiteral(".ZHQK"), row->value(1), sm.ZHQK);
        }
        for (const auto& [code, m] : members) {
            // The level is text and so is compared apart from the figures. The multiplier after it
            // has to move together with it.
            const QVariant level =
                s.scalar(QStringLiteral("SELECT JB FROM BM_KH WHERE BM = ?"), {code});
            if (level.toString() != m.level)
                diffs << QStringLiteral("%1.JB stored %2, model %3")
                             .arg(code, level.toString(), m.level);
            check(code + QStringLiteral(".ZK"),
                  s.scalar(QStringLiteral("SELECT ZK FROM BM_KH WHERE BM = ?"), {code}), m.ZK);
        }
        for (const auto& [code, stock] : gifts)
            check(code + QStringLiteral(".KCSL"),
                  s.scalar(QStringLiteral("SELECT KCSL FROM BM_JFSP WHERE BM = ?"), {code}), stock);
        // The arrears stay true, read from the stored documents alone: what
        // the shot orders still owe less what the approved returns still owe
        // the member (on top of the arrears the member opened with); the
        // payable, the approved receipts' less the approved returns'.
        for (const auto& [code, m] : members) {
            // Independent of the model: the stored arrears against the sum of the stored
            // documents. It catches a change in which balance and document drift apart, even if
            // the model made the same mistake.
            const Decimal owed =
                Decimal::fromVariant(s.scalar(
                    QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM XSD_ZB WHERE KHBM = ? AND "
                                   "SH = 'T'"),
                    {code})) -
                Decimal::fromVariant(s.scalar(
                    QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM XTD_ZB WHERE KHBM = ? AND "
                                   "SH = 'T'"),
                    {code}));
            // The opening arrears are added because they have no document behind them. For the
            // first member, opening with 12.50, orders owing 40 less returns owing 30 must give
            // 22.50.
            check(code + QStringLiteral(".ZHQK from the documents"),
                  s.scalar(QStringLiteral("SELECT ZHQK FROM BM_KH WHERE BM = ?"), {code}),
                  (owed + m.openingZHQK).roundedHalfAwayFromZero(2));
        }
        // The same for the suppliers, with nothing to add as they open at zero.
        for (const QString& code : kSuppliers) {
            const Decimal owed =
                Decimal::fromVariant(s.scalar(
                    QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM RKD_ZB WHERE GHSBM = ? AND "
                                   "SH = 'T'"),
                    {code})) -
                Decimal::fromVariant(s.scalar(
                    QStringLiteral("SELECT COALESCE(SUM(QK), 0) FROM THD_ZB WHERE GHSBM = ? AND "
                                   "SH = 'T'"),
                    {code}));
            check(code + QStringLiteral(".ZHQK from the documents"),
                  s.scalar(QStringLiteral("SELECT ZHQK FROM BM_GHS WHERE BM = ?"), {code}),
                  owed.roundedHalfAwayFromZero(2));
        }
        // Empty when nothing differs, which apply passes on as success.
        return diffs.join(QStringLiteral("; "));
    }
};

} // namespace

class LedgerModelTest : public QObject
{
    Q_OBJECT
public:
    explicit LedgerModelTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;

    // The list depends on the seed and the count alone, not on the engine or the state, so a
    // reported seed brings back the same run.
    static QList<Op> operations(quint32 seed, int count)
    {
        QRandomGenerator random(seed);
        QList<Op> ops;
        // The order's stages come three times as often as the other documents,
        // new orders six times, so that most orders go through every stage.
        QList<Kind> weighted;
        // The weights add up to 40: 6 for new orders, 3 for each of the six stage kinds and 1 for
        // each of the other sixteen. A new order thus comes up in 15 of 100 draws on average.
        // Changing the kinds or weights changes what a given seed produces.
        for (int k = 0; k < int(Kind::Count); ++k) {
            const Kind kind = Kind(k);
            const int weight = kind == Kind::NewOrder                                         ? 6
                               : k >= int(Kind::Appoint) && k <= int(Kind::CancelAppointment) ? 3
                                                                                              : 1;
            for (int i = 0; i < weight; ++i)
                weighted.append(kind);
        }
        for (int i = 0; i < count; ++i) {
            const Kind kind = weighted[int(random.bounded(quint32(weighted.size())))];
            // Inside braces the calls are evaluated from left to right, which fixes which number
            // becomes a, b, c and d. Function arguments would not promise that.
            ops.append(
                {kind, random.generate(), random.generate(), random.generate(), random.generate()});
        }
        return ops;
    }

    struct Outcome
    {
        int failedAt = -1; ///< the operation whose figures differ; -1: none
        QString why;
        QString performed; ///< what a whole run did, by kind
    };
    Outcome run(const QList<Op>& ops, bool faultyModel = false, QString* unavailable = nullptr)
    {
        // A new fixture and a new model for each call, so that replays do not influence one
        // another.
        LedgerRun r(m_engine, faultyModel);
        if (!r.unavailable().isEmpty()) {
            if (unavailable)
                *unavailable = r.unavailable();
            // The outcome returned here looks like a success, as failedAt is -1. A caller that
            // passes unavailable must look at that text first.
            return {};
        }
        r.setUp();
        for (int i = 0; i < ops.size(); ++i) {
            QString why;
            // An exception counts as a failure of its operation, so it is reported with the seed
            // and can be shrunk like a wrong figure.
            try {
                why = r.apply(ops[i]);
            } catch (const std::exception& e) {
                why = QStringLiteral("exception: ") + QString::fromUtf8(e.what());
            }
            if (!why.isEmpty())
                return {i, why};
        }
        // The counts are filled in for a complete run; a failed one carries its reason instead.
        return {-1, QString(), r.performedCounts()};
    }
    // The failing prefix, then runs of operations dropped that the fault does
    // not need, halving the run down to single operations and repeating those
    // until none can go (each try replays on a fresh store).
    QList<Op> shrink(QList<Op> ops, Outcome& outcome, bool faultyModel = false)
    {
        // What came after the failure cannot have caused it.
        ops = ops.mid(0, outcome.failedAt + 1);
        // An upper limit on replays, each of which builds a store. When it runs out, the shortest
        // list found so far is returned, which may not be minimal.
        int budget = 400;
        // Begins with half of the list, so that long stretches without influence go in a few
        // replays.
        qsizetype chunk = std::max<qsizetype>(1, ops.size() / 2);
        while (budget > 0) {
            bool dropped = false;
            // The last operation is where the figures differ: it stays.
            for (qsizetype start = 0; start + 1 < ops.size() && budget > 0; --budget) {
                QList<Op> fewer = ops;
                // Cuts the run short before the last operation. With 8 operations the first try
                // drops 0 to 3; if that still fails, start remains 0 and the next try drops the
                // first three of the four left.
                fewer.remove(start, std::min(chunk, ops.size() - 1 - start));
                const Outcome o = run(fewer, faultyModel);
                // A failure of another kind is accepted as well. The list is then cut at the new
                // place of failure, and the outcome is replaced to match it.
                if (o.failedAt >= 0) {
                    ops = fewer.mid(0, o.failedAt + 1);
                    outcome = o;
                    dropped = true;
                } else {
                    // These operations are needed together, so the search goes on behind them.
                    // After a successful drop start stays, as the following ones have moved up.
                    start += chunk;
                }
            }
            // Single operations are tried again after a pass that dropped something, since one may
            // have become dispensable with another gone. The loop ends with a pass that drops
            // nothing.
            if (chunk > 1)
                chunk /= 2;
            else if (!dropped)
                break;
        }
        return ops;
    }
    static QString listOf(const QList<Op>& ops)
    {
        QStringList list;
        for (const Op& op : ops)
            list << op.text();
        return list.join(QStringLiteral(", "));
    }

private slots:
    void everyBalanceFollowsTheModel()
    {
        bool ok = false;
        const int count = qEnvironmentVariableIntValue("QINGHE_LEDGER_OPERATIONS", &ok);
        // A value that is missing, not a number or not positive falls back to 300.
        const int operationCount = ok && count > 0 ? count : 300;
        const QString seedText = qEnvironmentVariable("QINGHE_LEDGER_SEED");
        const quint32 seed = seedText.isEmpty() ? 20241120u : seedText.toUInt();
        const QList<Op> ops = operations(seed, operationCount);
        QString unavailable;
        Outcome outcome = run(ops, false, &unavailable);
        // Has to be looked at before the outcome, which reads as a success when the engine was not
        // there. Where PostgreSQL is required the test fails instead of skipping.
        if (!unavailable.isEmpty()) {
            if (StudioFixture::postgresRequired())
                QFAIL(qPrintable(unavailable));
            QSKIP(qPrintable(unavailable));
        }
        if (outcome.failedAt < 0) {
            // A passing run tells how often each kind took effect, which shows whether the seed
            // exercised what was meant.
            qInfo("seed %u: %s", seed, qPrintable(outcome.performed));
            return;
        }
        // Saved now, because shrink overwrites the outcome with that of the shortened list. The
        // message gives both.
        const QString first = outcome.why;
        const int at = outcome.failedAt;
        const QList<Op> shortest = shrink(ops, outcome);
        QFAIL(qPrintable(QStringLiteral("seed %1, operation %2: %3\nshortest (%4 operations): "
                                        "%5\nthere: %6")
                             .arg(seed)
                             .arg(at)
                             .arg(first)
                             .arg(shortest.size())
                             .arg(listOf(shortest), outcome.why)));
    }

    // The check itself: a model that forgets the pickup's arrears is caught,
    // and the operations shrink to the few that show it.
    void aWrongRuleIsCaughtAndShrunk()
    {
        // The seed and length are fixed and the list has to contain a pickup that pays something.
        // A change to the kinds, their weights or the draws may call for other numbers here.
        const QList<Op> ops = operations(20241120u, 35);
        QString unavailable;
        Outcome outcome = run(ops, true, &unavailable);
        if (!unavailable.isEmpty()) {
            if (StudioFixture::postgresRequired())
                QFAIL(qPrintable(unavailable));
            QSKIP(qPrintable(unavailable));
        }
        QVERIFY2(outcome.failedAt >= 0, "the wrong rule went unnoticed");
        // The forgotten rule concerns the arrears, so a failure that does not mention them would
        // have another cause.
        QVERIFY2(outcome.why.contains(QStringLiteral(".ZHQK")), qPrintable(outcome.why));
        // The shrinking does not depend on the engine; on PostgreSQL each of its
        // replays makes a new schema, so it is shown once, on SQLite.
        if (m_engine != testsupport::Engine::Sqlite)
            return;
        // The faulty model has to be passed on, or the replays would find nothing wrong and no
        // operation could be dropped.
        const QList<Op> shortest = shrink(ops, outcome, true);
        // A new order, its shooting approval and a pickup paying something.
        QVERIFY2(shortest.size() <= 4, qPrintable(listOf(shortest)));
        QCOMPARE(shortest.last().kind, Kind::Pickup);
        // Run once more, the short list has to fail at its last operation with the faulty model
        // and pass with the correct one. The difference then lies in the forgotten rule and not in
        // the operations.
        QVERIFY(run(shortest, true).failedAt == shortest.size() - 1);
        QVERIFY(run(shortest, false).failedAt < 0);
    }
};

QINGHE_STORE_TEST(LedgerModelTest)

#include "tst_ledger_model.moc"
