/*
 * Supplies a document form with the rules for exchanging a member's points for gifts. While
 * editing, each line's JF is kept at points per unit times quantity, and the lines are summed into
 * the header fields BCJF and ZSL. Choosing a member reads the points that can be spent, and
 * approvalAllowed() compares BCJF with that figure as a first check. applyApproval() then decides
 * on the stored values and moves gift stock and member points, or moves them back on a cancel. The
 * figure is kept together with the document number it was read for, so it isn't used for another
 * document.
 */
#include "memberaccounts/points_redemption.h"

#include "foundation/data_module.h"
#include "foundation/grid_column.h"
#include "foundation/schema.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"

#include <QSqlRecord>
#include <map>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A cell that doesn't hold a Decimal counts as 0, so blank lines add nothing to the sums. Values
// meant to count must therefore be stored as Decimal, which is why the setters here wrap them with
// fromValue().
Decimal decimalOf(const RowTableModel& lines, int row, const char* field)
{
    const QVariant v = lines.value(row, QString::fromLatin1(field));
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

} // namespace

DocumentType PointsRedemptionRules::type()
{
    DocumentType t;
    t.windowClass = QStringLiteral("TDXJFD");
    t.caption = u("兑换积分单");
    t.typeCode = QStringLiteral("DJFD");
    t.templateCode = QStringLiteral("djf");
    t.headerTable = QStringLiteral("DJF_ZB");
    t.lineTable = QStringLiteral("DJF_MX");
    t.counterpart =
        CounterpartSpec{QStringLiteral("KHBM"), QStringLiteral("KH"), QStringLiteral("BM_KH")};
    t.onNew = DocumentType::OnNew::DefaultCustomer;
    t.focusCounterpartOnNew = true;
    t.noLinesMessage = u("请先选择商品！");
    // The same table from which lineEdited() reads the points per unit and in which
    // applyApproval() changes the stock.
    t.productTable = QStringLiteral("BM_JFSP");
    t.stepsNumbers = false;
    return t;
}

QList<GridColumn> PointsRedemptionRules::lineColumns() const
{
    auto c = [](const char* field) {
        return GridColumn::of(QStringLiteral("DJF_MX"), QString::fromLatin1(field));
    };
    // JF is read-only because it follows from the quantity; the gift code, the quantity and the
    // remark are left open for typing.
    return {
        c("LINE_NO").asHidden(),
        c("ID").asHidden(),
        c("SPBM").withFooter(GridFooter::fixed(u("合 计："))).withEllipsis().withWidth(110),
        c("SPMC").asReadOnly().withWidth(200),
        c("DW").asReadOnly().withWidth(60),
        c("SL").withFooter(GridFooter::sum(true)).withWidth(80),
        c("JF").asReadOnly().withFooter(GridFooter::sum(true)).withWidth(90),
        c("BZ").withWidth(200),
    };
}

// Starts the line at quantity 1, so the gift's points per unit can go into JF without multiplying.
void PointsRedemptionRules::fillLine(DocumentForm& form, int row, const QSqlRecord& product)
{
    RowTableModel& lines = form.lines();
    lines.setValue(row, QStringLiteral("JF"),
                   QVariant::fromValue(Decimal::fromVariant(product.value(QStringLiteral("JF")))));
    lines.setValue(row, QStringLiteral("SL"), QVariant::fromValue(Decimal::fromInt(1)));
}

// Reacts to the quantity alone: at 150 points per unit, a quantity of 3 sets JF to 450. A line
// without a gift code keeps 0 per unit and so gets 0 points.
bool PointsRedemptionRules::lineEdited(DocumentForm& form, int row, const QString& field)
{
    if (field != QLatin1String("SL"))
        return true;
    RowTableModel& lines = form.lines();
    // The gift's points per unit as it is on file now.
    Decimal perUnit;
    const QString code = lines.value(row, QStringLiteral("SPBM")).toString();
    try {
        if (!code.isEmpty())
            perUnit = Decimal::fromVariant(form.dataModule().store().scalar(
                QStringLiteral("SELECT JF FROM BM_JFSP WHERE BM = ?"), {code}));
    } catch (const StoreError& e) {
        throw LineEditRefused(e.message());
    }
    const std::optional<Decimal> points = perUnit.times(decimalOf(lines, row, "SL"));
    // times() yields no value when the product can't be represented, and the second test rejects
    // one with too many whole digits for the column. Both return before JF is touched.
    if (!points || !points->fitsWholeDigits(schema::wholeDigits(ColumnType::Decimal)))
        return false;
    lines.setValue(row, QStringLiteral("JF"), QVariant::fromValue(*points));
    return true;
}

// JF already covers the whole quantity of its line, so it is added as it stands: lines of 300 and
// 200 points give a BCJF of 500. The loop stops once a sum has no value, and the header is written
// only when both sums succeeded, so the two totals never come from different states of the lines.
bool PointsRedemptionRules::recomputeTotals(DocumentForm& form)
{
    const RowTableModel& lines = form.lines();
    std::optional<Decimal> points = Decimal(), quantity = Decimal();
    for (int row = 0; row < lines.rowCount() && points && quantity; ++row) {
        points = points->plus(decimalOf(lines, row, "JF"));
        quantity = quantity->plus(decimalOf(lines, row, "SL"));
    }
    if (!points || !quantity)
        return false;
    form.setHeader(QStringLiteral("BCJF"), QVariant::fromValue(*points));
    form.setHeader(QStringLiteral("ZSL"), QVariant::fromValue(*quantity));
    return true;
}

void PointsRedemptionRules::loaded(DocumentForm& form)
{
    // Another document (or a new one): its member has not been chosen yet.
    // The approval's reading of the same document keeps the figure.
    if (form.number() != m_redeemableNumber) {
        m_redeemable.reset();
        m_redeemableNumber.clear();
    }
}

void PointsRedemptionRules::counterpartChosen(DocumentForm& form)
{
    // Dropped before the query, so an emptied code, an unknown member or a store error can't leave
    // the previous member's points behind.
    m_redeemable.reset();
    m_redeemableNumber.clear();
    const QString code = form.headerText(QStringLiteral("KHBM"));
    if (code.isEmpty())
        return;
    try {
        if (const auto member = form.dataModule().store().firstRow(
                QStringLiteral("SELECT SYJF FROM BM_KH WHERE BM = ?"), {code})) {
            m_redeemable = Decimal::fromVariant(member->value(0));
            // Set together with the figure; loaded() keeps the figure only while the form still
            // shows this number.
            m_redeemableNumber = form.number();
        }
    } catch (const StoreError&) {
        // Shown empty: the approval then counts it as 0.
    }
}

bool PointsRedemptionRules::approvalAllowed(DocumentForm& form, bool approve)
{
    if (!approve)
        return true;
    // Checked on the figure shown, before the save; the frame then checks
    // member and lines as for saving.
    if (m_redeemable.value_or(Decimal()) < form.headerDecimal(QStringLiteral("BCJF"))) {
        form.dialogs().message(u("可兑换积分不足以兑换本单商品！"), QStringLiteral("提示"),
                               UserDialogs::Icon::Information);
        return false;
    }
    return true;
}

// Approving checks the member's points and all the stock before the first update; a cancel skips
// these checks and goes straight to the updates. Refusals the user can act on are thrown as
// ApprovalStepFailed with their text, a missing member as StoreError.
void PointsRedemptionRules::applyApproval(DocumentForm& form, bool approve, UserDialogs& dialogs)
{
    Q_UNUSED(dialogs);
    Store& store = form.dataModule().store();
    const RowTableModel& lines = form.lines();
    // Direction of the stock and of SYJF; DXJF moves the opposite way.
    const int sign = approve ? -1 : 1;
    const QString member = form.headerText(QStringLiteral("KHBM"));
    const Decimal points = form.headerDecimal(QStringLiteral("BCJF"));
    // The stored lines and header, which the frame has just read again, and
    // the member's points and the gifts' stock as stored now, under the
    // frame's locks: another window of the same member may have spent them.
    if (approve) {
        const auto held =
            store.firstRow(QStringLiteral("SELECT SYJF FROM BM_KH WHERE BM = ?"), {member});
        if (!held)
            throw StoreError(QStringLiteral("member not on file"));
        const Decimal remaining = Decimal::fromVariant(held->value(0));
        if (remaining < points) {
            // The fresh figure replaces the older one before the throw, so the next
            // approvalAllowed() compares against it.
            m_redeemable = remaining;
            m_redeemableNumber = form.number();
            throw ApprovalStepFailed(
                u("可兑换积分不足以兑换本单商品！（现有可兑换积分 %1）").arg(remaining.toString()));
        }
        // Summed per gift because one gift may stand on several lines: with 5 in stock, lines of 3
        // and 4 would each pass alone, but together they need 7.
        std::map<QString, Decimal> wanted;
        for (int row = 0; row < lines.rowCount(); ++row) {
            const QString code = lines.value(row, QStringLiteral("SPBM")).toString();
            if (!code.isEmpty())
                wanted[code] = wanted[code] + decimalOf(lines, row, "SL");
        }
        for (const auto& [code, quantity] : wanted) {
            const auto gift =
                store.firstRow(QStringLiteral("SELECT MC, KCSL FROM BM_JFSP WHERE BM = ?"), {code});
            // A gift no longer on file counts as 0 in stock, and the message then shows its code
            // in place of a name.
            const Decimal stock = gift ? Decimal::fromVariant(gift->value(1)) : Decimal();
            if (stock < quantity)
                throw ApprovalStepFailed(u("积分商品“%1”库存 %2，不足以兑换 %3！")
                                             .arg(gift ? gift->value(0).toString() : code,
                                                  stock.toString(), quantity.toString()));
        }
    }
    for (int row = 0; row < lines.rowCount(); ++row) {
        const QString code = lines.value(row, QStringLiteral("SPBM")).toString();
        if (code.isEmpty())
            continue;
        const Decimal quantity = decimalOf(lines, row, "SL");
        // Added to the stored stock rather than overwriting it, so a gift on several lines is
        // moved by each of them; an empty KCSL starts from 0.
        store.execute(
            QStringLiteral("UPDATE BM_JFSP SET KCSL = COALESCE(KCSL, 0) + ? WHERE BM = ?"),
            {dbValue(sign > 0 ? quantity : -quantity), code});
    }
    // Approving 500 points lowers SYJF by 500 and raises DXJF by 500; a cancel does the reverse.
    // Their sum stays the same, so the total needs no update.
    const int changed = store.execute(
        QStringLiteral(
            "UPDATE BM_KH SET SYJF = COALESCE(SYJF, 0) + ?, DXJF = COALESCE(DXJF, 0) + ? "
            "WHERE BM = ?"),
        {dbValue(sign > 0 ? points : -points), dbValue(sign > 0 ? -points : points), member});
    // On a cancel this count is the only test here that the member still exists.
    if (changed == 0)
        throw StoreError(QStringLiteral("member not on file")); // nothing to take the points from
}
