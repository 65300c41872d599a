/*
 * Describes the document queries as data: SQL source and joins, date columns, choice boxes, text
 * filters, grid columns and the command of the document behind a row. Small helpers shape one
 * column or box, header() and lines() fill in what a family of queries shares, and build() adds
 * the differences. The list is built once, at the first call of querymembers::all(), and stays
 * unchanged, so callers can hold references into it. QueryMember's two lookups then lead from a
 * field name to its grid column and to its SQL expression.
 */
#include "queries/query_member.h"

#include "foundation/decimal.h"
#include "foundation/store.h"

namespace {

// For the Chinese titles and words, whose literals are read as UTF-8. l() would turn each of their
// bytes into a character of its own; it is for ASCII names such as tables and commands.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString l(const char* text)
{
    return QString::fromLatin1(text);
}

// A Decimal zero put through dbValue(), to be bound to the ? of the QK conditions.
QVariant zero()
{
    return dbValue(Decimal::fromInt(0));
}

// Set up with this file's static objects, while build() runs at the first call of
// querymembers::all(). That first call must therefore not come from a static initialiser in
// another source file, which could run before T exists.
const QString T = QStringLiteral("T");

/// A read-only column of a program table, with its own title when given.
GridColumn col(const char* table, const char* field, const char* title = nullptr)
{
    // withTitle() and asReadOnly() are called for their effect on c itself. Without a title the
    // column keeps the one it got from GridColumn::of().
    GridColumn c = GridColumn::of(l(table), l(field));
    if (title)
        c.withTitle(u(title));
    c.asReadOnly();
    return c;
}

// This helper and the ones like it take a column by value and hand back the changed one, so they
// nest: cost(summed(money(col(...)))) yields one column with a format, a footer and a right.
GridColumn money(GridColumn c)
{
    return c.withFormat(QStringLiteral("0.00"));
}

// summed() and first() both set the footer, so a column takes one or the other. first() goes to
// the ID column that opens each column list.
GridColumn summed(GridColumn c)
{
    return c.withFooter(GridFooter::sum());
}

/// The first column: "合计：" until the first query, then the count.
GridColumn first(GridColumn c)
{
    return c.withFooter(GridFooter::fixed(u("合计：")));
}

GridColumn flag(GridColumn c, const char* yes, const char* no)
{
    return c.withDisplay(querymembers::flagWords(u(yes), u(no)));
}

GridColumn approved(GridColumn c)
{
    return flag(std::move(c), "已审核", "未审核");
}

// The right that also guards the profit in the product ranking. Here it covers JJ, ML and ZML.
GridColumn cost(GridColumn c)
{
    return c.withRight(QStringLiteral("10"));
}

// No condition and no values, so this choice does not narrow the query. In build() the plain name
// all() means this function; inside namespace querymembers it means the list of members.
QueryChoice all()
{
    return {u("全部"), {}, {}};
}

/// "审核状态：" of the purchase family: "未审核" is exactly "F" there.
QueryBox approvalBox(const QString& alias)
{
    const QString sh = alias + QStringLiteral(".SH");
    // Each ? takes the next value from the list beside it, so the two must agree in number. A row
    // whose SH is NULL passes neither comparison and is found under 全部 alone.
    return {QStringLiteral("ComboBox_sh"),
            u("审核状态："),
            {all(),
             {u("未审核"), sh + QStringLiteral(" = ?"), {QStringLiteral("F")}},
             {u("已审核"), sh + QStringLiteral(" = ?"), {T}}},
            0,
            {},
            -1};
}

// A document with a QK of 50 is in arrears, one with 0 or -5 is not. A NULL in QK passes neither
// comparison, so such a document shows under 全部 only.
QueryBox paymentBox(const QString& alias)
{
    const QString qk = alias + QStringLiteral(".QK");
    return {QStringLiteral("ComboBox_sk"),
            u("收款状态："),
            {all(),
             {u("欠款单据"), qk + QStringLiteral(" > ?"), {zero()}},
             {u("未欠款单据"), qk + QStringLiteral(" <= ?"), {zero()}}},
            0,
            {},
            -1};
}

// A single date basis. header() and lines() both take the default column, which works because both
// give the header table the alias Z.
QList<DateBasis> byDate(const QString& column = QStringLiteral("Z.RQ"))
{
    return {{u("按开单日期"), column}};
}

// One choice that covers all the given fields together. Name only fields that are also among the
// member's columns, as the callers here do.
QList<FilterChoice> plainFilter(const QStringList& fields)
{
    return {{u("全部"), fields, RowFilterModel::Match::Contains}};
}

// Receipts and returns share this list apart from the paid column: SF as 实付 for goods bought, SS
// as 实收 for goods sent back. The other fields must exist in both tables.
QList<GridColumn> purchaseHeader(const char* table, const char* paid, const char* paidTitle)
{
    return {first(col(table, "ID")),
            col(table, "RQ"),
            col(table, "GHSBM", "供货商编码"),
            col(table, "GHSMC", "供货商名称"),
            col(table, "JBR", "经办人"),
            col(table, "ZDR"),
            summed(col(table, "ZSL")),
            summed(money(col(table, "ZJE"))),
            summed(money(col(table, paid, paidTitle))),
            summed(money(col(table, "QK"))),
            money(col(table, "HK")),
            col(table, "BZ"),
            approved(col(table, "SH"))};
}

// Used for RKD_MX and THD_MX, so each field has to exist in both. TXM is carried along but hidden.
QList<GridColumn> purchaseLines(const char* table)
{
    return {first(col(table, "ID")),
            col(table, "SPBM", "商品编码"),
            col(table, "SPMC", "商品名称"),
            col(table, "TXM", "条形码").asHidden(),
            col(table, "XH", "型号"),
            col(table, "DW", "单位"),
            col(table, "SCCJ", "附加信息"),
            summed(col(table, "SL", "数量")),
            money(col(table, "DJ", "单价")),
            summed(money(col(table, "JE"))),
            col(table, "BZ")};
}

// A line names the document it settles by type (DJLX) and number (DJ_ID), while ID is the number
// of the voucher the line belongs to.
QList<GridColumn> settlementLines(const char* table)
{
    return {first(col(table, "ID")),
            col(table, "DJLX", "单据类型"),
            col(table, "DJ_ID", "单据单号"),
            col(table, "RQ"),
            col(table, "JBR"),
            col(table, "ZDR"),
            summed(col(table, "ZSL")),
            summed(money(col(table, "ZJE"))),
            summed(money(col(table, "SS", "实收"))),
            summed(money(col(table, "QK"))),
            summed(money(col(table, "BCSK", "本次收款"))),
            col(table, "BZ")};
}

// There is no SH column in this list, and build() gives the two queries that use it no approval
// box.
QList<GridColumn> incomeExpense(const char* table)
{
    return {first(col(table, "ID")), col(table, "XM", "项目"), col(table, "RQ"),
            summed(money(col(table, "JE", "金额"))), col(table, "BZ")};
}

// The base of a query with one row per document. alias keeps its default, which has to be Z to fit
// the from text, and callers hand it on to the boxes. Boxes, filters and columns are left for the
// caller to fill.
QueryMember header(const char* command, const char* className, const char* title, const char* code,
                   const char* table, const char* document)
{
    QueryMember m;
    m.command = l(command);
    m.className = l(className);
    m.title = u(title);
    m.templateCode = l(code);
    m.dataset = l(table);
    m.from = l(table) + QStringLiteral(" Z");
    m.dateBases = byDate();
    // The ID after the date gives documents of the same day a fixed order.
    m.orderBy = QStringLiteral("Z.RQ, Z.ID");
    m.documentCommand = l(document);
    return m;
}

/// Lines of approved documents whose header date lies in the range.
QueryMember lines(const char* command, const char* className, const char* title, const char* code,
                  const char* header, const char* table, const char* document)
{
    // The parameter header hides the function header() in this body, so the shared fields are set
    // here once more.
    QueryMember m;
    m.command = l(command);
    m.className = l(className);
    m.title = u(title);
    m.templateCode = l(code);
    m.dataset = l(table);
    // For the purchase receipts this reads RKD_MX M INNER JOIN RKD_ZB Z ON Z.ID = M.ID. The alias
    // M makes plain fields come from the line table, while approval and date are tested on the
    // header through Z.
    m.from = l(table) + QStringLiteral(" M INNER JOIN ") + l(header) +
             QStringLiteral(" Z ON Z.ID = M.ID");
    m.alias = QStringLiteral("M");
    // Approval is no choice for line queries: lines of a document whose SH is NULL or other than T
    // drop out.
    m.fixedCondition = QStringLiteral("Z.SH = ?");
    m.fixedValues = {T};
    m.dateBases = byDate();
    // Needs SPBM and LINE_NO in the line table. A table without SPBM has to replace this order.
    m.orderBy = QStringLiteral("M.ID, M.SPBM, M.LINE_NO");
    m.documentCommand = l(document);
    return m;
}

// Reached through querymembers::photoOrders() as well as through the list. That function finds it
// by the command photoOrderQuery, so the text must be changed in both places or in neither.
QueryMember buildPhotoOrders()
{
    QueryMember m =
        header("photoOrderQuery", "Tbbxsd", "照相取件单查询", "bb_xsd", "XSD_ZB", "photoOrder");
    // Orders whose member is gone are not listed.
    m.from = QStringLiteral("XSD_ZB Z INNER JOIN BM_KH K ON K.BM = Z.KHBM");
    // The phone is read from the joined member table. Without this entry expression("DH") would
    // give Z.DH instead of K.DH.
    m.expressions.insert(QStringLiteral("DH"), QStringLiteral("K.DH"));
    m.datesAsVariables = true;
    // The first basis is the date of the document, the other three belong to its stages. One order
    // can therefore lie inside the range by one basis and outside it by another.
    m.dateBases = {{u("按开单日期"), QStringLiteral("Z.RQ")},
                   {u("按预约审核日期"), QStringLiteral("Z.YYSK_RQ")},
                   {u("按照相审核日期"), QStringLiteral("Z.SS_RQ")},
                   {u("按取件审核日期"), QStringLiteral("Z.QXSK_RQ")}};
    // In SQL a NULL compared with <> is not true, so without the IS NULL test orders with no QX
    // would be lost. The brackets are needed as well: the text is appended after an AND, which
    // binds tighter than OR.
    const QString notPickedUp = QStringLiteral("(Z.QX IS NULL OR Z.QX <> ?)");
    // 已审核未取件 binds two values, one for SH and one for the ? inside notPickedUp. Its orders and
    // those of 已审核已取件 together make up 已审核: with SH at T, a NULL in QX falls to the first and a T
    // to the second. The test KHBM <> ? needs no NULL case, because the join on KHBM has already
    // dropped orders without one.
    m.boxes = {
        {QStringLiteral("ComboBox_sh"),
         u("审核状态："),
         {all(),
          {u("未审核"), QStringLiteral("(Z.SH IS NULL OR Z.SH <> ?)"), {T}},
          {u("已审核"), QStringLiteral("Z.SH = ?"), {T}},
          {u("已审核未取件"), QStringLiteral("Z.SH = ? AND ") + notPickedUp, {T, T}},
          {u("已审核已取件"), QStringLiteral("Z.SH = ? AND Z.QX = ?"), {T, T}}},
         2,
         QStringLiteral("kdSH"),
         -1},
        {QStringLiteral("ComboBox_sk"),
         u("收款状态："),
         {all(),
          {u("欠款单据"), QStringLiteral("Z.QK > ?"), {zero()}},
          {u("未欠款单据"), QStringLiteral("Z.QK <= ?"), {zero()}}},
         0,
         QStringLiteral("kdSK"),
         -1},
        {QStringLiteral("ComboBox_hy"),
         u("会员状态："),
         {all(),
          {u("仅查编码为999客户"), QStringLiteral("Z.KHBM = ?"), {QStringLiteral("999")}},
          {u("仅查非999客户"), QStringLiteral("Z.KHBM <> ?"), {QStringLiteral("999")}}},
         0,
         {},
         -1},
    };
    const std::pair<const char*, const char*> methods[] = {{"ComboBox_yyfs", "预约收款方式："},
                                                           {"ComboBox_ssfs", "照相收款方式："},
                                                           {"ComboBox_qxfs", "取件收款方式："}};
    const char* methodColumns[] = {"Z.YYSK_FS", "Z.SS_FS", "Z.QXSK_FS"};
    // methods and methodColumns run in step, so entry i of one belongs to entry i of the other.
    // For i = 0 and 现金 the condition is Z.YYSK_FS = ? with 现金 bound to it.
    for (int i = 0; i < 3; ++i) {
        QueryBox box{l(methods[i].first), u(methods[i].second), {all()}, 0, {}, -1};
        // An order with some other method is found only while the box stands on 全部. A further
        // choice needs its text exactly as the orders store it.
        for (const char* method : {"现金", "刷卡", "充值抵扣"})
            box.choices.append(
                {u(method), l(methodColumns[i]) + QStringLiteral(" = ?"), {u(method)}});
        m.boxes.append(box);
    }
    using Match = RowFilterModel::Match;
    // Matches anywhere in the text unless told otherwise. 接单人, 摄影助理 and 化妆师 match from the start:
    // under 接单人 the text ab finds abc but not cab, while 全部 finds both in the same field.
    auto one = [](const char* text, const char* field, Match match = Match::Contains) {
        return FilterChoice{u(text), {l(field)}, match};
    };
    m.filters = {{u("全部"),
                  {"ID", "KHMC", "TXMC", "DH", "JBR", "ZDR", "SYR", "SYZL", "HQR", "HZR", "BZ"},
                  Match::Contains},
                 one("单号", "ID"),
                 one("客户名称", "KHMC"),
                 one("客户电话", "DH"),
                 one("套系名称", "TXMC"),
                 one("接单人", "JBR", Match::StartsWith),
                 one("制单人", "ZDR"),
                 one("摄影师", "SYR"),
                 one("摄影助理", "SYZL", Match::StartsWith),
                 one("设计师", "HQR"),
                 one("化妆师", "HZR", Match::StartsWith),
                 one("备注", "BZ")};
    const char* t = "XSD_ZB";
    // Three columns share the title 收款方式, so code has to tell them apart by field (YYSK_FS, SS_FS,
    // QXSK_FS), as fieldIndex() does. DH names BM_KH as its table, in line with its entry in
    // expressions.
    m.columns = {first(col(t, "ID", "单号")), col(t, "RQ", "日期"), col(t, "KHBM", "客户编码"),
                 col(t, "KHMC", "客户名称"), col("BM_KH", "DH", "电话"), col(t, "QXRQ", "取相日期"),
                 col(t, "QXSJ", "取相时间"), col(t, "JBR", "接单人"), col(t, "ZDR", "制单人"),
                 col(t, "SYR", "摄影师"), col(t, "SYZL", "摄影助理"), col(t, "HQR", "设计师"),
                 col(t, "HZR", "化妆师"), col(t, "TXMC", "套系名称"),
                 summed(col(t, "ZSL", "总数量")), summed(money(col(t, "ZJE", "总金额"))),
                 money(col(t, "YYSK", "预约收款")), col(t, "YYSK_RQ", "预约收款日期"),
                 col(t, "YYSK_FS", "收款方式"), summed(money(col(t, "SS", "照相收款"))),
                 col(t, "SS_RQ", "实收收款日期"), col(t, "SS_FS", "收款方式"),
                 summed(money(col(t, "QXSK", "取件收款"))), col(t, "QXSK_RQ", "取件收款日期"),
                 col(t, "QXSK_FS", "收款方式"), summed(money(col(t, "QK", "欠款"))),
                 summed(money(col(t, "HK", "还款"))), cost(summed(money(col(t, "ZML", "总毛利")))),
                 col(t, "JF", "本单积分"), col(t, "BZ", "备注"), approved(col(t, "SH", "审核")),
                 flag(col(t, "WC", "是否完成"), "已完成", "未完成"),
                 flag(col(t, "QX", "取相"), "已取相", "未取相"),
                 // The progress query shows it; here it is only carried.
                 flag(col(t, "YYSH", "预约审核"), "已预约", "未预约").asHidden(),
                 col(t, "YYRQ", "拍摄日期").asHidden()};
    return m;
}

// The blocks keep m and t local, so the names can be used again. Boxes are made after header()
// because they need the alias of the member. Each command has to be unique, since byCommand()
// stops at the first match.
QList<QueryMember> build()
{
    QList<QueryMember> list;

    {
        QueryMember m = header("purchaseReceiptQuery", "Tbbrkd", "采购入库单查询", "bb_rkd",
                               "RKD_ZB", "purchaseReceipt");
        m.boxes = {approvalBox(m.alias), paymentBox(m.alias)};
        m.filters = plainFilter({"ID", "GHSMC", "BZ"});
        m.columns = purchaseHeader("RKD_ZB", "SF", "实付");
        list << m;
    }
    {
        QueryMember m = header("purchaseReturnQuery", "Tbbthd", "采购退货单查询", "bb_thd",
                               "THD_ZB", "purchaseReturn");
        m.boxes = {approvalBox(m.alias), paymentBox(m.alias)};
        m.filters = plainFilter({"ID", "GHSMC", "BZ"});
        m.columns = purchaseHeader("THD_ZB", "SS", "实收");
        list << m;
    }
    {
        // Appointments come from the same table as the photo orders and share their document
        // command. Without the join of the photo order query, appointments whose member is gone
        // are still listed.
        QueryMember m =
            header("appointmentQuery", "Tbbyyd", "预约单查询", "bb_yyd", "XSD_ZB", "photoOrder");
        // Here YYSH is the approval that counts. An order with both YYSH and SH at T is left out
        // by 已审核未照相 but kept by 已审核包括已照相或取件. With YYSH at T and SH NULL both choices keep it.
        const QString notBooked = QStringLiteral("(Z.YYSH IS NULL OR Z.YYSH <> ?)");
        m.boxes = {{QStringLiteral("ComboBox_sh"),
                    u("审核状态："),
                    {all(),
                     {u("未审核"), notBooked, {T}},
                     {u("已审核未照相"),
                      QStringLiteral("Z.YYSH = ? AND (Z.SH IS NULL OR Z.SH <> ?)"),
                      {T, T}},
                     {u("已审核包括已照相或取件"), QStringLiteral("Z.YYSH = ?"), {T}}},
                    0,
                    {},
                    -1}};
        using Match = RowFilterModel::Match;
        m.filters = {{u("全部"), {"ID", "KHMC", "JBR", "ZDR", "BZ"}, Match::Contains},
                     {u("单号"), {"ID"}, Match::Contains},
                     {u("客户名称"), {"KHMC"}, Match::Contains},
                     {u("接单人"), {"JBR"}, Match::StartsWith},
                     {u("制单人"), {"ZDR"}, Match::Contains},
                     {u("备注"), {"BZ"}, Match::Contains}};
        const char* t = "XSD_ZB";
        m.columns = {first(col(t, "ID")),
                     col(t, "RQ"),
                     col(t, "KHBM"),
                     col(t, "KHMC"),
                     summed(money(col(t, "YYSK", "预约收款"))),
                     col(t, "YYSK_RQ", "预约收款日期"),
                     col(t, "JBR", "接单人"),
                     col(t, "ZDR"),
                     summed(col(t, "ZSL")),
                     summed(money(col(t, "ZJE"))),
                     col(t, "BZ")};
        list << m;
    }
    list << buildPhotoOrders();
    {
        // approvalBox() serves this query too, so 未审核 finds a return only when SH is exactly F. In
        // the photo order query a NULL counts as not approved.
        QueryMember m = header("salesReturnQuery", "Tbbxtd", "销售退货单查询", "bb_xtd", "XTD_ZB",
                               "salesReturn");
        m.boxes = {approvalBox(m.alias), paymentBox(m.alias)};
        m.filters = plainFilter({"ID", "KHMC", "BZ"});
        const char* t = "XTD_ZB";
        m.columns = {first(col(t, "ID")),
                     col(t, "RQ"),
                     col(t, "KHBM"),
                     col(t, "KHMC", "客户"),
                     col(t, "JBR"),
                     col(t, "ZDR"),
                     summed(col(t, "ZSL")),
                     money(col(t, "ZJE")),
                     summed(money(col(t, "SF"))),
                     summed(money(col(t, "QK"))),
                     summed(money(col(t, "HK"))),
                     col(t, "JF", "积分"),
                     col(t, "BZ"),
                     approved(col(t, "SH"))};
        list << m;
    }
    {
        // A stock-take carries no arrears: no payment-state box.
        QueryMember m =
            header("stockTakeQuery", "Tbbpdd", "盘点单查询", "bb_pdd", "PDD_ZB", "stockTake");
        m.boxes = {approvalBox(m.alias)};
        m.filters = plainFilter({"ID", "BZ"});
        const char* t = "PDD_ZB";
        m.columns = {first(col(t, "ID")),
                     col(t, "RQ"),
                     col(t, "JBR"),
                     col(t, "ZDR"),
                     summed(col(t, "ZSL", "盈亏数量")),
                     summed(money(col(t, "ZJE", "盈亏金额"))),
                     col(t, "BZ"),
                     approved(col(t, "SH"))};
        list << m;
    }
    {
        // There is no QK among a voucher's columns, so it gets the approval box without the
        // payment box. The payment vouchers follow the same pattern.
        QueryMember m = header("receiptVoucherQuery", "Tbbskd", "收款单查询", "bb_skd", "SKD_ZB",
                               "receiptVoucher");
        m.boxes = {approvalBox(m.alias)};
        m.filters = plainFilter({"ID", "KHMC", "BZ"});
        const char* t = "SKD_ZB";
        m.columns = {first(col(t, "ID")),
                     col(t, "RQ"),
                     col(t, "KHBM"),
                     col(t, "KHMC", "客户姓名"),
                     col(t, "JBR"),
                     col(t, "ZDR"),
                     summed(money(col(t, "SS", "实收"))),
                     col(t, "BZ"),
                     approved(col(t, "SH"))};
        list << m;
    }
    {
        QueryMember m = header("paymentVoucherQuery", "Tbbfkd", "付款单查询", "bb_fkd", "FKD_ZB",
                               "paymentVoucher");
        m.boxes = {approvalBox(m.alias)};
        m.filters = plainFilter({"ID", "GHSMC", "BZ"});
        const char* t = "FKD_ZB";
        m.columns = {first(col(t, "ID")),
                     col(t, "RQ"),
                     col(t, "GHSBM"),
                     col(t, "GHSMC"),
                     col(t, "JBR"),
                     col(t, "ZDR"),
                     summed(money(col(t, "SS", "收款"))),
                     col(t, "BZ"),
                     approved(col(t, "SH"))};
        list << m;
    }
    {
        QueryMember m = header("otherIncomeQuery", "Tbbsrd", "其它收入单查询", "bb_srd", "SRD_ZB",
                               "otherIncome");
        m.filters = plainFilter({"ID", "XM", "BZ"});
        m.columns = incomeExpense("SRD_ZB");
        list << m;
    }
    {
        QueryMember m =
            header("expenseQuery", "Tbbzcd", "费用支出单查询", "bb_zcd", "ZCD_ZB", "expense");
        m.filters = plainFilter({"ID", "XM", "BZ"});
        m.columns = incomeExpense("ZCD_ZB");
        list << m;
    }
    {
        // lines() takes the header table before the line table. Both are plain texts, so the
        // compiler would accept them swapped, and M would then stand for the header.
        QueryMember m = lines("purchaseReceiptLines", "Tbbrkdmx", "采购入库明细", "bb_rkdmx",
                              "RKD_ZB", "RKD_MX", "purchaseReceipt");
        m.filters = plainFilter({"ID", "SPMC", "SPBM"});
        m.columns = purchaseLines("RKD_MX");
        list << m;
    }
    {
        QueryMember m = lines("purchaseReturnLines", "Tbbthdmx", "采购退货明细", "bb_thdmx",
                              "THD_ZB", "THD_MX", "purchaseReturn");
        m.filters = plainFilter({"ID", "SPMC", "SPBM"});
        m.columns = purchaseLines("THD_MX");
        list << m;
    }
    {
        // Filled in by hand instead of through lines(), because it needs header fields, more date
        // bases and boxes, and sorts by date first. It has no join to BM_KH, so unlike the photo
        // order query it keeps lines of orders whose member is gone.
        QueryMember m;
        m.command = QStringLiteral("photoOrderLines");
        m.className = QStringLiteral("Tbbxsdmx");
        m.title = u("照相取件明细");
        m.templateCode = QStringLiteral("bb_xsdmx");
        m.dataset = QStringLiteral("XSD_MX");
        m.from = QStringLiteral("XSD_MX M INNER JOIN XSD_ZB Z ON Z.ID = M.ID");
        m.alias = QStringLiteral("M");
        // KHMC and RQ are read from the order header. With the alias M they would otherwise become
        // M.KHMC and M.RQ.
        m.expressions.insert(QStringLiteral("KHMC"), QStringLiteral("Z.KHMC"));
        m.expressions.insert(QStringLiteral("RQ"), QStringLiteral("Z.RQ"));
        m.fixedCondition = QStringLiteral("Z.SH = ?");
        m.fixedValues = {T};
        m.datesAsVariables = true;
        // 按开单日期 has to stay at index 0: the payment box ends in 0, which ties it to this basis,
        // where other boxes have -1. That box compares with <> and =, so a QK of -5 counts as 欠款单据
        // here, but as 未欠款单据 in paymentBox().
        m.dateBases = {{u("按开单日期"), QStringLiteral("Z.RQ")},
                       {u("按预约审核日期"), QStringLiteral("Z.YYSK_RQ")},
                       {u("按照相审核日期"), QStringLiteral("Z.SS_RQ")},
                       {u("按取件审核日期"), QStringLiteral("Z.QXSK_RQ")}};
        // The payment state only counts by document date.
        m.boxes = {{QStringLiteral("ComboBox_sk"),
                    u("收款状态："),
                    {all(),
                     {u("欠款单据"), QStringLiteral("Z.QK <> ?"), {zero()}},
                     {u("未欠款单据"), QStringLiteral("Z.QK = ?"), {zero()}}},
                    0,
                    QStringLiteral("kdSK"),
                    0},
                   {QStringLiteral("ComboBox_tx"),
                    u("套系状态："),
                    {all(),
                     {u("套系"), QStringLiteral("Z.TXMC <> ?"), {QString(u(""))}},
                     // An empty package name is no package, as no name is.
                     {u("非套系"), QStringLiteral("(Z.TXMC IS NULL OR Z.TXMC = '')"), {}}},
                    0,
                    QStringLiteral("kdTX"),
                    -1}};
        using Match = RowFilterModel::Match;
        m.filters = {{u("全部"), {"ID", "KHMC", "SPMC", "BZ", "SPBM"}, Match::Contains},
                     {u("单号"), {"ID"}, Match::Contains},
                     {u("客户名称"), {"KHMC"}, Match::Contains},
                     {u("商品编码"), {"SPBM"}, Match::Contains},
                     {u("商品名称"), {"SPMC"}, Match::Contains},
                     {u("备注"), {"BZ"}, Match::Contains}};
        const char* t = "XSD_MX";
        // The columns taken from XSD_ZB are the ones with an entry in expressions. A further
        // header column needs such an entry too, or it would be looked for in the line table.
        m.columns = {first(col(t, "ID")),
                     col("XSD_ZB", "KHMC", "客户姓名"),
                     col("XSD_ZB", "RQ", "开单日期"),
                     col(t, "SPBM"),
                     col(t, "SPMC"),
                     col(t, "TXM").asHidden(),
                     col(t, "XH"),
                     col(t, "DW"),
                     col(t, "SCCJ"),
                     money(col(t, "ZQDJ", "原价")),
                     summed(col(t, "SL")),
                     col(t, "MJ", "面积"),
                     col(t, "ZK"),
                     money(col(t, "DJ")),
                     summed(money(col(t, "JE"))),
                     cost(summed(money(col(t, "JJ")))),
                     cost(summed(money(col(t, "ML")))),
                     col(t, "BZ")};
        m.orderBy = QStringLiteral("Z.RQ, M.ID, M.SPBM, M.LINE_NO");
        m.documentCommand = QStringLiteral("photoOrder");
        list << m;
    }
    {
        // Has a column list of its own instead of purchaseLines(), since it adds ZQDJ, ZK and the
        // cost columns JJ and ML, which need a right.
        QueryMember m = lines("salesReturnLines", "Tbbxtdmx", "销售退货明细", "bb_xtdmx", "XTD_ZB",
                              "XTD_MX", "salesReturn");
        m.filters = plainFilter({"ID", "SPMC", "SPBM"});
        const char* t = "XTD_MX";
        m.columns = {first(col(t, "ID")),
                     col(t, "SPBM"),
                     col(t, "SPMC"),
                     col(t, "TXM").asHidden(),
                     col(t, "XH"),
                     col(t, "DW"),
                     col(t, "SCCJ"),
                     money(col(t, "ZQDJ", "原价")),
                     summed(col(t, "SL")),
                     col(t, "ZK", "折扣"),
                     money(col(t, "DJ")),
                     summed(money(col(t, "JE"))),
                     cost(summed(money(col(t, "JJ", "进价")))),
                     cost(summed(money(col(t, "ML", "毛利")))),
                     col(t, "BZ")};
        list << m;
    }
    // The two voucher line queries differ only in these seven texts, which stand in the parameter
    // order of lines(). Both tuples must have the same type for the braces to form a list. Inside
    // the loop the name header is the table name and hides the function.
    for (const auto& [command, className, title, code, header, table, document] :
         {std::tuple{"receiptVoucherLines", "Tbbskdmx", "收款单明细", "bb_skdmx", "SKD_ZB",
                     "SKD_MX", "receiptVoucher"},
          std::tuple{"paymentVoucherLines", "Tbbfkdmx", "付款单明细", "bb_fkdmx", "FKD_ZB",
                     "FKD_MX", "paymentVoucher"}}) {
        QueryMember m = lines(command, className, title, code, header, table, document);
        m.filters = plainFilter({"ID", "DJ_ID", "DJLX", "BZ"});
        m.columns = settlementLines(table);
        // Replaces the order set by lines(), which sorts by SPBM, a field that settlementLines()
        // does not list.
        m.orderBy = QStringLiteral("Z.RQ, M.ID, M.LINE_NO");
        list << m;
    }
    {
        // Without a box or condition on SH, top-ups that are not approved are listed as well, and
        // the last column tells them apart. The redemptions work the same way.
        QueryMember m =
            header("topUpQuery", "Tbbczd", "充值单查询", "bb_czd", "CZD_ZB", "memberTopUp");
        m.filters = plainFilter({"ID", "KH", "BZ"});
        const char* t = "CZD_ZB";
        m.columns = {first(col(t, "ID")), col(t, "KH", "客户"),
                     col(t, "RQ"),        summed(money(col(t, "JE"))),
                     col(t, "BZ"),        approved(col(t, "SH", "审核状态"))};
        list << m;
    }
    {
        // Prints and designs with one code of its own.
        QueryMember m = header("redemptionQuery", "Tbbdxjfd", "积分兑现单查询", "bb_djf", "DJF_ZB",
                               "pointsRedemption");
        m.filters = plainFilter({"ID", "KH", "BZ"});
        const char* t = "DJF_ZB";
        m.columns = {first(col(t, "ID")), col(t, "KH", "客户"),
                     col(t, "RQ"),        summed(col(t, "BCJF", "兑现积分")),
                     col(t, "BZ"),        approved(col(t, "SH", "审核状态"))};
        list << m;
    }
    return list;
}

} // namespace

// Ignores letter case, returns the first match and gives -1 for a field the member lacks, so test
// the result before using it as an index. In the stock-take query zsl gives 4, after ID, RQ, JBR
// and ZDR.
int QueryMember::fieldIndex(const QString& field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Goes through the entries one by one because a lookup by key would respect letter case. In the
// photo order lines khmc gives Z.KHMC, while SPBM has no entry and gives M.SPBM. The field is not
// checked against columns, so a wrong name comes to light only when the SQL runs.
QString QueryMember::expression(const QString& field) const
{
    for (auto it = expressions.begin(); it != expressions.end(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return alias + u'.' + field;
}

namespace querymembers {

// Filled at the first call and const from then on, so pointers and references into the list hold
// until the program ends.
const QList<QueryMember>& all()
{
    static const QList<QueryMember> members = build();
    return members;
}

// Compares the whole command with its letter case, unlike the field lookups. An unknown command
// gives nullptr, which callers have to allow for.
const QueryMember* byCommand(const QString& command)
{
    for (const QueryMember& m : all())
        if (m.command == command)
            return &m;
    return nullptr;
}

// Dereferences without a test, relying on buildPhotoOrders() to use this very command.
const QueryMember& photoOrders()
{
    return *byCommand(QStringLiteral("photoOrderQuery"));
}

// The returned function holds its own copies of both words, so it may outlive the arguments. T and
// t give yes; F, an empty text and NULL give no.
std::function<QString(const QVariant&)> flagWords(const QString& yes, const QString& no)
{
    return [yes, no](const QVariant& value) {
        return value.toString().compare(QStringLiteral("T"), Qt::CaseInsensitive) == 0 ? yes : no;
    };
}

} // namespace querymembers
