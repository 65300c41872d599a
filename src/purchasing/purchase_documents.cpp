/*
 * Holds the rules of two purchase documents, the goods receipt and the goods return, which differ
 * by m_kind in tables, payment column and the direction of their postings. Line edits recompute
 * the line amount, recomputeTotals() sums the lines into the header, and updateOutstanding()
 * derives what is still owed. The payment box calls for paidAmountEntered() first, then
 * paidAmountChanged() for its edits. applyApproval() posts the lines to stock, average cost and
 * the supplier in numbered steps; a failing step throws, so the later ones do not run.
 */
#include "purchasing/purchase_documents.h"

#include "cash/settlement_documents.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "purchasing/stock_moves.h"

#include <QRegularExpression>

namespace {

// For literals with Chinese text, which fromLatin1() would garble; plain ASCII codes use
// fromLatin1().
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

DocumentType purchaseType(const char* windowClass, const char* caption, const char* typeCode,
                          const char* templateCode, const char* header, const char* lines)
{
    DocumentType t;
    t.windowClass = QString::fromLatin1(windowClass);
    t.caption = u(caption);
    t.typeCode = QString::fromLatin1(typeCode);
    t.templateCode = QString::fromLatin1(templateCode);
    t.headerTable = QString::fromLatin1(header);
    t.lineTable = QString::fromLatin1(lines);
    t.counterpart =
        CounterpartSpec{QStringLiteral("GHSBM"), QStringLiteral("GHSMC"), QStringLiteral("BM_GHS")};
    t.onNew = DocumentType::OnNew::DefaultSupplier;
    t.closeTest = DocumentType::CloseTest::UnsavedFlag;
    t.noLinesMessage = u("请先选择商品！");
    t.dropLinesWithoutProduct = true;
    t.stepsNumbers = true;
    // Which cash-up counted the payment: only the cash-up and the approval write it.
    t.stageColumns << QStringLiteral("JB");
    return t;
}

Decimal decimalOf(const RowTableModel& lines, int row, const char* field)
{
    const QVariant v = lines.value(row, QString::fromLatin1(field));
    // A cell that is empty or holds another type counts as zero and is not converted. Code writing
    // SL, DJ or JE must therefore store a Decimal: a plain int would be summed as 0.
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

// Gives each product code once, in order of first appearance, and skips empty ones: lines A, B, A
// give A, B. A product on several lines is thus costed once.
QStringList productsOf(const RowTableModel& lines)
{
    QStringList products;
    for (int row = 0; row < lines.rowCount(); ++row) {
        const QString code = lines.value(row, QStringLiteral("SPBM")).toString();
        if (!code.isEmpty() && !products.contains(code))
            products << code;
    }
    return products;
}

// One step of an approval: its effects, or its numbered failure.
template <class Step> void step(const QString& failure, int number, Step&& effects)
{
    // Only StoreError is turned into a step failure; other exceptions pass through. The number is
    // appended to the text, so step 2 of an approval reads "审核通过失败！2", and the lock timeout flag
    // is handed on for the caller to tell apart.
    try {
        effects();
    } catch (const StoreError& e) {
        throw ApprovalStepFailed(failure + QString::number(number), e.isLockTimeout());
    }
}

} // namespace

DocumentType PurchaseRules::receiptType()
{
    DocumentType t = purchaseType("Trkd", "采购入库单", "RKD", "rkd", "RKD_ZB", "RKD_MX");
    t.focusCounterpartOnNew = true;
    return t;
}

DocumentType PurchaseRules::returnType()
{
    return purchaseType("Tthd", "采购退货单", "THD", "thd", "THD_ZB", "THD_MX");
}

// The receipt and the return keep the payment in different header columns, so payment code asks
// here and does not name one itself.
QString PurchaseRules::paidColumn() const
{
    return m_kind == Kind::Receipt ? QStringLiteral("SF") : QStringLiteral("SS");
}

QList<GridColumn> PurchaseRules::lineColumns() const
{
    const QString table =
        m_kind == Kind::Receipt ? QStringLiteral("RKD_MX") : QStringLiteral("THD_MX");
    auto c = [&table](const char* field) {
        return GridColumn::of(table, QString::fromLatin1(field));
    };
    // The product's descriptive columns are read-only, while quantity, price and amount can all be
    // typed; lineEdited() settles how these three affect each other.
    return {
        c("LINE_NO").asHidden(),
        c("ID").asHidden(),
        c("SPBM").withFooter(GridFooter::fixed(u("合 计："))).withEllipsis().withWidth(110),
        c("SPMC").asReadOnly().withWidth(200),
        c("TXM").asHidden(),
        c("XH").asReadOnly().withWidth(90),
        c("DW").asReadOnly().withWidth(60),
        c("SCCJ").asReadOnly().withWidth(120),
        c("SL").withFooter(GridFooter::sum(true)).withWidth(80),
        c("DJ").withFormat(QStringLiteral("#0.00")).withWidth(90),
        c("JE")
            .withFormat(QStringLiteral("#0.00"))
            .withFooter(GridFooter::sum(true))
            .withWidth(100),
        c("BZ").withWidth(160),
    };
}

std::optional<Decimal> PurchaseRules::lineAmount(const Decimal& quantity, const Decimal& price)
{
    return quantity.timesCentRoundedLine(price);
}

// A chosen product starts with quantity 1 at its JJ price: 12.50 gives DJ 12.50 and JE 12.50. The
// closing lineEdited() recomputes JE by the usual rounding; its result is ignored, so JE keeps the
// plain price if no amount can be computed.
void PurchaseRules::fillLine(DocumentForm& form, int row, const QSqlRecord& product)
{
    RowTableModel& lines = form.lines();
    const Decimal price = Decimal::fromVariant(product.value(QStringLiteral("JJ")));
    lines.setValue(row, QStringLiteral("DJ"), QVariant::fromValue(price));
    lines.setValue(row, QStringLiteral("JE"), QVariant::fromValue(price));
    lines.setValue(row, QStringLiteral("SL"), QVariant::fromValue(Decimal::fromInt(1)));
    lineEdited(form, row, QStringLiteral("SL"));
}

bool PurchaseRules::lineEdited(DocumentForm& form, int row, const QString& field)
{
    if (field != QLatin1String("SL") && field != QLatin1String("DJ"))
        return true; // an amount typed over is kept until the quantity or price changes
    RowTableModel& lines = form.lines();
    const std::optional<Decimal> amount =
        lineAmount(decimalOf(lines, row, "SL"), decimalOf(lines, row, "DJ"));
    // Quantity 3 at 12.50 makes JE 37.50. Without a computable amount JE is left as it was and the
    // edit reports false.
    return amount && lines.setValue(row, QStringLiteral("JE"), QVariant::fromValue(*amount));
}

bool PurchaseRules::updateOutstanding(DocumentForm& form)
{
    // Owed is total less payment less HK: 100 - 30 - 20 leaves 50. An overpayment such as 100 - 60
    // - 50 = -10 is stored as 0. If a subtraction gives no result, QK stays untouched and the
    // caller gets false.
    std::optional<Decimal> owed =
        form.headerDecimal(QStringLiteral("ZJE")).minus(form.headerDecimal(paidColumn()));
    if (owed)
        owed = owed->minus(form.headerDecimal(QStringLiteral("HK")));
    if (!owed)
        return false;
    return form.setHeader(QStringLiteral("QK"),
                          QVariant::fromValue(owed->isNegative() ? Decimal() : *owed));
}

bool PurchaseRules::recomputeTotals(DocumentForm& form)
{
    const RowTableModel& lines = form.lines();
    // A sum that goes out of range becomes empty, which ends the loop and leaves the header
    // unchanged. A document without lines gets totals of zero.
    std::optional<Decimal> quantity = Decimal(), amount = Decimal();
    for (int row = 0; row < lines.rowCount() && quantity && amount; ++row) {
        quantity = quantity->plus(decimalOf(lines, row, "SL"));
        amount = amount->plus(decimalOf(lines, row, "JE"));
    }
    if (!quantity || !amount)
        return false;
    form.setHeader(QStringLiteral("ZSL"), QVariant::fromValue(*quantity));
    // Has to be written before updateOutstanding(), which reads ZJE back from the header.
    form.setHeader(QStringLiteral("ZJE"), QVariant::fromValue(*amount));
    return updateOutstanding(form);
}

void PurchaseRules::loaded(DocumentForm& form)
{
    // Until the payment box is entered on this document, paidAmountChanged() stores the payment
    // without recomputing QK.
    m_enteringPayment = false;
    if (form.header(QStringLiteral("HK")).isNull())
        form.setHeader(QStringLiteral("HK"), 0);
}

// Only an empty payment is filled in; one already there, even zero, is kept. With a total of
// 250.00 and nothing entered the payment becomes 250.00, and with HK at zero nothing remains owed.
void PurchaseRules::paidAmountEntered(DocumentForm& form)
{
    m_enteringPayment = true;
    if (form.header(QStringLiteral("ZJE")).isNull())
        form.setHeader(paidColumn(), 0);
    else if (form.header(paidColumn()).isNull())
        form.setHeader(paidColumn(), form.header(QStringLiteral("ZJE"))); // paid in full by default
    updateOutstanding(form);
}

bool PurchaseRules::paidAmountChanged(DocumentForm& form, const QString& text)
{
    const QString typed = text.trimmed();
    bool outOfRange = false;
    std::optional<Decimal> paid;
    if (!typed.isEmpty()) {
        paid = Decimal::parse(typed, &outOfRange);
        if (!paid) {
            static const QRegularExpression numberBegun(QStringLiteral("^[+-]?\\.?$"));
            // The start of a number, such as "-", "." or "-.", is accepted so that typing can go
            // on, but the header keeps the earlier payment until the text parses.
            if (!outOfRange && numberBegun.match(typed).hasMatch())
                return true;
            refuse(form, outOfRange ? RowTableModel::outOfRangeMessage()
                                    : QStringLiteral("“%1”只能输入数字！").arg(paidTitle()));
            return false;
        }
    }
    // Taken before the payment is written, so that both columns can be put back if the new balance
    // cannot be computed.
    const QVariantMap before{{paidColumn(), form.header(paidColumn())},
                             {QStringLiteral("QK"), form.header(QStringLiteral("QK"))}};
    // An emptied box stores null, not zero, so paidAmountEntered() will propose the total again
    // next time.
    form.setHeader(paidColumn(), paid ? QVariant::fromValue(*paid) : QVariant());
    if (!m_enteringPayment)
        return true;
    if (form.header(QStringLiteral("ZJE")).isNull()) {
        form.setHeader(QStringLiteral("QK"), 0);
    } else if (!updateOutstanding(form)) {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            form.setHeader(it.key(), it.value());
        refuse(form, RowTableModel::outOfRangeMessage());
        return false;
    }
    return true;
}

QString PurchaseRules::paidTitle() const
{
    return m_kind == Kind::Receipt ? u("实付") : u("实收");
}

void PurchaseRules::refuse(DocumentForm& form, const QString& message)
{
    form.dialogs().message(message, QStringLiteral("提示"), UserDialogs::Icon::Warning);
}

void PurchaseRules::applyApproval(DocumentForm& form, bool approve, UserDialogs&)
{
    Store& store = form.dataModule().store();
    const RowTableModel& lines = form.lines();
    const QStringList products = productsOf(lines);
    const QString failure = approve ? u("审核通过失败！") : u("取消审核失败！");
    // Receipts put goods in, returns take them out; unapproving does the opposite.
    const int direction = (m_kind == Kind::Receipt) == approve ? 1 : -1;
    const Decimal sign = Decimal::fromInt(direction);
    // What a payment voucher settled stays tied to this document until that
    // voucher is cancelled (it would otherwise give it back to a document
    // no longer approved).
    if (!approve)
        if (const QString why =
                SettlementRules::settledRefusal(store, form.type().caption, form.number(),
                                                form.headerDecimal(QStringLiteral("HK")));
            !why.isEmpty())
            throw ApprovalStepFailed(why);

    auto moveLines = [&] {
        for (int row = 0; row < lines.rowCount(); ++row) {
            const Decimal quantity = decimalOf(lines, row, "SL");
            // A return moves the stock value by the price times the quantity,
            // not by the (rounded, perhaps typed) line amount.
            const Decimal value = m_kind == Kind::Receipt ? decimalOf(lines, row, "JE")
                                                          : decimalOf(lines, row, "DJ") * quantity;
            // Approving a return of 3 pieces at 10.00 moves the stock by -3 and its value by
            // -30.00.
            stock_moves::moveStock(store, lines.value(row, QStringLiteral("SPBM")).toString(),
                                   sign * quantity, sign * value);
        }
    };
    // The stored header: unapproving uses the amount still owed now, which
    // payment vouchers may have lowered since.
    auto moveSupplier = [&] {
        // The supplier is taken from the stored row along with the amounts, so the posting follows
        // what was saved.
        const auto stored =
            store.firstRow(QStringLiteral("SELECT GHSBM, ZJE, QK FROM %1 WHERE ID = ?")
                               .arg(form.type().headerTable),
                           {form.number()});
        // Thrown inside step(), so it surfaces as a numbered failure like any other store error.
        if (!stored)
            throw StoreError(QStringLiteral("no stored header"));
        stock_moves::moveSupplier(store, stored->value(0).toString(),
                                  sign * Decimal::fromVariant(stored->value(1)),
                                  sign * Decimal::fromVariant(stored->value(2)));
    };
    // The stock after the moves, read once for both cost steps.
    stock_moves::StockLevels levels;
    // Must run after moveLines, to see the moved quantities, and before costZero, which reuses the
    // levels read here and would otherwise find them empty.
    auto costNotZero = [&] {
        levels = stock_moves::readStock(store, products);
        stock_moves::averageCostWhereStockIsNotZero(store, levels);
    };
    auto costZero = [&] { stock_moves::averageCostWhereStockIsZero(store, levels); };

    if (approve) {
        // Paid afresh: the next cash-up counts it, also after an earlier one had.
        step(failure, 1, [&] {
            // Shares number 1 with the stock moves below, so a failure with that number can come
            // from either.
            store.execute(
                QStringLiteral("UPDATE %1 SET JB = NULL WHERE ID = ?").arg(form.type().headerTable),
                {form.number()});
        });
        step(failure, 1, moveLines);
        step(failure, 2, costNotZero);
        step(failure, 3, costZero);
        step(failure, 4, moveSupplier);
    } else {
        // The supplier comes before the cost steps here and after them on approval, so the same
        // number names different steps: 2 is the supplier here but the first cost step there. In
        // both orders the stock moves come before the costs.
        step(failure, 1, moveLines);
        step(failure, 2, moveSupplier);
        step(failure, 3, costNotZero);
        step(failure, 4, costZero);
    }
}
