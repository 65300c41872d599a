/*
 * Describes the program's tables as data and derives from that one description the SQL that
 * creates them, the checks of what a store holds and the lists of tables for other uses. The small
 * builders at the top feed buildTables(), whose result tables() keeps for the whole run; lookups,
 * statements and comparisons read that same list. A column added there reaches CREATE TABLE and
 * missingFrom() together, but a store created earlier is only reported as lacking it, not altered
 * here. Functions that take a StoreEngine or a Store choose between the PostgreSQL and the SQLite
 * wording.
 */
#include "foundation/schema.h"

#include <QSet>

namespace {

// `length` counts characters and ends up in the column's CHECK, so the database enforces it. Names
// are plain ASCII and go through fromLatin1; labels hold Chinese and need fromUtf8.
ColumnDef text(const char* name, int length, const char* label = "")
{
    return {QString::fromLatin1(name), ColumnType::Text, length, QString::fromUtf8(label)};
}
// Two decimals, stored as NUMERIC(18,2). The length of 0 here and in the builders below has no
// effect, since columnSql() reads a length for texts only.
ColumnDef dec(const char* name, const char* label = "")
{
    return {QString::fromLatin1(name), ColumnType::Decimal, 0, QString::fromUtf8(label)};
}
// Four decimals, stored as NUMERIC(18,4): PostgreSQL keeps 0.1234 here, where a dec() column would
// round it to 0.12.
ColumnDef num(const char* name, const char* label = "")
{
    return {QString::fromLatin1(name), ColumnType::Numeric, 0, QString::fromUtf8(label)};
}
ColumnDef lng(const char* name, const char* label = "")
{
    return {QString::fromLatin1(name), ColumnType::Long, 0, QString::fromUtf8(label)};
}
ColumnDef yesno(const char* name, const char* label = "")
{
    return {QString::fromLatin1(name), ColumnType::YesNo, 0, QString::fromUtf8(label)};
}
ColumnDef date(const char* name, const char* label = "")
{
    return {QString::fromLatin1(name), ColumnType::Date, 0, QString::fromUtf8(label)};
}
// Takes the column by value and returns the marked copy, so it can wrap another builder, as in
// required(text("ID", 20)). columnSql() turns the mark into NOT NULL.
ColumnDef required(ColumnDef column)
{
    column.required = true;
    return column;
}

// One call names the columns of one index, in index order: cols({"RQ", "ID"}) is a single index
// over two columns, while {cols({"KH"}), cols({"DH"})} makes two indexes.
QStringList cols(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

// An empty `primaryKey` declares no key among the columns. `keepsOrder` makes createStatements()
// add the line key as primary key, so a table that sets it must leave `primaryKey` empty; with
// both, the statement would declare two primary keys and the engine would refuse it.
TableDef table(const char* name, const char* description, QList<ColumnDef> columns,
               const char* primaryKey, QList<QStringList> indexes = {}, bool keepsOrder = false)
{
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.description = QString::fromUtf8(description);
    t.columns = std::move(columns);
    t.primaryKey = QString::fromLatin1(primaryKey);
    t.indexes = std::move(indexes);
    t.keepsOrder = keepsOrder;
    return t;
}

// Product columns shared by the purchase, return and stock-take lines.
QList<ColumnDef> productColumns()
{
    return {text("SPBM", 50, "商品编码"), text("SPMC", 50, "商品名称"),
            text("TXM", 50, "条形码"),    text("XH", 50, "型号"),
            text("DW", 50, "单位"),       text("SCCJ", 50, "附加信息")};
}

// The flag puts SLHS after the product name and MJ after the quantity, so the list cannot be built
// from productColumns(), whose six columns stay together. XSD_MX gets 22 columns with it, XTD_MX
// 20 without.
QList<ColumnDef> salesLineColumns(bool withStockColumns, const char* marginLabel)
{
    QList<ColumnDef> c{text("ID", 16, "单号"), text("SPBM", 50, "商品编码"),
                       text("SPMC", 50, "商品名称")};
    if (withStockColumns)
        c << yesno("SLHS", "数量审算");
    c << text("TXM", 50, "条形码") << text("XH", 50, "型号") << text("DW", 50, "单位")
      << text("SCCJ", 50, "附加信息") << dec("ZQDJ", "原价") << dec("SL", "数量");
    if (withStockColumns)
        c << dec("MJ", "面积");
    c << dec("ZK", "折扣率（%）") << dec("DJ", "单价") << dec("JE", "金额") << dec("JJ", "进价")
      << dec("ML", marginLabel) << text("BZ", 50, "备注") << yesno("TDZ") << yesno("TJF")
      << dec("TJFJE") << text("JFGZ", 50) << num("MXJF", "单品积分");
    return c;
}

// Shared by SKD_MX and FKD_MX, which differ only in the label of BCSK. ID and DJ_ID are two
// separate document numbers, and both tables index each of them.
QList<ColumnDef> settlementLineColumns(const char* amountLabel)
{
    return {text("ID", 16, "单号"), text("DJLX", 50, "单据类型"), text("DJ_ID", 50, "单据单号"),
            date("RQ", "日期"),     text("JBR", 50, "经办人"),    text("ZDR", 50, "制单人"),
            dec("ZSL", "总数量"),   dec("ZJE", "总金额"),         dec("SS", "实收"),
            dec("QK", "欠款"),      dec("BCSK", amountLabel),     text("BZ", 50, "备注")};
}

// `paid` goes before QK and `settled` after it. They are passed as whole columns because the name
// of the first differs, not just its label: RKD_ZB stores it as SF, THD_ZB as SS.
QList<ColumnDef> purchaseHeaderColumns(ColumnDef paid, ColumnDef settled)
{
    return {text("ID", 16, "单号"),
            date("RQ", "日期"),
            text("GHSBM", 50, "供货商编码"),
            text("GHSMC", 50, "供货商名称"),
            text("JBR", 50, "经办人"),
            text("ZDR", 50, "制单人"),
            dec("ZSL", "总数量"),
            dec("ZJE", "总金额"),
            paid,
            dec("QK", "欠款"),
            settled,
            text("BZ", 50, "备注"),
            text("SH", 50, "审核")};
}

// ID, the six product columns and four more make 11. ID is no key here, so many lines can carry
// the same document number.
QList<ColumnDef> purchaseLineColumns()
{
    QList<ColumnDef> c{text("ID", 16, "单号")};
    c << productColumns() << dec("SL", "数量") << dec("DJ", "单价") << dec("JE", "金额")
      << text("BZ", 50, "备注");
    return c;
}

QList<ColumnDef> incomeExpenseColumns()
{
    return {text("ID", 16, "单号"), text("XM", 50, "项目"),  date("RQ", "日期"),
            dec("JE", "金额"),      text("BZ", 200, "备注"), text("ZDR", 50, "制单人")};
}

// The order of the entries is the order in which the tables are created, checked and listed. No
// foreign keys are declared, so a document table may stand before or after its lines. Keys and
// index columns are plain strings that nothing here compares with the column list: a name misspelt
// in cols() first shows when CREATE INDEX fails.
QList<TableDef> buildTables()
{
    // Each of these three lists fits only tables that have its columns: ID and SPBM, KHBM and RQ,
    // or GHSBM and RQ. The settlement lines have no SPBM and so pass a list of their own.
    const QList<QStringList> lineIndexes{cols({"ID"}), cols({"SPBM"})};
    const QList<QStringList> customerDocIndexes{cols({"KHBM"}), cols({"RQ"})};
    const QList<QStringList> supplierDocIndexes{cols({"GHSBM"}), cols({"RQ"})};

    QList<TableDef> t;

    // Master data.
    t << table("BM_KH", "会员资料",
               {text("BM", 50, "编码"),
                text("MC", 50, "名称"),
                text("KH", 50, "卡号"),
                text("LJ", 50, "年龄"),
                text("XB", 50, "性别"),
                text("DH", 50, "手机"),
                text("QTDH", 100, "其他电话"),
                text("QQ", 50),
                date("SR", "公历生日"),
                date("SRBAK", "农历生日"),
                date("HQ", "结婚日期"),
                text("DW", 100, "单位"),
                text("DZ", 100, "地址"),
                text("ZJLX", 50, "证件类型"),
                text("ZJ", 50, "证件号码"),
                text("JSR", 50, "介绍人"),
                text("JSRBM", 50),
                num("JSRJF", "介绍客户积分"),
                text("JB", 50, "会员级别"),
                text("JG", 50, "适用价格"),
                dec("ZK", "折扣率（%）"),
                dec("ZJF", "总积分"),
                dec("DXJF", "兑现积分"),
                dec("SYJF", "剩余积分"),
                dec("LJXF", "累计消费"),
                dec("ZHYE", "账户余额"),
                dec("ZHQK", "账户欠款"),
                text("BZ", 50, "备注"),
                text("JP", 50, "简拼"),
                date("RQ", "办卡日期"),
                date("ZJRQ", "最后消费"),
                yesno("TSJ", "自动升级"),
                yesno("QF", "选中")},
               "BM", {cols({"KH"}), cols({"DH"}), cols({"MC"})});
    t << table("BM_KHJB", "会员级别",
               {text("BM", 50, "编码"), text("MC", 50, "名称"), dec("ZK", "折扣率（%）"),
                dec("QJF", "最低积分"), dec("ZJF", "最高积分")},
               "BM");
    // Document lines carry this code as SPBM beside their own columns for name, unit and the like.
    // No foreign key ties them to this table, so the database lets a product be renamed or deleted
    // without touching existing lines.
    t << table("BM_SP", "商品资料",
               {text("BM", 50, "商品编码"),
                text("MC", 100, "商品名称"),
                dec("MJ", "面积"),
                yesno("SLHS", "数量核算"),
                text("TXM", 50, "条形码"),
                text("XH", 50, "型号"),
                text("DW", 100, "单位"),
                text("SCCJ", 100, "附加信息"),
                text("BZ", 200, "备注"),
                yesno("TDZ", "打折"),
                yesno("TJF", "积分"),
                dec("KCSL", "库存数量"),
                dec("CBJJ", "成本均价"),
                dec("KCJE", "库存金额"),
                dec("JJ", "进价"),
                dec("LSJ", "零售价"),
                dec("SJ1", "售价一"),
                dec("SJ2", "售价二"),
                dec("SJ3", "售价三"),
                dec("SJ4", "售价四"),
                dec("SJ5", "售价五"),
                text("JP", 50, "简拼"),
                text("LB", 50, "类别"),
                text("JFGZ", 50, "积分规则"),
                text("TP", 255)},
               "BM", {cols({"LB"}), cols({"TXM"})});
    t << table(
        "BM_SPLB", "商品类别",
        {text("BM", 50, "编码"), text("MC", 50, "名称"), text("JFGZ", 50, "消费多少元积1分")},
        "BM");
    t << table("BM_TXLB", "套系名称", {text("BM", 50, "编码"), text("MC", 50, "名称")}, "BM");
    // With no key on BM, the same code may stand in several rows; the line key that keepsOrder
    // adds tells them apart.
    t << table("BM_TX", "套系明细",
               {text("BM", 50, "编码"), text("MC", 50, "名称"), dec("SL", "数量"),
                dec("DJ", "单价"), text("LB", 50, "类别")},
               "", {cols({"LB"}), cols({"BM"})}, true);
    t << table("BM_JFSP", "积分兑换商品",
               {text("BM", 50, "商品编码"), text("MC", 100, "商品名称"), text("XH", 50, "型号"),
                text("DW", 100, "单位"), text("BZ", 200, "备注"), dec("KCSL", "库存数量"),
                dec("JF", "所需积分")},
               "BM");
    t << table("BM_YG", "员工资料",
               {text("BM", 50, "编码"), text("MC", 50, "姓名"), text("DLMC", 50, "登录名称"),
                text("MM", 50, "密码"), text("ZW", 50, "部门"), text("DH", 50, "电话"),
                text("DZ", 50, "地址"), date("SR", "生日"), date("SRBZ", "生日备注"),
                text("BZ", 50, "备注"), text("QX1", 255), text("QX2", 255), text("QX3", 255),
                text("QX4", 255), text("QXQT", 255)},
               "BM", {cols({"DLMC"})});
    t << table("BM_GHS", "供货商信息",
               {text("BM", 50, "编码"), text("MC", 50, "名称"), text("LXR", 50, "联系人"),
                text("DH", 50, "电话"), text("DZ", 50, "地址"), dec("LJJE", "累计金额"),
                dec("ZHQK", "合计欠款"), text("BZ", 50, "备注")},
               "BM");
    t << table("BM_XM", "收支项目资料",
               {text("BM", 50, "编码"), text("MC", 50, "名称"), yesno("SZ", "支出")}, "BM");
    t << table("BM_GSXX", "公司信息",
               {text("GSMC", 255, "公司名称："), text("DH", 255, "电话："),
                text("DZ", 255, "公司地址："), text("MR_GHS", 255, "默认供货商："),
                text("MR_GHSMC", 255), text("MR_KH", 255, "默认客户："), text("MR_KHMC", 255),
                lng("QXTS", "取相天数："), text("QXSJ", 255, "取相时间："),
                text("LOG", 255, "背景图文件："), text("BF", 255, "备份位置："),
                dec("XJF", "消费："), dec("TZK", "全场打折：")},
               "");

    // System tables.
    t << table("GG_XZ", "单据计数",
               {required(text("YGBM", 10)), required(text("DJLX", 10)), required(text("RQ", 10)),
                lng("DJSL")},
               "", {cols({"YGBM", "DJLX"})});
    t << table("GG_DJ", "打印格式",
               {text("DM", 10), text("MC", 50, "名称"), text("DZ", 100, "位置")}, "",
               {cols({"DM"})});
    // The operations log: appended to only, each row chained to the one before.
    t << table("GG_RZ", "操作日志",
               {required(lng("XH", "序号")), text("SJ", 19, "时间"), text("YGBM", 50, "员工编码"),
                text("YGMC", 50, "员工"), text("GZZ", 100, "工作站"), text("LX", 20, "操作"),
                text("DJLX", 50, "单据类型"), text("DJ_ID", 50, "单号"), text("NR", 255, "内容"),
                text("QH", 64), text("HX", 64)},
               "XH", {cols({"SJ"})});
    // The end-of-shift cash-ups: one row per cash-up, the takings by method
    // as they were when it was saved.
    t << table("GG_JB", "交班记录",
               {required(lng("XH", "序号")), text("SJ", 19, "交班时间"), text("YGMC", 50, "员工"),
                text("GZZ", 100, "工作站"), date("RQ1", "起始日期"), date("RQ2", "截止日期"),
                dec("XJ", "现金"), dec("SK", "刷卡"), dec("CZDK", "充值抵扣"),
                dec("WX", "微信支付"), dec("ZFB", "支付宝支付"), dec("ZZ", "转账"),
                dec("TMZF", "微信、支付宝条码支付"), dec("XJSR", "应有现金"),
                dec("SDXJ", "实点现金"), dec("CE", "差额"), dec("SRHJ", "收入合计"),
                text("BZ", 200, "备注")},
               "XH", {cols({"YGMC", "SJ"})});
    t << table("BM_JP", "拼音对照", {text("MC", 255), text("JP", 255)}, "", {cols({"MC"})});
    t << table("GG_XTB", "系统表", {text("MC", 50), text("SM", 50), text("XZ", 1)}, "");
    t << table("BM_TXM", "条形码打印",
               {text("ID", 50), lng("XH"), text("SPBM", 50), text("SPMC", 50), text("TXH", 50),
                lng("SL"), num("LSJ"), num("SJ1"), text("TXM", 50)},
               "");

    // Documents.
    t << table("XSD_ZB", "照相取件单",
               {text("ID", 16, "单号"),
                date("RQ", "日期"),
                text("SJ", 50),
                text("KHBM", 50, "客户编码"),
                text("KHMC", 50, "客户名称"),
                date("QXRQ", "取相日期"),
                text("QXSJ", 50, "取相时间"),
                date("YYRQ", "拍摄日期"),
                text("JBR", 50, "接单人"),
                text("ZDR", 50, "制单人"),
                text("SYR", 50, "摄影师"),
                text("SYZL", 50, "摄影助理"),
                text("HQR", 50, "设计师"),
                text("HZR", 50, "化妆师"),
                text("TXMC", 50, "套系名称"),
                dec("ZSL", "总数量"),
                dec("ZMJ"),
                dec("ZJE", "总金额"),
                dec("YYSK", "预约收款"),
                date("YYSK_RQ", "预约收款日期"),
                text("YYSK_FS", 50, "收款方式"),
                dec("SS", "照相收款"),
                date("SS_RQ", "实收收款日期"),
                text("SS_FS", 50, "收款方式"),
                dec("QXSK", "取件收款"),
                date("QXSK_RQ", "取件收款日期"),
                text("QXSK_FS", 50, "收款方式"),
                dec("SK"),
                dec("ZL"),
                dec("QK", "欠款"),
                dec("HK", "还款"),
                dec("ZML", "总毛利"),
                dec("JF", "本单积分"),
                text("BZ", 50, "备注"),
                text("YYSH", 50, "预约审核"),
                text("SH", 50, "照相审核"),
                text("QX", 50, "取件审核"),
                text("WC", 50, "是否完成")},
               "ID",
               // The money reports sum each payment stage by its own date, flag
               // and method; these indexes hold all they read of a stage.
               {cols({"KHBM"}), cols({"RQ", "ID"}), cols({"YYRQ"}), cols({"QXRQ"}),
                cols({"YYSK_RQ", "YYSH", "YYSK_FS", "YYSK"}), cols({"SS_RQ", "SH", "SS_FS", "SS"}),
                cols({"QXSK_RQ", "QX", "QXSK_FS", "QXSK"})});
    t << table("XSD_MX", "照相取件单明细", salesLineColumns(true, "毛利"), "", lineIndexes, true);
    t << table("XTD_ZB", "销售退货单",
               {text("ID", 16, "单号"), date("RQ", "日期"), text("SJ", 50),
                text("KHBM", 50, "客户编码"), text("KHMC", 50, "客户"), text("JBR", 50, "经办人"),
                text("ZDR", 50, "制单人"), dec("ZSL", "总数量"), dec("ZJE", "总金额"),
                dec("SF", "实付"), dec("QK", "欠款"), dec("JF", "积分"), text("BZ", 50, "备注"),
                text("SH", 50, "审核"), dec("HK", "还款"), dec("ZML")},
               "ID", customerDocIndexes);
    t << table("XTD_MX", "销售退货单明细", salesLineColumns(false, "扣出毛利"), "", lineIndexes,
               true);
    t << table("RKD_ZB", "采购入库单", purchaseHeaderColumns(dec("SF", "实付"), dec("HK", "还款")),
               "ID", supplierDocIndexes);
    t << table("RKD_MX", "采购入库单明细", purchaseLineColumns(), "", lineIndexes, true);
    t << table("THD_ZB", "采购退货单", purchaseHeaderColumns(dec("SS", "实收"), dec("HK", "还款")),
               "ID", supplierDocIndexes);
    t << table("THD_MX", "采购退货单明细", purchaseLineColumns(), "", lineIndexes, true);
    t << table("PDD_ZB", "盘点单",
               {text("ID", 16, "单号"), date("RQ", "日期"), text("JBR", 50, "经办人"),
                text("ZDR", 50, "制单人"), dec("ZSL", "盈亏数量"), dec("ZJE", "盈亏金额"),
                text("BZ", 50, "备注"), text("SH", 50, "审核")},
               "ID", {cols({"RQ"})});
    {
        // Holds the stock quantity SL, the actual quantity XSL and the difference YKSL side by
        // side. No constraint ties them together, so whatever writes a line has to keep the three
        // consistent.
        QList<ColumnDef> c{text("ID", 16)};
        c << productColumns() << dec("SL", "库存数量") << dec("XSL", "实际数量")
          << dec("YKSL", "盈亏数量") << dec("XJE", "单价") << dec("YKJE", "盈亏金额")
          << dec("JE", "库存金额") << text("BZ", 50, "备注");
        t << table("PDD_MX", "盘点单明细", c, "", lineIndexes, true);
    }
    t << table("SKD_ZB", "收款单",
               {text("ID", 16, "单号"), date("RQ", "日期"), text("KHBM", 50, "客户编码"),
                text("KHMC", 50, "客户姓名"), text("JBR", 50, "经办人"), text("ZDR", 50, "制单人"),
                dec("SS", "实收"), dec("CS"), text("BZ", 50, "备注"), text("SH", 50, "审核")},
               "ID", customerDocIndexes);
    t << table("SKD_MX", "收款单明细", settlementLineColumns("本次收款"), "",
               {cols({"ID"}), cols({"DJ_ID"})}, true);
    t << table("FKD_ZB", "付款单",
               {text("ID", 16, "单号"), date("RQ", "日期"), text("GHSBM", 50, "供货商编码"),
                text("GHSMC", 50, "供货商名称"), text("JBR", 50, "经办人"),
                text("ZDR", 50, "制单人"), dec("SS", "收款"), text("BZ", 50, "备注"),
                text("SH", 50, "审核")},
               "ID", supplierDocIndexes);
    t << table("FKD_MX", "付款单明细", settlementLineColumns("本次付款"), "",
               {cols({"ID"}), cols({"DJ_ID"})}, true);
    // SRD_ZB and ZCD_ZB share one column list and have no table of lines: a row is the whole
    // document.
    t << table("SRD_ZB", "其它收入单", incomeExpenseColumns(), "ID", {cols({"RQ"})});
    t << table("ZCD_ZB", "费用支出单", incomeExpenseColumns(), "ID", {cols({"RQ"})});
    t << table("CZD_ZB", "客户充值单",
               {text("ID", 16, "单号"), text("KHBM", 50), text("KH", 50, "客户"),
                date("RQ", "日期"), dec("JE", "金额"), dec("ZS", "赠送"), dec("ZJE", "总金额"),
                dec("ZSJF", "赠送积分"), text("BZ", 200, "备注"), text("SH", 1, "审核状态"),
                text("ZDR", 50, "制单人")},
               "ID", customerDocIndexes);
    t << table("DJF_ZB", "兑换积分单",
               {text("ID", 50, "单号"), text("JBR", 50, "经办人"), text("KHBM", 50),
                text("KH", 50, "客户"), date("RQ", "日期"), dec("BCJF", "兑现积分"),
                dec("ZSL", "总数量"), text("BZ", 200, "备注"), text("SH", 1, "审核状态")},
               "ID", customerDocIndexes);
    t << table("DJF_MX", "兑换积分单明细",
               {text("ID", 50), text("SPBM", 50, "商品编码"), text("SPMC", 100, "商品名称"),
                text("DW", 100, "单位"), dec("SL", "数量"), dec("JF", "积分"),
                text("BZ", 200, "备注")},
               "", lineIndexes, true);
    // ID must be filled but is not a key, so one number may occur in several rows.
    t << table("JF_XG", "积分修改记录",
               {required(text("ID", 20)), date("RQ"), text("KHBM", 50), text("KHMC", 50),
                num("ZJF"), num("DXJF"), num("SYJF"), num("X_ZJF"), num("X_DXJF"), num("X_SYJF")},
               "", {cols({"ID"}), cols({"KHBM"})});
    return t;
}

} // namespace

// Returns a pointer into this table's own list, valid while the TableDef stays unchanged; for
// definitions from schema::tables() that is the rest of the run. An unknown name gives null, so
// test before use. Letter case is ignored: "spbm" finds SPBM.
const ColumnDef* TableDef::column(const QString& name) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Keeps the declared order, which is also that of CREATE TABLE. The line key of a keepsOrder table
// is not included, because it is not a declared column.
QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef& c : columns)
        names << c.name;
    return names;
}

namespace schema {

// Built on the first call and kept in a function-local static, whose initialisation C++ makes
// thread-safe. The list is const and not rebuilt, so callers may keep references to it and the
// pointers that table() returns.
const QList<TableDef>& tables()
{
    static const QList<TableDef> all = buildTables();
    return all;
}

// Null when the name is not one of the program's tables. Inside this namespace the function hides
// the builder of the same name used by buildTables().
const TableDef* table(const QString& name)
{
    for (const TableDef& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Asks the program's definitions, not the database; storeHasTable() tells what a store really
// holds.
bool isTable(const QString& name)
{
    return table(name) != nullptr;
}

// Writes name, type, NOT NULL, PRIMARY KEY and CHECK in that order. text("KH", 50) gives "KH
// CITEXT CHECK (char_length(KH) <= 50)" on PostgreSQL and "KH VARCHAR(50) COLLATE NOCASE CHECK
// (length(KH) <= 50)" on SQLite. Names go out unquoted, so PostgreSQL stores them in lower case,
// which the catalogue queries below count on.
QString columnSql(const ColumnDef& c, StoreEngine engine, bool primaryKey)
{
    const bool pg = engine == StoreEngine::Postgresql;
    QString sql = c.name + u' ';
    // There is no default: a new ColumnType without a case here would yield a column with no type.
    // wholeDigits() needs a look then too, since its default answers 0.
    switch (c.type) {
    case ColumnType::Text:
        // Letter case never matters to the studio's staff ("zs" finds "ZS"),
        // and a code that differs only in case is the same code.
        sql += pg ? QStringLiteral("CITEXT")
                  : QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.length);
        break;
    case ColumnType::Decimal:
        // Eighteen digits in total, two of them after the point. wholeDigits() repeats this split
        // and the one for Numeric, so change them together.
        sql += QStringLiteral("NUMERIC(18,2)");
        break;
    case ColumnType::Numeric:
        sql += QStringLiteral("NUMERIC(18,4)");
        break;
    case ColumnType::Long:
        sql += QStringLiteral("INTEGER");
        break;
    case ColumnType::YesNo:
        sql += QStringLiteral("BOOLEAN");
        break;
    case ColumnType::Date:
        sql += QStringLiteral("DATE");
        break;
    }
    // A key column gets NOT NULL even when it is not marked required, because SQLite would
    // otherwise accept NULL in a text key.
    if (c.required || primaryKey)
        sql += QStringLiteral(" NOT NULL");
    if (primaryKey)
        sql += QStringLiteral(" PRIMARY KEY");
    // CITEXT takes no length and SQLite ignores the number in VARCHAR(n), so this CHECK is what
    // stops a text that is too long. NULL passes, since a CHECK refuses a row only when its
    // condition is false.
    if (c.type == ColumnType::Text) // both engines hold texts to their length
        sql += QStringLiteral(" CHECK (%1(%2) <= %3)")
                   .arg(pg ? QStringLiteral("char_length") : QStringLiteral("length"), c.name)
                   .arg(c.length);
    return sql;
}

// Digits that fit before the decimal point: 18 - 2 = 16 for Decimal, 18 - 4 = 14 for Numeric. For
// the other types 0 means that there is no such figure, not that values must stay below 1.
int wholeDigits(ColumnType type)
{
    switch (type) {
    case ColumnType::Decimal:
        return 18 - 2;
    case ColumnType::Numeric:
        return 18 - 4;
    default:
        return 0;
    }
}

// Returns CREATE TABLE first and then one CREATE INDEX per index, to be run in that order. Without
// IF NOT EXISTS, they fail on a store that already has the table.
QStringList createStatements(const TableDef& t, StoreEngine engine)
{
    QStringList parts;
    // The line key numbers rows as they are inserted: an identity column on PostgreSQL, and on
    // SQLite the rowid, for which INTEGER PRIMARY KEY is an alias. BY DEFAULT lets an INSERT bring
    // its own number, which GENERATED ALWAYS would refuse.
    if (t.keepsOrder)
        parts << (engine == StoreEngine::Postgresql
                      ? lineKey +
                            QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                      : lineKey + QStringLiteral(" INTEGER PRIMARY KEY"));
    // The key is matched in exact case, unlike the lookups above, so `primaryKey` must be spelt
    // like the column. An empty key matches no column.
    for (const ColumnDef& c : t.columns)
        parts << columnSql(c, engine, c.name == t.primaryKey);
    QStringList statements{
        QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, parts.join(QStringLiteral(", ")))};
    // Index names must be unique across the schema, not just within a table, hence the table name
    // in them: RQ and ID of XSD_ZB give "CREATE INDEX IX_XSD_ZB_RQ_ID ON XSD_ZB (RQ, ID)". The
    // longest, IX_XSD_ZB_YYSK_RQ_YYSH_YYSK_FS_YYSK, has 35 characters; PostgreSQL cuts names after
    // 63 bytes.
    for (const QStringList& index : t.indexes)
        statements << QStringLiteral("CREATE INDEX IX_%1_%2 ON %1 (%3)")
                          .arg(t.name, index.join(u'_'), index.join(QStringLiteral(", ")));
    return statements;
}

QStringList createStatements(StoreEngine engine)
{
    QStringList statements;
    // Has to come before the tables: their text columns are CITEXT, a type PostgreSQL knows only
    // once the extension is installed.
    if (engine == StoreEngine::Postgresql)
        statements << QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext");
    for (const TableDef& t : tables())
        statements << createStatements(t, engine);
    return statements;
}

namespace {
// Whether the engine's catalogue has a row for the names.
bool inCatalogue(const Store& store, const char* postgresql, const char* sqlite,
                 const QVariantList& names)
{
    const bool pg = store.engine() == StoreEngine::Postgresql;
    // Both statements must take the same names in the same order, since one list is bound to
    // either. COUNT(*) yields a row even without a match, so absence arrives as 0.
    return store.scalar(QString::fromLatin1(pg ? postgresql : sqlite), names).toInt() > 0;
}
} // namespace

// PostgreSQL folded the unquoted names of CREATE TABLE to lower case, hence lower(?); SQLite keeps
// the spelling, hence NOCASE. current_schema() stops a table of the same name in another schema
// from counting.
bool storeHasTable(const Store& store, const QString& table)
{
    return inCatalogue(store,
                       "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                       "current_schema() AND table_name = lower(?)",
                       "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? "
                       "COLLATE NOCASE",
                       {table});
}

bool storeHasColumn(const Store& store, const QString& table, const QString& column)
{
    return inCatalogue(store,
                       "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                       "current_schema() AND table_name = lower(?) AND column_name = lower(?)",
                       "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                       {table, column});
}

// Expects the full name as createStatements() forms it, such as IX_BM_KH_DH.
bool storeHasIndex(const Store& store, const QString& index)
{
    return inCatalogue(store,
                       "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                       "indexname = lower(?)",
                       "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ? "
                       "COLLATE NOCASE",
                       {index});
}

// A table that is missing is returned by its name alone, a missing column as "BM_KH.DH"; an empty
// list means that every declared name was found. Only names are compared: types, lengths, indexes
// and the line key are not looked at.
QStringList missingFrom(const Store& store)
{
    // Every column of every table in one statement.
    QSet<QString> stored;
    // Both engines answer with table name, then column name, so one loop reads either result.
    QSqlQuery q = store.exec(
        store.engine() == StoreEngine::Postgresql
            ? QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                             "WHERE table_schema = current_schema()")
            : QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, "
                             "pragma_table_info(m.name) p WHERE m.type = 'table'"));
    // Upper case brings PostgreSQL's lower-case names in line with the definitions, which are
    // written in capitals. The definitions are not converted below, so a name declared in small
    // letters would be reported missing even if stored.
    while (q.next())
        stored.insert(q.value(0).toString().toUpper() + u'.' + q.value(1).toString().toUpper());
    // Taking the part before the dot, "BM_KH" of "BM_KH.DH", gives the stored tables without a
    // second query.
    QSet<QString> storedTables;
    for (const QString& column : std::as_const(stored))
        storedTables.insert(column.section(u'.', 0, 0));
    QStringList missing;
    for (const TableDef& t : tables()) {
        if (!storedTables.contains(t.name)) {
            missing << t.name;
            // Without this, each column of a missing table would be reported as well.
            continue;
        }
        for (const ColumnDef& c : t.columns)
            if (!stored.contains(t.name + u'.' + c.name))
                missing << t.name + u'.' + c.name;
    }
    return missing;
}

// Goes by the declared key, not by the BM_ prefix: BM_SP qualifies, while BM_TX, BM_GSXX, BM_JP
// and BM_TXM, declared without a key, do not.
QStringList masterTables()
{
    QStringList names;
    for (const TableDef& t : tables())
        if (t.primaryKey == QLatin1String("BM"))
            names << t.name;
    return names;
}

// Pairs each name with its description, in the order of tables(). A newly declared table is part
// of the result unless it is added to `excluded`.
QList<QPair<QString, QString>> exchangeTables()
{
    // Compared in exact case, so an entry must be spelt as the table is declared; a misspelt one
    // excludes nothing.
    static const char* const excluded[] = {"GG_XZ", "GG_DJ", "GG_XTB", "BM_TXM", "GG_RZ", "GG_JB"};
    QList<QPair<QString, QString>> list;
    for (const TableDef& t : tables()) {
        bool skip = false;
        for (const char* name : excluded)
            skip = skip || t.name == QLatin1String(name);
        if (!skip)
            list << qMakePair(t.name, t.description);
    }
    return list;
}

} // namespace schema
