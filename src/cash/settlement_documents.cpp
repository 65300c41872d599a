/*
 * Supplies the document frame with the rules for receipt and payment vouchers, which settle what
 * earlier documents still owe. Choosing a counterpart fills the voucher with that party's open
 * documents, each proposed at its full debt; the user may lower an amount but not leave the range
 * between zero and the debt. Approval then moves the amounts into the settled documents and the
 * counterpart's balance, and cancelling moves them back. One table of settled document kinds
 * drives the filling, the locking and the approval, so the three agree on which documents count
 * and with what sign.
 */
#include "cash/settlement_documents.h"

#include "foundation/data_module.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A cell that doesn't hold a Decimal counts as zero, so an emptied amount needs no special case in
// the sums and checks.
Decimal decimalOf(const RowTableModel& lines, int row, const char* field)
{
    const QVariant v = lines.value(row, QString::fromLatin1(field));
    return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>() : Decimal();
}

// Wraps a database value as Decimal before it enters a line. decimalOf() looks for exactly that
// type and would read a plain double as zero.
QVariant decimalValue(const QVariant& stored)
{
    return QVariant::fromValue(Decimal::fromVariant(stored));
}

// Turns a database error into an approval failure whose text ends in the step number, for example
// "审核通过失败！2", and keeps the mark of a lock timeout. The number tells from the message alone which
// part of the approval stopped.
template <class Step> void step(const QString& failure, int number, Step&& effects)
{
    try {
        effects();
    } catch (const StoreError& e) {
        throw ApprovalStepFailed(failure + QString::number(number), e.isLockTimeout());
    }
}

} // namespace

// Built on paymentType(), so a setting changed there reaches receipts too unless it is replaced
// here. The close test, the line column and the extra stage column are shared this way.
DocumentType SettlementRules::receiptType()
{
    DocumentType t = paymentType();
    t.windowClass = QStringLiteral("Tskd");
    t.caption = u("收款单");
    t.typeCode = QStringLiteral("SKD");
    t.templateCode = QStringLiteral("skd");
    t.headerTable = QStringLiteral("SKD_ZB");
    t.lineTable = QStringLiteral("SKD_MX");
    t.counterpart =
        CounterpartSpec{QStringLiteral("KHBM"), QStringLiteral("KHMC"), QStringLiteral("BM_KH")};
    t.printNameMessage = u("请输入客户姓名!");
    return t;
}

DocumentType SettlementRules::paymentType()
{
    DocumentType t;
    t.windowClass = QStringLiteral("Tfkd");
    t.caption = u("付款单");
    t.typeCode = QStringLiteral("FKD");
    t.templateCode = QStringLiteral("fkd");
    t.headerTable = QStringLiteral("FKD_ZB");
    t.lineTable = QStringLiteral("FKD_MX");
    // The code column named here is used twice: as the voucher's header field and as the column
    // that fillLines() filters the settled tables by. Both tables must therefore use the same
    // name.
    t.counterpart =
        CounterpartSpec{QStringLiteral("GHSBM"), QStringLiteral("GHSMC"), QStringLiteral("BM_GHS")};
    t.onNew = DocumentType::OnNew::ClearCounterpart;
    t.focusCounterpartOnNew = true;
    t.closeTest = DocumentType::CloseTest::PendingEdit;
    t.noLinesMessage = u("请先选择单据！");
    t.firstLineColumn = QStringLiteral("ID");
    t.stepsNumbers = false;
    t.deleteApprovedMessage = u("当前单据已“收款确认”不能删除！");
    // Which cash-up counted the voucher: only the cash-up and the approval write it.
    t.stageColumns << QStringLiteral("JB");
    return t;
}

// Each entry gives the line type, the table, the column of the amount paid, the direction, the
// condition for being open to settlement and the condition for being in the balance. The
// conditions are SQL fragments pasted into queries, so they must stay fixed text. The line type is
// also stored in DJLX of the voucher lines; changing its wording would cut saved vouchers off from
// their documents. Direction -1 marks a return: a refund of 80 still due appears as a line of -80.
const QList<SettlementRules::Settled>& SettlementRules::settled(Kind kind)
{
    // Orders and receipts: settling lowers what is owed. Returns: the line
    // is negative, the refund due falls by its size.
    const QString approved = QStringLiteral("SH = 'T'");
    // Static, because callers get a reference to the list and go on using it after this function
    // has returned.
    static const QList<Settled> payment{
        {u("采购入库单"), QStringLiteral("RKD_ZB"), QStringLiteral("SF"), 1, approved, approved},
        {u("采购退货单"), QStringLiteral("THD_ZB"), QStringLiteral("SS"), -1, approved, approved},
    };
    // A photo order owes from its appointment on, but its debt enters the
    // member's arrears only with the shooting approval.
    static const QList<Settled> receipt{
        {u("销售出库单"), QStringLiteral("XSD_ZB"), QStringLiteral("SS"), 1,
         QStringLiteral("(YYSH = 'T' OR SH = 'T')"), approved},
        {u("销售退货单"), QStringLiteral("XTD_ZB"), QStringLiteral("SF"), -1, approved, approved},
    };
    return kind == Kind::Receipt ? receipt : payment;
}

// Looks through approved vouchers of both kinds, receipts first, for lines that name the document.
// DISTINCT keeps a voucher with several such lines from being listed twice. An entry reads like
// 收款单“number”, ready to go into a message.
QStringList SettlementRules::settlingVouchers(Store& store, const QString& lineType,
                                              const QString& number)
{
    QStringList found;
    for (const Kind kind : {Kind::Receipt, Kind::Payment}) {
        const DocumentType type = kind == Kind::Receipt ? receiptType() : paymentType();
        QSqlQuery q = store.exec(
            QStringLiteral("SELECT DISTINCT z.ID FROM %1 z JOIN %2 m ON m.ID = z.ID "
                           "WHERE z.SH = 'T' AND m.DJLX = ? AND m.DJ_ID = ? ORDER BY z.ID")
                .arg(type.headerTable, type.lineTable),
            {lineType, number});
        while (q.next())
            found << QStringLiteral("%1“%2”").arg(type.caption, q.value(0).toString());
    }
    return found;
}

QString SettlementRules::settledRefusal(Store& store, const QString& lineType,
                                        const QString& number, const Decimal& repaid)
{
    // An empty text means there is no objection. With nothing repaid the answer is given without a
    // query.
    if (repaid.isZero())
        return {};
    const QStringList vouchers = settlingVouchers(store, lineType, number);
    // Something was repaid but no approved voucher names the document, so the message can state
    // just the amount.
    if (vouchers.isEmpty())
        return u("本单据已有还款 %1，不能取消审核或删除！")
            .arg(repaid.format(QStringLiteral("#0.00")));
    // Both texts go in through one arg() call, which replaces them in a single pass. With chained
    // calls, a "%2" inside a voucher number would be taken for a placeholder.
    return u("本单据已被%1结算，请先取消%2的审核！")
        .arg(vouchers.join(u("、")), vouchers.size() == 1 ? u("该单据") : u("这些单据"));
}

QList<GridColumn> SettlementRules::lineColumns() const
{
    const QString table =
        m_kind == Kind::Receipt ? QStringLiteral("SKD_MX") : QStringLiteral("FKD_MX");
    auto c = [&table](const char* field) {
        return GridColumn::of(table, QString::fromLatin1(field));
    };
    const QString money = QStringLiteral("#0.00");
    // BCSK, the amount settled now, and the remark BZ are the visible columns open to editing. The
    // others are copies taken from the settled document and would no longer match it if they were
    // changed here.
    return {
        c("LINE_NO").asHidden(),
        c("ID").asHidden(),
        c("DJLX").asReadOnly().withFooter(GridFooter::fixed(u("合 计："))).withWidth(100),
        c("DJ_ID").asReadOnly().withWidth(140),
        c("RQ").asReadOnly().withWidth(90),
        c("JBR").asReadOnly().withWidth(80),
        c("ZDR").asReadOnly().withWidth(80),
        c("ZSL").asReadOnly().withFooter(GridFooter::sum(true)).withWidth(70),
        c("ZJE").asReadOnly().withFormat(money).withFooter(GridFooter::sum(true)).withWidth(90),
        c("SS").asReadOnly().withFormat(money).withFooter(GridFooter::sum(true)).withWidth(90),
        c("QK").asReadOnly().withFormat(money).withFooter(GridFooter::sum(true)).withWidth(90),
        c("BCSK").withFormat(money).withFooter(GridFooter::sum(true)).withWidth(90),
        c("BZ").withWidth(160),
    };
}

void SettlementRules::fillLine(DocumentForm&, int, const QSqlRecord&)
{
    // Voucher lines come from documents, never from products.
}

QString SettlementRules::refusal(const QString& number, const Decimal& owed, const Decimal& paid)
{
    // The allowed range runs from zero to the debt, on whichever side of zero that lies. Owed 100
    // allows 0 to 100, owed -80 allows -80 to 0, and owed 0 allows nothing but 0. Both ends are
    // included.
    const bool within = owed.isNegative() ? !(paid > Decimal()) && !(paid < owed)
                                          : !paid.isNegative() && !(paid > owed);
    if (within)
        return {};
    return u("单据“%1”尚欠 %2，本次结算只能在 0 与 %2 之间！")
        .arg(number, owed.format(QStringLiteral("#0.00")));
}

bool SettlementRules::lineEdited(DocumentForm& form, int row, const QString& field)
{
    if (field != QLatin1String("BCSK"))
        return true;
    const RowTableModel& lines = form.lines();
    // Checked against the debt copied into the line when the voucher was filled. That copy can be
    // out of date, which is why applyApproval() repeats the test on the stored debt.
    const QString why = refusal(lines.value(row, QStringLiteral("DJ_ID")).toString(),
                                decimalOf(lines, row, "QK"), decimalOf(lines, row, "BCSK"));
    // A refusal travels as an exception because it carries the reason; the return value has no
    // room for a text.
    if (!why.isEmpty())
        throw LineEditRefused(why);
    return true;
}

bool SettlementRules::recomputeTotals(DocumentForm& form)
{
    const RowTableModel& lines = form.lines();
    // The sum becomes empty when an addition has no valid result, which ends the loop and makes
    // the method return false with the header untouched. Return lines are negative and lower the
    // total: 100 and -80 give 20.
    std::optional<Decimal> paid = Decimal();
    for (int row = 0; row < lines.rowCount() && paid; ++row)
        paid = paid->plus(decimalOf(lines, row, "BCSK"));
    if (!paid)
        return false;
    if (m_kind == Kind::Payment)
        return form.setHeader(QStringLiteral("SS"), QVariant::fromValue(*paid));
    const QVariant total = QVariant::fromValue(*paid), none = QVariant::fromValue(Decimal());
    // A receipt is paid either by SS or from stored value by CS, so one of them gets the total and
    // the other is set to zero. Setting both also clears the field used before the switch was
    // changed. If the first is refused, the second is not attempted.
    return form.setHeader(QStringLiteral("SS"), m_useStoredValue ? none : total) &&
           form.setHeader(QStringLiteral("CS"), m_useStoredValue ? total : none);
}

void SettlementRules::setUseStoredValue(DocumentForm& form, bool on)
{
    if (m_kind != Kind::Receipt)
        return;
    m_useStoredValue = on;
    // Without a document there is no header to write to; the switch is remembered and takes effect
    // at the next recomputation.
    if (form.hasDocument())
        recomputeTotals(form);
}

// Reads BM_KH, the counterpart table of receipts, so the question makes sense for a receipt only.
// An empty result means "not known": no code chosen, no such row or a failed read. It is not the
// same as a balance of zero.
std::optional<Decimal> SettlementRules::storedValue(DocumentForm& form) const
{
    const QString code = form.headerText(form.type().counterpart->codeColumn);
    if (code.isEmpty())
        return std::nullopt;
    try {
        if (const auto row = form.dataModule().store().firstRow(
                QStringLiteral("SELECT ZHYE FROM BM_KH WHERE BM = ?"), {code}))
            return Decimal::fromVariant(row->value(0));
    } catch (const StoreError&) {
    }
    return std::nullopt;
}

void SettlementRules::loaded(DocumentForm& form)
{
    // A stored voucher keeps its lines until its counterpart is chosen again.
    m_fillLines = form.isNewDocument();
    // The switch itself is not stored; it is recovered from CS. Without this, the next
    // recomputation of a voucher paid from stored value would move its total over to SS.
    if (m_kind == Kind::Receipt)
        m_useStoredValue = !form.headerDecimal(QStringLiteral("CS")).isZero();
}

void SettlementRules::counterpartChosen(DocumentForm& form)
{
    // Once a counterpart has been chosen, filling stays on for this document, so clearing the
    // counterpart later also refreshes the lines. A stored voucher whose counterpart was never
    // chosen again keeps its lines even when the code is empty.
    if (!form.headerText(form.type().counterpart->codeColumn).isEmpty())
        m_fillLines = true;
    if (m_fillLines)
        fillLines(form);
}

void SettlementRules::fillLines(DocumentForm& form)
{
    if (!form.hasDocument())
        return;
    // Done before the code is tested, so the lines are reopened for an empty counterpart too.
    form.reopenLines();
    RowTableModel& lines = form.lines();
    const QString code = form.headerText(form.type().counterpart->codeColumn);
    if (!code.isEmpty()) {
        try {
            for (const Settled& kind : settled(m_kind)) {
                // The columns are read by position below: 6 is the paid column, which differs by
                // kind, and 7 is the debt. A column added in the middle would shift them.
                // Documents with no debt left are skipped, and a null debt counts as none.
                QSqlQuery q = form.dataModule().store().exec(
                    QStringLiteral("SELECT ID, RQ, JBR, ZDR, ZSL, ZJE, %1, QK, BZ FROM %2 "
                                   "WHERE %3 = ? AND %4 AND COALESCE(QK, 0) <> 0 ORDER BY ID")
                        .arg(kind.paidColumn, kind.table, form.type().counterpart->codeColumn,
                             kind.openCondition),
                    {code});
                while (q.next()) {
                    const Decimal owed = Decimal::fromVariant(q.value(7));
                    // Gives the debt the sign it has on the voucher: an order owing 100 becomes
                    // 100, a return with 80 to refund becomes -80.
                    const QVariant line =
                        QVariant::fromValue(kind.direction > 0 ? owed : Decimal() - owed);
                    // Drivers may deliver a date, a date with time or text. All three end up as a
                    // plain date, so the column shows one form.
                    QVariant day = q.value(1);
                    if (day.metaType().id() == QMetaType::QDateTime)
                        day = day.toDateTime().date();
                    else if (day.metaType().id() == QMetaType::QString)
                        day = QDate::fromString(day.toString().left(10), Qt::ISODate);
                    // QK and BCSK start equal: the voucher proposes to settle each document in
                    // full, and the user lowers what is paid in part.
                    lines.appendRow({{QStringLiteral("ID"), form.number()},
                                     {QStringLiteral("DJLX"), kind.lineType},
                                     {QStringLiteral("DJ_ID"), q.value(0).toString()},
                                     {QStringLiteral("RQ"), day},
                                     {QStringLiteral("JBR"), q.value(2).toString()},
                                     {QStringLiteral("ZDR"), q.value(3).toString()},
                                     {QStringLiteral("ZSL"), decimalValue(q.value(4))},
                                     {QStringLiteral("ZJE"), decimalValue(q.value(5))},
                                     {QStringLiteral("SS"), decimalValue(q.value(6))},
                                     {QStringLiteral("QK"), line},
                                     {QStringLiteral("BCSK"), line},
                                     {QStringLiteral("BZ"), q.value(8).toString()}});
                }
            }
        } catch (const StoreError& e) {
            form.dialogs().error(e.message());
        }
    }
    if (lines.rowCount() > 0)
        lines.setCurrentRow(0);
    // Runs with no lines as well, so that the totals of the previous counterpart fall back to
    // zero.
    recomputeTotals(form);
    form.markChanged();
}

QList<std::pair<QString, QStringList>>
SettlementRules::documentsToLock(const DocumentForm& form) const
{
    QList<std::pair<QString, QStringList>> locks;
    RowTableModel& lines = const_cast<DocumentForm&>(form).lines();
    // The tables come in the fixed order of settled(), so two vouchers of the same kind name them
    // in the same sequence. A kind without lines is still listed, with no numbers.
    for (const Settled& kind : settled(m_kind)) {
        QStringList numbers;
        for (int row = 0; row < lines.rowCount(); ++row)
            if (lines.value(row, QStringLiteral("DJLX")).toString() == kind.lineType)
                numbers << lines.value(row, QStringLiteral("DJ_ID")).toString();
        locks.append({kind.table, numbers});
    }
    return locks;
}

// Works in numbered steps: 1 looks for the counterpart, 2 and 3 settle the two kinds of documents,
// 4 moves the counterpart's balance. The steps write as they go and a later one can still throw,
// so the caller must run the whole method in one transaction and roll it back on failure.
void SettlementRules::applyApproval(DocumentForm& form, bool approve, UserDialogs&)
{
    Store& store = form.dataModule().store();
    const RowTableModel& lines = form.lines();
    const QString failure = approve ? u("审核通过失败！") : u("取消审核失败！");
    const auto& spec = *form.type().counterpart;
    const QString code = form.headerText(spec.codeColumn);
    // The stored header and lines (the frame read them again under the lock).
    const Decimal fromStoredValue =
        m_kind == Kind::Receipt ? form.headerDecimal(QStringLiteral("CS")) : Decimal();

    bool counterpartExists = false;
    step(failure, 1, [&] {
        counterpartExists =
            store
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BM = ?").arg(spec.table),
                        {code})
                .toInt() > 0;
    });
    // What the settled lines move the counterpart's balance by: only the
    // lines of documents whose debt is in that balance at this moment (an
    // order with only its appointment approved owes nothing there yet).
    Decimal balanceMove;
    int number = 2;
    for (const Settled& kind : settled(m_kind)) {
        step(failure, number++, [&] {
            // Without its counterpart the voucher changes no documents and the balance move stays
            // at zero.
            if (!counterpartExists)
                return;
            for (int row = 0; row < lines.rowCount(); ++row) {
                if (lines.value(row, QStringLiteral("DJLX")).toString() != kind.lineType)
                    continue;
                const QString id = lines.value(row, QStringLiteral("DJ_ID")).toString();
                const Decimal line = decimalOf(lines, row, "BCSK");
                // What the document's QK falls by: the line, or its size for a return.
                Decimal settles = kind.direction < 0 ? Decimal() - line : line;
                // Asked as part of the same query as the debt, so both answers describe the row at
                // one moment.
                const QString inBalance =
                    QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(kind.inBalanceCondition);
                if (approve) {
                    const auto stored =
                        store.firstRow(QStringLiteral("SELECT QK, %1 FROM %2 WHERE ID = ? AND %3")
                                           .arg(inBalance, kind.table, kind.openCondition),
                                       {id});
                    // Decided on what the document owes now: another voucher
                    // may have settled part of it since this one was filled,
                    // or another workstation cancelled it: then it owes nothing
                    // to settle, while the voucher's total still counts the line.
                    const QString why = refusal(
                        id, stored ? Decimal::fromVariant(stored->value(0)) : Decimal(), settles);
                    // Lines before this one may already have been written by now; they are undone
                    // with the caller's transaction.
                    if (!why.isEmpty())
                        throw ApprovalStepFailed(why);
                    if (!stored)
                        continue; // a zero line settles nothing
                    if (stored->value(1).toInt() == 1)
                        balanceMove = balanceMove + line;
                } else {
                    // The document as it is now: its settlement is given
                    // back, and the balance rises only by a debt it holds.
                    const auto stored = store.firstRow(
                        QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(inBalance, kind.table),
                        {id});
                    if (!stored)
                        continue; // nothing left to give the settlement back to
                    if (stored->value(0).toInt() == 1)
                        balanceMove = balanceMove + line;
                    // Turning the sign lets the one UPDATE below serve both directions.
                    settles = Decimal() - settles;
                }
                // Debt and repaid amount move by the same sum in opposite directions. Settling 60
                // of an order owing 100 leaves QK at 40 and raises HK by 60; cancelling passes -60
                // and restores both. A null counts as zero, and the result is rounded to cents.
                store.execute(QStringLiteral("UPDATE %1 SET QK = ROUND(COALESCE(QK, 0) - ?, 2), "
                                             "HK = ROUND(COALESCE(HK, 0) + ?, 2) WHERE ID = ?")
                                  .arg(kind.table),
                              {dbValue(settles), dbValue(settles), id});
            }
        });
    }
    step(failure, number, [&] {
        // Paid afresh: the next cash-up counts it, also after an earlier one had.
        if (approve)
            store.execute(
                QStringLiteral("UPDATE %1 SET JB = NULL WHERE ID = ?").arg(form.type().headerTable),
                {form.number()});
        // Approval lowers the balance by what was settled, cancelling raises it again. Lines of 60
        // for an order and -80 for a return, both in the balance, sum to -20, so approval changes
        // ZHQK by +20.
        const Decimal sign = Decimal::fromInt(approve ? -1 : 1);
        if (m_kind == Kind::Payment) {
            store.execute(QStringLiteral("UPDATE BM_GHS SET ZHQK = ROUND(COALESCE(ZHQK, 0) + ?, 2) "
                                         "WHERE BM = ?"),
                          {dbValue(sign * balanceMove), code});
            return;
        }
        // A receipt also takes the part paid by CS out of the member's stored value ZHYE, or gives
        // it back on cancelling. When it was paid by SS that part is zero and ZHYE keeps its
        // amount.
        store.execute(QStringLiteral("UPDATE BM_KH SET ZHQK = ROUND(COALESCE(ZHQK, 0) + ?, 2), "
                                     "ZHYE = ROUND(COALESCE(ZHYE, 0) + ?, 2) WHERE BM = ?"),
                      {dbValue(sign * balanceMove), dbValue(sign * fromStoredValue), code});
    });
}
