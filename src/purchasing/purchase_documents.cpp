#include "purchasing/purchase_documents.h"

#include "foundation/data_module.h"
#include "purchasing/stock_moves.h"

namespace {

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
    return t;
}

Decimal decimalOf(const RowTableModel& lines, int row, const char* field)
{
    const QVariant v = lines.value(row, QString::fromLatin1(field));
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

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
    try {
        effects();
    } catch (const StoreError&) {
        throw ApprovalStepFailed(failure + QString::number(number));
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

Decimal PurchaseRules::lineAmount(const Decimal& quantity, const Decimal& price)
{
    return (quantity * price).centRoundedLine();
}

void PurchaseRules::fillLine(DocumentForm& form, int row, const QSqlRecord& product)
{
    RowTableModel& lines = form.lines();
    const Decimal price = Decimal::fromVariant(product.value(QStringLiteral("JJ")));
    lines.setValue(row, QStringLiteral("DJ"), QVariant::fromValue(price));
    lines.setValue(row, QStringLiteral("JE"), QVariant::fromValue(price));
    lines.setValue(row, QStringLiteral("SL"), QVariant::fromValue(Decimal::fromInt(1)));
    lineEdited(form, row, QStringLiteral("SL"));
}

void PurchaseRules::lineEdited(DocumentForm& form, int row, const QString& field)
{
    if (field != QLatin1String("SL") && field != QLatin1String("DJ"))
        return; // an amount typed over is kept until the quantity or price changes
    RowTableModel& lines = form.lines();
    lines.setValue(
        row, QStringLiteral("JE"),
        QVariant::fromValue(lineAmount(decimalOf(lines, row, "SL"), decimalOf(lines, row, "DJ"))));
}

void PurchaseRules::updateOutstanding(DocumentForm& form)
{
    const Decimal owed = form.headerDecimal(QStringLiteral("ZJE")) -
                         form.headerDecimal(paidColumn()) -
                         form.headerDecimal(QStringLiteral("HK"));
    form.setHeader(QStringLiteral("QK"), QVariant::fromValue(owed.isNegative() ? Decimal() : owed));
}

void PurchaseRules::recomputeTotals(DocumentForm& form)
{
    const RowTableModel& lines = form.lines();
    Decimal quantity, amount;
    for (int row = 0; row < lines.rowCount(); ++row) {
        quantity += decimalOf(lines, row, "SL");
        amount += decimalOf(lines, row, "JE");
    }
    form.setHeader(QStringLiteral("ZSL"), QVariant::fromValue(quantity));
    form.setHeader(QStringLiteral("ZJE"), QVariant::fromValue(amount));
    updateOutstanding(form);
}

void PurchaseRules::loaded(DocumentForm& form)
{
    m_enteringPayment = false;
    if (form.header(QStringLiteral("HK")).isNull())
        form.setHeader(QStringLiteral("HK"), 0);
}

void PurchaseRules::paidAmountEntered(DocumentForm& form)
{
    m_enteringPayment = true;
    if (form.header(QStringLiteral("ZJE")).isNull())
        form.setHeader(paidColumn(), 0);
    else if (form.header(paidColumn()).isNull())
        form.setHeader(paidColumn(), form.header(QStringLiteral("ZJE"))); // paid in full by default
    updateOutstanding(form);
}

void PurchaseRules::paidAmountChanged(DocumentForm& form, const QString& text)
{
    form.setHeader(paidColumn(), text.trimmed().isEmpty() ? QVariant() : QVariant(text));
    if (!m_enteringPayment)
        return;
    if (form.header(QStringLiteral("ZJE")).isNull())
        form.setHeader(QStringLiteral("QK"), 0);
    else
        updateOutstanding(form);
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

    auto moveLines = [&] {
        for (int row = 0; row < lines.rowCount(); ++row) {
            const Decimal quantity = decimalOf(lines, row, "SL");
            // A return moves the stock value by the price times the quantity,
            // not by the (rounded, perhaps typed) line amount.
            const Decimal value = m_kind == Kind::Receipt ? decimalOf(lines, row, "JE")
                                                          : decimalOf(lines, row, "DJ") * quantity;
            stock_moves::moveStock(store, lines.value(row, QStringLiteral("SPBM")).toString(),
                                   sign * quantity, sign * value);
        }
    };
    // The stored header: unapproving uses the amount still owed now, which
    // payment vouchers may have lowered since.
    auto moveSupplier = [&] {
        const auto stored =
            store.firstRow(QStringLiteral("SELECT GHSBM, ZJE, QK FROM %1 WHERE ID = ?")
                               .arg(form.type().headerTable),
                           {form.number()});
        if (!stored)
            throw StoreError(QStringLiteral("no stored header"));
        stock_moves::moveSupplier(store, stored->value(0).toString(),
                                  sign * Decimal::fromVariant(stored->value(1)),
                                  sign * Decimal::fromVariant(stored->value(2)));
    };
    stock_moves::StockReadings readings;
    auto costNotZero = [&] {
        stock_moves::averageCostWhereStockIsNotZero(store, products, &readings);
    };
    auto costZero = [&] { stock_moves::averageCostWhereStockIsZero(store, products, &readings); };

    if (approve) {
        step(failure, 1, moveLines);
        step(failure, 2, costNotZero);
        step(failure, 3, costZero);
        step(failure, 4, moveSupplier);
    } else {
        step(failure, 1, moveLines);
        step(failure, 2, moveSupplier);
        step(failure, 3, costNotZero);
        step(failure, 4, costZero);
    }
}
