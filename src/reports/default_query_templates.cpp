// The query lists' default templates: the window's title, the date range
// and states the window passes, and a ruled table of the window's columns
// with their totals.
#include "foundation/schema.h"
#include "reports/default_templates.h"
#include "reports/engine/template_file.h"
#include "reports/print_templates.h"
#include "reports/template_builder.h"

#include <QDir>
#include <QFileInfo>

using namespace templatebuilder;

namespace {

// Kept as raw C strings so that the lists below can be plain brace initialisers. build() converts
// them: name as Latin-1, title as UTF-8.
struct Col
{
    // Serves twice: as the column name handed to addTable() and as the key for the schema lookup
    // when there is no title.
    const char* name;
    const char* title; ///< nullptr: the column's label in the schema
    Kind kind;
    // Trails the other members with a default, so an entry that stops after its kind gets no
    // total.
    bool sum = false;
};

// Everything build() needs for one query list. Members are initialised by position, so a new one
// belongs at the end with a default, or every entry in queries() has to change.
struct QuerySpec
{
    // Compared without regard to letter case in queryTemplate(), so two codes that differ only in
    // case would leave the later entry unreachable.
    const char* code;
    const char* title;
    // Doubles as the name of the schema table that supplies missing labels. Several lists may
    // share one: "XSD_ZB" feeds both "bb_xsd" and "bb_yyd".
    const char* dataset;
    bool landscape;
    std::vector<Col> columns;
    // The bracketed variables stay in the text as they are. With nullptr the right half of the
    // date row stays empty.
    const char* states = nullptr; ///< a line of the window's state boxes
};

// Lets an entry's fourth value read as a word instead of a bare true.
constexpr bool Sum = true;

// Shared by "bb_rkd" and "bb_thd", which differ only in the paid column: SF titled 实付 for the
// first, SS titled 实收 for the second. The pointers are stored as they come, so the arguments must
// live as long as the static list does; string literals do.
const std::vector<Col> PurchaseHeaderColumns(const char* paid, const char* paidTitle)
{
    return {{"ID", "单号", Kind::Id},
            {"RQ", "日期", Kind::Date},
            {"GHSBM", "供货商编码", Kind::Code},
            {"GHSMC", "供货商名称", Kind::Name},
            {"JBR", "经办人", Kind::Short},
            {"ZDR", "制单人", Kind::Short},
            {"ZSL", "总数量", Kind::Quantity, Sum},
            {"ZJE", "总金额", Kind::Money, Sum},
            {paid, paidTitle, Kind::Money, Sum},
            {"QK", "欠款", Kind::Money, Sum},
            {"HK", "还款", Kind::Money},
            {"BZ", "备注", Kind::Remark},
            {"SH", "审核", Kind::Approved}};
}

// Shared by "bb_rkdmx" and "bb_thdmx", so a column added here appears in both. Quantity and amount
// are totalled, the unit price DJ is not.
const std::vector<Col> PurchaseLineColumns()
{
    return {{"ID", "单号", Kind::Id},
            {"SPBM", "商品编码", Kind::Code},
            {"SPMC", "商品名称", Kind::Name},
            {"XH", "型号", Kind::Short},
            {"DW", "单位", Kind::Method},
            {"SCCJ", "附加信息", Kind::Short},
            {"SL", "数量", Kind::Quantity, Sum},
            {"DJ", "单价", Kind::Money},
            {"JE", "金额", Kind::Money, Sum},
            {"BZ", "备注", Kind::Remark}};
}

// Shared by "bb_skdmx" and "bb_fkdmx", titles included. Two columns are of Kind::Id: ID for the
// document itself and DJ_ID for the document its line refers to.
const std::vector<Col> SettlementLineColumns()
{
    return {{"ID", "单号", Kind::Id},
            {"DJLX", "单据类型", Kind::Text},
            {"DJ_ID", "单据单号", Kind::Id},
            {"RQ", "日期", Kind::Date},
            {"JBR", "经办人", Kind::Short},
            {"ZDR", "制单人", Kind::Short},
            {"ZSL", "总数量", Kind::Quantity, Sum},
            {"ZJE", "总金额", Kind::Money, Sum},
            {"SS", "实收", Kind::Money, Sum},
            {"QK", "欠款", Kind::Money, Sum},
            {"BCSK", "本次收款", Kind::Money, Sum},
            {"BZ", "备注", Kind::Remark}};
}

// Shared by "bb_srd" and "bb_zcd"; the two lists differ only in code, title and dataset.
const std::vector<Col> IncomeExpenseColumns()
{
    return {{"ID", "单号", Kind::Id},
            {"XM", "项目", Kind::Text},
            {"RQ", "日期", Kind::Date},
            {"JE", "金额", Kind::Money, Sum},
            {"BZ", "备注", Kind::Remark}};
}

// The list is built on the first call and kept until the program ends, so the returned reference
// stays valid and callers copy nothing. Its order is the order of queryCodes().
const std::vector<QuerySpec>& queries()
{
    // An entry gives code, title, dataset, landscape, columns and, if it has one, the line of
    // states. A column title may hold a variable itself: "bb_xsd_HZ" heads its first column with
    // [kdHZ], so that heading follows the grouping the window chose.
    static const std::vector<QuerySpec> list{
        {"bb_xsd",
         "照相取件单查询",
         "XSD_ZB",
         true,
         {{"ID", "单号", Kind::Id},
          {"RQ", "日期", Kind::Date},
          {"KHBM", "客户编码", Kind::Code},
          {"KHMC", "客户名称", Kind::Name},
          {"DH", "电话", Kind::Code},
          {"QXRQ", "取相日期", Kind::Date},
          {"QXSJ", "取相时间", Kind::Short},
          {"JBR", "接单人", Kind::Short},
          {"ZDR", "制单人", Kind::Short},
          {"SYR", "摄影师", Kind::Short},
          {"SYZL", "摄影助理", Kind::Short},
          {"HQR", "设计师", Kind::Short},
          {"HZR", "化妆师", Kind::Short},
          {"TXMC", "套系名称", Kind::Name},
          {"ZSL", "总数量", Kind::Quantity, Sum},
          {"ZJE", "总金额", Kind::Money, Sum},
          {"YYSK", "预约收款", Kind::Money},
          {"YYSK_RQ", "预约收款日期", Kind::Date},
          {"YYSK_FS", "收款方式", Kind::Method},
          {"SS", "照相收款", Kind::Money, Sum},
          {"SS_RQ", "实收收款日期", Kind::Date},
          {"SS_FS", "收款方式", Kind::Method},
          {"QXSK", "取件收款", Kind::Money, Sum},
          {"QXSK_RQ", "取件收款日期", Kind::Date},
          {"QXSK_FS", "收款方式", Kind::Method},
          {"QK", "欠款", Kind::Money, Sum},
          {"HK", "还款", Kind::Money, Sum},
          {"ZML", "总毛利", Kind::Money, Sum},
          {"JF", "本单积分", Kind::Points},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核", Kind::Approved},
          {"WC", "是否完成", Kind::Completed},
          {"QX", "取相", Kind::PickedUp}},
         "审核状态：[kdSH]　　收款状态：[kdSK]"},
        {"bb_yyd",
         "预约单查询",
         "XSD_ZB",
         true,
         {{"ID", "单号", Kind::Id},
          {"RQ", "日期", Kind::Date},
          {"KHBM", "客户编码", Kind::Code},
          {"KHMC", "客户名称", Kind::Name},
          {"YYSK", "预约收款", Kind::Money, Sum},
          {"YYSK_RQ", "预约收款日期", Kind::Date},
          {"JBR", "接单人", Kind::Short},
          {"ZDR", "制单人", Kind::Short},
          {"ZSL", "总数量", Kind::Quantity, Sum},
          {"ZJE", "总金额", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark}}},
        {"bb_rkd", "采购入库单查询", "RKD_ZB", true, PurchaseHeaderColumns("SF", "实付")},
        {"bb_thd", "采购退货单查询", "THD_ZB", true, PurchaseHeaderColumns("SS", "实收")},
        {"bb_xtd",
         "销售退货单查询",
         "XTD_ZB",
         true,
         {{"ID", "单号", Kind::Id},
          {"RQ", "日期", Kind::Date},
          {"KHBM", "客户编码", Kind::Code},
          {"KHMC", "客户", Kind::Name},
          {"JBR", "经办人", Kind::Short},
          {"ZDR", "制单人", Kind::Short},
          {"ZSL", "总数量", Kind::Quantity, Sum},
          {"ZJE", "总金额", Kind::Money},
          {"SF", "实付", Kind::Money, Sum},
          {"QK", "欠款", Kind::Money, Sum},
          {"HK", "还款", Kind::Money, Sum},
          {"JF", "积分", Kind::Points},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核", Kind::Approved}}},
        {"bb_pdd",
         "盘点单查询",
         "PDD_ZB",
         false,
         {{"ID", "单号", Kind::Id},
          {"RQ", "日期", Kind::Date},
          {"JBR", "经办人", Kind::Short},
          {"ZDR", "制单人", Kind::Short},
          {"ZSL", "盈亏数量", Kind::Quantity, Sum},
          {"ZJE", "盈亏金额", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核", Kind::Approved}}},
        {"bb_skd",
         "收款单查询",
         "SKD_ZB",
         false,
         {{"ID", "单号", Kind::Id},
          {"RQ", "日期", Kind::Date},
          {"KHBM", "客户编码", Kind::Code},
          {"KHMC", "客户姓名", Kind::Name},
          {"JBR", "经办人", Kind::Short},
          {"ZDR", "制单人", Kind::Short},
          {"SS", "实收", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核", Kind::Approved}}},
        {"bb_fkd",
         "付款单查询",
         "FKD_ZB",
         false,
         {{"ID", "单号", Kind::Id},
          {"RQ", "日期", Kind::Date},
          {"GHSBM", "供货商编码", Kind::Code},
          {"GHSMC", "供货商名称", Kind::Name},
          {"JBR", "经办人", Kind::Short},
          {"ZDR", "制单人", Kind::Short},
          {"SS", "收款", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核", Kind::Approved}}},
        {"bb_srd", "其它收入单查询", "SRD_ZB", false, IncomeExpenseColumns()},
        {"bb_zcd", "费用支出单查询", "ZCD_ZB", false, IncomeExpenseColumns()},
        {"bb_czd",
         "充值单查询",
         "CZD_ZB",
         false,
         {{"ID", "单号", Kind::Id},
          {"KH", "客户", Kind::Name},
          {"RQ", "日期", Kind::Date},
          {"JE", "金额", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核状态", Kind::Approved}}},
        {"bb_djf",
         "积分兑现单查询",
         "DJF_ZB",
         false,
         {{"ID", "单号", Kind::Id},
          {"KH", "客户", Kind::Name},
          {"RQ", "日期", Kind::Date},
          {"BCJF", "兑现积分", Kind::Points, Sum},
          {"BZ", "备注", Kind::Remark},
          {"SH", "审核状态", Kind::Approved}}},
        {"bb_rkdmx", "采购入库明细", "RKD_MX", true, PurchaseLineColumns()},
        {"bb_thdmx", "采购退货明细", "THD_MX", true, PurchaseLineColumns()},
        {"bb_xtdmx",
         "销售退货明细",
         "XTD_MX",
         true,
         {{"ID", "单号", Kind::Id},
          {"SPBM", "商品编码", Kind::Code},
          {"SPMC", "商品名称", Kind::Name},
          {"XH", "型号", Kind::Short},
          {"DW", "单位", Kind::Method},
          {"SCCJ", "附加信息", Kind::Short},
          {"ZQDJ", "原价", Kind::Money},
          {"SL", "数量", Kind::Quantity, Sum},
          {"ZK", "折扣", Kind::Quantity},
          {"DJ", "单价", Kind::Money},
          {"JE", "金额", Kind::Money, Sum},
          {"JJ", "进价", Kind::Money, Sum},
          {"ML", "毛利", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark}}},
        {"bb_skdmx", "收款单明细", "SKD_MX", true, SettlementLineColumns()},
        {"bb_fkdmx", "付款单明细", "FKD_MX", true, SettlementLineColumns()},
        {"bb_xsdmx",
         "照相取件明细",
         "XSD_MX",
         true,
         {{"ID", "单号", Kind::Id},
          {"KHMC", "客户姓名", Kind::Name},
          {"RQ", "开单日期", Kind::Date},
          {"SPBM", "商品编码", Kind::Code},
          {"SPMC", "商品名称", Kind::Name},
          {"XH", "型号", Kind::Short},
          {"DW", "单位", Kind::Method},
          {"SCCJ", "附加信息", Kind::Short},
          {"ZQDJ", "原价", Kind::Money},
          {"SL", "数量", Kind::Quantity, Sum},
          {"MJ", "面积", Kind::Quantity},
          {"ZK", "折扣率", Kind::Quantity},
          {"DJ", "单价", Kind::Money},
          {"JE", "金额", Kind::Money, Sum},
          {"JJ", "进价", Kind::Money, Sum},
          {"ML", "毛利", Kind::Money, Sum},
          {"BZ", "备注", Kind::Remark}},
         "套系状态：[kdTX]"},
        {"bb_xsd_HZ",
         "照相取件业绩汇总表",
         "XSD_HZ",
         false,
         {{"MC", "[kdHZ]", Kind::Name},
          {"ZSL", "总数量", Kind::Quantity, Sum},
          {"ZJE", "总金额", Kind::Money, Sum},
          {"QK", "总欠款", Kind::Money, Sum}}},
        {"kc_kcdtb",
         "库存明细表",
         "BM_SP",
         true,
         {{"BM", "商品编码", Kind::Code},
          {"MC", "商品名称", Kind::Name},
          {"XH", "型号", Kind::Short},
          {"SCCJ", "附加信息", Kind::Short},
          {"BZ", "备注", Kind::Remark},
          {"KCSL", "库存数量", Kind::Quantity, Sum},
          {"CBJJ", "成本均价", Kind::Money},
          {"KCJE", "库存金额", Kind::Money, Sum},
          {"LSJ", "零售价", Kind::Money},
          {"SJ1", "售价一", Kind::Money},
          {"SJ2", "售价二", Kind::Money},
          {"SJ3", "售价三", Kind::Money},
          {"SJ4", "售价四", Kind::Money},
          {"SJ5", "售价五", Kind::Money},
          {"JP", "简拼", Kind::Short},
          {"LB", "类别", Kind::Short}}},
    };
    return list;
}

// Settles the page first, because the printable width sizes everything after it, then adds the
// title band, the table and the footer from top to bottom. Each call returns a new template, which
// the caller may change without touching the list.
ReportTemplate build(const QuerySpec& spec)
{
    const QString dataset = QString::fromLatin1(spec.dataset);
    ReportTemplate report;
    report.title = QString::fromUtf8(spec.title);
    // Orientation and margins have to be set before printableSize() is read below; otherwise the
    // width would be that of the default page.
    report.page.orientation =
        spec.landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    report.page.margins = QMarginsF(10, 10, 10, 10);
    const double width = report.page.printableSize().width();
    const FontSpec small = font(QStringLiteral("宋体"), 9);

    // The rows are placed by hand from the band's top: the studio's name at 0 to 6, the heading at
    // 6 to 16, dates and states at 17 to 23. The date text tests kdrq1 alone, so an empty kdrq1
    // hides the whole range, whatever kdrq2 holds.
    ReportBand title{BandType::ReportTitle, 0, {}, {}};
    title.items.append(
        text(QRectF(0, 0, width, 6), QStringLiteral("[BM_GSXX.GSMC]"), small, HAlign::Center));
    // Takes its text from report.title, so the printed heading and the template's title cannot
    // differ.
    ReportItem heading = text(QRectF(0, 6, width, 10), report.title,
                              font(QStringLiteral("黑体"), 16, true), HAlign::Center);
    heading.name = QStringLiteral("标题");
    title.items.append(heading);
    // Shown only when the window passes its dates.
    title.items.append(text(
        QRectF(0, 17, width / 2, 6),
        QStringLiteral("[IF(kdrq1 = '', '', '开单日期：' & FORMAT(kdrq1, 'yyyy-MM-dd') & ' 至 ' & "
                       "FORMAT(kdrq2, 'yyyy-MM-dd'))]"),
        small));
    // Dates and states share one row. With a width of 190 the dates get 0 to 95 and the states 95
    // to 190, aligned right, so the two boxes do not overlap.
    if (spec.states)
        title.items.append(text(QRectF(width / 2, 17, width / 2, 6), QString::fromUtf8(spec.states),
                                small, HAlign::Right));
    // The lowest row ends at 17 + 6 = 23; one more unit separates it from the table. Moving or
    // adding a row means changing this too.
    title.height = 24;
    // The band is copied into the report here, so its items and height must be complete by now.
    report.bands.append(title);

    QList<Column> columns;
    for (const Col& c : spec.columns) {
        // The spec's own title wins, as with ID and 单号. A null or empty one falls back to the
        // label in the schema, and if the table or the column is not found there, the label stays
        // empty and the column is still added.
        QString label = c.title ? QString::fromUtf8(c.title) : QString();
        if (label.isEmpty())
            if (const TableDef* table = schema::table(dataset))
                if (const ColumnDef* def = table->column(QString::fromLatin1(c.name)))
                    label = def->label;
        columns.append({QString::fromLatin1(c.name), label, c.kind, c.sum});
    }
    // The column names are looked up in this dataset. [COUNT] goes into the template as written,
    // since no rows are known at this point.
    addTable(report, dataset, columns, small, 6, QStringLiteral("合计:([COUNT]条)"));
    report.bands.append(pageFooter(width));
    return report;
}

} // namespace

namespace defaulttemplates::detail {

// Compares whole codes, so "BB_XSD" finds "bb_xsd" but "bb_xsd_HZ" does not stop at it. The first
// match is built anew on each call; an unknown code gives nullopt.
std::optional<ReportTemplate> queryTemplate(const QString& code)
{
    for (const QuerySpec& spec : queries())
        if (code.compare(QLatin1String(spec.code), Qt::CaseInsensitive) == 0)
            return build(spec);
    return std::nullopt;
}

// Gives the codes in the spelling of the list, such as the capitals in "bb_xsd_HZ", although the
// lookup ignores case.
QStringList queryCodes()
{
    QStringList codes;
    for (const QuerySpec& spec : queries())
        codes << QString::fromLatin1(spec.code);
    return codes;
}

} // namespace defaulttemplates::detail

namespace defaulttemplates {

// Asks three sources in turn: the document templates, the fixed cash-up, then the query lists. A
// code known to more than one gets the earliest, so a new query code must not repeat a document's.
std::optional<ReportTemplate> forCode(const QString& code)
{
    if (auto report = detail::documentTemplate(code))
        return report;
    if (code.compare(QLatin1String("jbjz"), Qt::CaseInsensitive) == 0)
        return shiftCashUp();
    return detail::queryTemplate(code);
}

// Has to name the same three sources as forCode(); a template added there must be added here as
// well. The cash daily report is absent because install() fetches it by function, not by code.
QStringList codes()
{
    return detail::documentCodes() + detail::queryCodes() + QStringList{QStringLiteral("jbjz")};
}

// The whole report is one title band with neither table nor footer. The items down to the dates
// sit at fixed heights; below them y carries the bottom of each grid to the top of the next.
ReportTemplate shiftCashUp()
{
    ReportTemplate report;
    report.title = QStringLiteral("交班结账单");
    report.page.margins = QMarginsF(15, 15, 15, 15);
    const double width = report.page.printableSize().width();
    const FontSpec body = font(QStringLiteral("宋体"), 11);
    // The height of 0 is a placeholder until the last grid has been placed.
    ReportBand band{BandType::ReportTitle, 0, {}, {}};
    band.items.append(text(QRectF(0, 0, width, 8), QStringLiteral("[BM_GSXX.GSMC]"),
                           font(QStringLiteral("黑体"), 13, true), HAlign::Center));
    ReportItem heading = text(QRectF(0, 9, width, 12), QStringLiteral("交班结账单"),
                              font(QStringLiteral("黑体"), 20, true), HAlign::Center);
    heading.name = QStringLiteral("标题");
    band.items.append(heading);
    band.items.append(text(QRectF(0, 23, width, 7),
                           QStringLiteral("交班员工：[YGMC]　　收款日期：[kdrq1|yyyy-MM-dd] 至 "
                                          "[kdrq2|yyyy-MM-dd]"),
                           body, HAlign::Center));
    // Makes the text of one grid cell from a label and a variable, with two decimals. Labels are
    // Chinese and need fromUtf8(), variable names are plain Latin letters.
    auto money = [](const char* label, const char* variable) {
        return labelled(QString::fromUtf8(label), QString::fromLatin1(variable),
                        QStringLiteral("0.00"));
    };
    // Eight cells over two columns give four full rows. Keep the number even, or pad it with an
    // empty QString as the next grid does.
    const QStringList cells{money("现金", "XJ"),        money("刷卡", "SK"),
                            money("充值抵扣", "CZDK"),  money("微信支付", "WX"),
                            money("支付宝支付", "ZFB"), money("转账", "ZZ"),
                            money("条码支付", "TMZF"),  money("收入合计", "SRHJ")};
    double y = addGrid(band, cells, 2, 0, 34, width, 10, body, true);
    // A copy, so that body stays regular for the signature line further down.
    FontSpec strong = body;
    strong.bold = true;
    // Three amounts and an empty fourth cell fill two rows of two.
    y = addGrid(
        band,
        {money("应有现金", "XJSR"), money("实点现金", "SDXJ"), money("差额", "CE"), QString()}, 2,
        0, y, width, 11, strong, true);
    // Three cells in a single row, starting 12 units below the grid above, which leaves room
    // between the figures and the names.
    y = addGrid(band,
                {QStringLiteral("交班人："), QStringLiteral("接班人："),
                 QStringLiteral("交班时间：[JBSJ]")},
                3, 0, y + 12, width, 7, body);
    // Known only now that y has passed through all the grids, and needed before the band is copied
    // into the report.
    band.height = y + 2;
    report.bands.append(band);
    return report;
}

// Laid out like shiftCashUp(), with the same heading positions and the same running y, but with
// its own variables. A change to the common look has to be made in both.
ReportTemplate cashReport()
{
    ReportTemplate report;
    report.title = QStringLiteral("现金日报表");
    report.page.margins = QMarginsF(15, 15, 15, 15);
    const double width = report.page.printableSize().width();
    const FontSpec body = font(QStringLiteral("宋体"), 11);
    ReportBand band{BandType::ReportTitle, 0, {}, {}};
    band.items.append(text(QRectF(0, 0, width, 8), QStringLiteral("[BM_GSXX.GSMC]"),
                           font(QStringLiteral("黑体"), 13, true), HAlign::Center));
    ReportItem heading = text(QRectF(0, 9, width, 12), QStringLiteral("现金日报表"),
                              font(QStringLiteral("黑体"), 20, true), HAlign::Center);
    heading.name = QStringLiteral("标题");
    band.items.append(heading);
    band.items.append(text(QRectF(0, 23, width, 7),
                           QStringLiteral("收款日期：[kdrq1|yyyy-MM-dd] 至 [kdrq2|yyyy-MM-dd]"),
                           body, HAlign::Center));
    auto money = [](const char* label, const char* variable) {
        return labelled(QString::fromUtf8(label), QString::fromLatin1(variable),
                        QStringLiteral("0.00"));
    };
    // Seven amounts and an empty cell, to fill four rows of two.
    const QStringList cells{money("采购入库单", "RKJE"),  money("采购退货单", "THJE"),
                            money("销售出库单", "XSJE"),  money("销售退货单", "XTJE"),
                            money("付款单", "FKJE"),      money("其他收入单", "QTSJE"),
                            money("其它支出单", "QTFJE"), QString()};
    double y = addGrid(band, cells, 2, 0, 34, width, 10, body, true);
    FontSpec strong = body;
    strong.bold = true;
    y = addGrid(band, {money("本日现金收入", "TZJE"), money("本日收入合计", "SKJE")}, 2, 0, y,
                width, 11, strong, true);
    // The time comes from [DATE] and [TIME], where the cash-up prints the variable JBSJ.
    y = addGrid(band,
                {QStringLiteral("制表人："), QStringLiteral("审核人："),
                 QStringLiteral("打印时间：[DATE] [TIME]")},
                3, 0, y + 12, width, 7, body);
    band.height = y + 2;
    report.bands.append(band);
    return report;
}

// A code without a template is passed over silently and its file is missing from the result. An
// exception from save() ends the run: files written before it stay on disk, but their list is lost
// to the caller. A later run skips those and goes on with the rest.
QStringList install(const QString& folder, const QList<QPair<QString, QString>>& codeFiles)
{
    QStringList written;
    // Checks for the file right before saving, so when two codes name the same file the first
    // one's template stays and the second is skipped.
    auto write = [&](const ReportTemplate& report, const QString& file) {
        const QString path = QDir(folder).filePath(file);
        if (QFileInfo::exists(path))
            return;
        templatefile::save(report, path);
        written << path;
    };
    for (const auto& [code, file] : codeFiles)
        if (const auto report = forCode(code))
            write(*report, file);
    // Written whatever codeFiles holds, even when it is empty, but under the same check for an
    // existing file.
    write(cashReport(), PrintTemplates::cashReportFile());
    return written;
}

} // namespace defaulttemplates
