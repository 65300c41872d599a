/*
 * Holds the rules of the stock-take sheet, from filling its lines to posting the differences. A
 * line starts with the counted quantity equal to the book quantity; editing the count or the price
 * recomputes the line's difference, and the header sums those differences. Approval adds each
 * line's difference to the product's stock and value and renews its average cost, and withdrawing
 * it runs the same path with the sign turned. The stored YKSL and YKJE cells are what gets posted,
 * so they must be kept in step with the typed cells.
 */
#include "purchasing/stock_take.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "purchasing/stock_moves.h"

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A cell that holds no Decimal, such as a null one, reads as zero, so the arithmetic below needs
// no null checks.
Decimal decimalOf(const RowTableModel& lines, int row, const char* field)
{
    const QVariant v = lines.value(row, QString::fromLatin1(field));
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

} // namespace

DocumentType StockTakeRules::type()
{
    DocumentType t;
    t.windowClass = QStringLiteral("Tpdd");
    t.caption = u("盘点单");
    t.typeCode = QStringLiteral("PDD");
    t.templateCode = QStringLiteral("pdd");
    t.headerTable = QStringLiteral("PDD_ZB");
    t.lineTable = QStringLiteral("PDD_MX");
    t.closeTest = DocumentType::CloseTest::UnsavedFlag;
    t.noLinesMessage = u("请先选择您要盘点的商品！");
    // Lines without a product code are not dropped, and applyApproval() has to cope with them.
    t.dropLinesWithoutProduct = false;
    t.stepsNumbers = false;
    t.checksBeforeApproval = false;
    return t;
}

// The cells the counter fills in stand out: red, on grey where typed.
const QColor kEntered(Qt::red);
const QColor kEnteredFill(0xc0, 0xc0, 0xc0);

// XSL and XJE are the typed cells that lineEdited() reacts to. SL, YKSL and JE are read-only,
// being taken from the product or computed. YKJE is not marked read-only, and an edit of it
// changes no other cell of the line.
QList<GridColumn> StockTakeRules::lineColumns() const
{
    auto c = [](const char* field) {
        return GridColumn::of(QStringLiteral("PDD_MX"), QString::fromLatin1(field));
    };
    return {
        c("LINE_NO").asHidden(),
        c("ID").asHidden(),
        c("SPBM")
            .withTitle(u("商品编码"))
            .withFooter(GridFooter::fixed(u("合 计：")))
            .withEllipsis()
            .withWidth(110),
        c("SPMC").asReadOnly().withWidth(200),
        c("TXM").asHidden(),
        c("XH").asReadOnly().withWidth(90),
        c("DW").asReadOnly().withWidth(60),
        c("SCCJ").asReadOnly().withWidth(110),
        c("SL").asReadOnly().withFooter(GridFooter::sum(true)),
        c("XSL").withColors(kEntered, kEnteredFill),
        c("YKSL").asReadOnly(),
        c("XJE").withColors(kEntered, kEnteredFill),
        c("YKJE").withFormat(QStringLiteral("#0.00")).withColors(kEntered),
        c("JE").asReadOnly().withFormat(QStringLiteral("#0.00")).withFooter(GridFooter::sum(true)),
        c("BZ"),
    };
}

// Needs KCSL, KCJE and CBJJ in the product record. Counted and book quantity start equal and both
// differences at zero, so a line nobody edits moves no stock on approval.
void StockTakeRules::fillLine(DocumentForm& form, int row, const QSqlRecord& product)
{
    RowTableModel& lines = form.lines();
    const QVariant quantity =
        QVariant::fromValue(Decimal::fromVariant(product.value(QStringLiteral("KCSL"))));
    lines.setValue(row, QStringLiteral("SL"), quantity);
    lines.setValue(row, QStringLiteral("XSL"), quantity);
    lines.setValue(row, QStringLiteral("YKSL"), QVariant::fromValue(Decimal()));
    lines.setValue(
        row, QStringLiteral("JE"),
        QVariant::fromValue(Decimal::fromVariant(product.value(QStringLiteral("KCJE")))));
    // XJE is a price per unit, starting at the average cost, while JE above is the value of the
    // whole book stock.
    lines.setValue(
        row, QStringLiteral("XJE"),
        QVariant::fromValue(Decimal::fromVariant(product.value(QStringLiteral("CBJJ")))));
    lines.setValue(row, QStringLiteral("YKJE"), QVariant::fromValue(Decimal()));
}

// Keeps YKSL = XSL - SL and YKJE = YKSL × XJE. With a book quantity of 10, a count of 8 and a
// price of 2.50, YKSL becomes -2 and YKJE -5.00. Returns false when a result is out of range or
// the model refuses it; other fields need no work and give true.
bool StockTakeRules::lineEdited(DocumentForm& form, int row, const QString& field)
{
    RowTableModel& lines = form.lines();
    if (field == QLatin1String("XSL")) {
        const std::optional<Decimal> difference =
            decimalOf(lines, row, "XSL").minus(decimalOf(lines, row, "SL"));
        if (!difference ||
            !lines.setValue(row, QStringLiteral("YKSL"), QVariant::fromValue(*difference)))
            return false;
        const std::optional<Decimal> amount = difference->times(decimalOf(lines, row, "XJE"));
        return amount && lines.setValue(row, QStringLiteral("YKJE"), QVariant::fromValue(*amount));
    }
    // A new price leaves the quantity difference alone: -2 at 3.00 makes YKJE -6.00.
    if (field == QLatin1String("XJE")) {
        const std::optional<Decimal> amount =
            decimalOf(lines, row, "XJE").times(decimalOf(lines, row, "YKSL"));
        return amount && lines.setValue(row, QStringLiteral("YKJE"), QVariant::fromValue(*amount));
    }
    return true;
}

// Sums the differences, not the book figures: lines of -2 / -5.00 and 1 / 4.00 give ZSL -1 and ZJE
// -1.00. A sum out of range ends the loop and returns false before either header field is written.
bool StockTakeRules::recomputeTotals(DocumentForm& form)
{
    const RowTableModel& lines = form.lines();
    std::optional<Decimal> quantity = Decimal(), amount = Decimal();
    for (int row = 0; row < lines.rowCount() && quantity && amount; ++row) {
        quantity = quantity->plus(decimalOf(lines, row, "YKSL"));
        amount = amount->plus(decimalOf(lines, row, "YKJE"));
    }
    if (!quantity || !amount)
        return false;
    form.setHeader(QStringLiteral("ZSL"), QVariant::fromValue(*quantity));
    form.setHeader(QStringLiteral("ZJE"), QVariant::fromValue(*amount));
    return true;
}

int StockTakeRules::generate(DocumentForm& form, bool includeZeroStock)
{
    // Without an open document there is nothing to add to, and an approved sheet must keep the
    // lines its stock moves were made from.
    if (!form.hasDocument() || form.isApproved())
        return 0;
    int added = 0;
    try {
        QString sql = QStringLiteral("SELECT * FROM BM_SP");
        if (!includeZeroStock)
            sql += QStringLiteral(" WHERE COALESCE(KCSL, 0) <> 0");
        sql += QStringLiteral(" ORDER BY BM");
        QSqlQuery q = form.dataModule().store().exec(sql);
        // Lives until the end of the try block, so the bulk edit is over before the error message
        // or the totals below.
        RowTableModel::BulkEdit bulk(form.lines());
        while (q.next()) {
            const QSqlRecord product = q.record();
            // ID ties the new line to this document's number.
            const int row = form.lines().appendRow({{QStringLiteral("ID"), form.number()}});
            form.lines().setValue(row, QStringLiteral("SPBM"), product.value(QStringLiteral("BM")));
            form.lines().setValue(row, QStringLiteral("SPMC"), product.value(QStringLiteral("MC")));
            for (const char* column : {"TXM", "XH", "DW", "SCCJ"})
                form.lines().setValue(row, QString::fromLatin1(column),
                                      product.value(QString::fromLatin1(column)));
            fillLine(form, row, product);
            ++added;
        }
    } catch (const StoreError& e) {
        form.dialogs().message(u("生成盘点商品失败：") + e.message(), u("提示"),
                               UserDialogs::Icon::Warning);
    }
    // Also runs after a store error, because the lines appended up to then stay and must be in the
    // totals.
    recomputeTotals(form);
    form.markChanged();
    return added;
}

Decimal StockTakeRules::centRoundedCost(const Decimal& value, const Decimal& quantity)
{
    return stock_moves::centRoundedCost(value, quantity);
}

// Posts line by line, and the average cost is worked out from the stock read back after the move.
// With 10 in stock worth 25.00, a line of -2 / -6.00 leaves 8 worth 19.00, and 2.375 rounds to a
// cost of 2.38. Withdrawing adds 2 / 6.00 back and returns to 2.50. A product on several lines
// gets its cost anew after each.
void StockTakeRules::applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs)
{
    Store& store = form.dataModule().store();
    const RowTableModel& lines = form.lines();
    const Decimal sign = Decimal::fromInt(approve ? 1 : -1);
    QStringList missing;
    // From the last line to the first, as the sheet has always been walked.
    for (int row = lines.rowCount() - 1; row >= 0; --row) {
        const QString product = lines.value(row, QStringLiteral("SPBM")).toString();
        if (!stock_moves::moveStock(store, product, sign * decimalOf(lines, row, "YKSL"),
                                    sign * decimalOf(lines, row, "YKJE"))) {
            // A line without a product code is reported by its name instead.
            missing << (product.isEmpty() ? lines.value(row, QStringLiteral("SPMC")).toString()
                                          : product);
            continue; // a product no longer on file: its line is skipped
        }
        const auto s = stock_moves::stock(store, product);
        // The move has already been made; the message does not undo it, and the average cost stays
        // as it was. At exactly zero stock the cost is kept too, as there is no quantity to divide
        // by.
        if (s->first.isNegative()) {
            dialogs.message(u("操作后当前行库存数量可能会为负数！"), u("提示"),
                            UserDialogs::Icon::Information);
        } else if (!s->first.isZero()) {
            store.execute(QStringLiteral("UPDATE BM_SP SET CBJJ = ? WHERE BM = ?"),
                          {dbValue(centRoundedCost(s->second, s->first)), product});
        }
    }
    if (!missing.isEmpty())
        dialogs.message(u("以下商品已不在商品资料中，未调整库存：") + missing.join(u("、")),
                        u("提示"), UserDialogs::Icon::Information);
}
