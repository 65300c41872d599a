#include "setup/store_preparation.h"

#include "foundation/password_hash.h"
#include "foundation/schema.h"
#include "foundation/store.h"

#include <QStringDecoder>
#include <array>
#include <iterator>

namespace {

constexpr TemplateRow kTemplates[] = {
    {"xsd", "照相单打印格式", "xsd.json"},
    {"XSD_L", "婚纱摄影流程单", "XSD_L.json"},
    {"XSD_Y", "照相预约单", "XSD_Y.json"},
    {"XSD_Q", "取件单", "XSD_Q.json"},
    {"xtd", "销售退货单打印格式", "xtd.json"},
    {"rkd", "采购入库单打印格式", "rkd.json"},
    {"thd", "采购退货单打印格式", "thd.json"},
    {"pdd", "盘点单打印格式", "pdd.json"},
    {"skd", "收款单打印格式", "skd.json"},
    {"fkd", "付款单打印格式", "fkd.json"},
    {"srd", "其它收入单打印格式", "srd.json"},
    {"zcd", "费用支出单打印格式", "zcd.json"},
    {"czd", "充值单打印格式", "czd.json"},
    {"djf", "兑换积分单打印格式", "djf.json"},
    {"TXM", "条形码打印格式", "TXM.json"},
    {"kc_kcdtb", "库存明细表", "kc_kcdtb.json"},
    {"bb_xsd", "照相取件单查询", "bb_xsd.json"},
    {"bb_xsd_HZ", "照相取件业绩汇总表", "bb_xsd_HZ.json"},
    {"bb_xsdmx", "照相取件明细", "bb_xsdmx.json"},
    {"bb_yyd", "预约单查询", "bb_yyd.json"},
    {"bb_xtd", "销售退货单查询", "bb_xtd.json"},
    {"bb_xtdmx", "销售退货明细", "bb_xtdmx.json"},
    {"bb_rkd", "采购入库单查询", "bb_rkd.json"},
    {"bb_rkdmx", "采购入库明细", "bb_rkdmx.json"},
    {"bb_thd", "采购退货单查询", "bb_thd.json"},
    {"bb_thdmx", "采购退货明细", "bb_thdmx.json"},
    {"bb_pdd", "盘点单查询", "bb_pdd.json"},
    {"bb_skd", "收款单查询", "bb_skd.json"},
    {"bb_skdmx", "收款单明细", "bb_skdmx.json"},
    {"bb_fkd", "付款单查询", "bb_fkd.json"},
    {"bb_fkdmx", "付款单明细", "bb_fkdmx.json"},
    {"bb_srd", "其它收入单查询", "bb_srd.json"},
    {"bb_zcd", "费用支出单查询", "bb_zcd.json"},
    {"bb_czd", "充值单查询", "bb_czd.json"},
};

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

const TemplateRow* templateRows(int* count)
{
    *count = static_cast<int>(std::size(kTemplates));
    return kTemplates;
}

void prepareStore(Store& store, const PreparationOptions& options)
{
    Transaction tx(store);
    for (const QString& statement : schema::createStatements(store.engine()))
        store.exec(statement);

    store.execute(QStringLiteral("INSERT INTO BM_YG (BM, MC, DLMC, MM, QX1, QX2, QX3, QX4, QXQT) "
                                 "VALUES (?, ?, ?, ?, '', '', '', '', ?)"),
                  {u8("000"), u8("系统管理员"), u8("sa"),
                   options.adminPasswordHash.isEmpty() ? PasswordHash::hash(options.adminPassword)
                                                       : options.adminPasswordHash,
                   u8("QX-10,11,12,13,14,15,16,17,18,")});

    for (const TemplateRow& row : kTemplates)
        store.execute(QStringLiteral("INSERT INTO GG_DJ (DM, MC, DZ) VALUES (?, ?, ?)"),
                      {u8(row.code), u8(row.name), u8(row.file)});

    for (const auto& [name, description] : schema::exchangeTables())
        store.execute(QStringLiteral("INSERT INTO GG_XTB (MC, SM, XZ) VALUES (?, ?, '')"),
                      {name, description});

    store.execute(
        QStringLiteral("INSERT INTO BM_GSXX (GSMC, DH, DZ, MR_GHS, MR_GHSMC, MR_KH, MR_KHMC, "
                       "QXTS, QXSJ, LOG, BF, XJF, TZK) "
                       "VALUES (?, '', '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {options.companyName, u8("001"), u8("通用供货商"), u8("999"), u8("普通客户"), 7, u8("下午"),
         u8("image.jpg"), options.backupFolder, u8("1"), u8("1")});

    store.execute(
        QStringLiteral("INSERT INTO BM_KH (BM, MC, JG, ZK, ZJF, DXJF, SYJF, LJXF, ZHYE, ZHQK, "
                       "JSRJF, TSJ, QF) VALUES (?, ?, ?, 1, 0, 0, 0, 0, 0, 0, 0, ?, ?)"),
        {u8("999"), u8("普通客户"), u8("原价"), false, false});
    store.execute(QStringLiteral("INSERT INTO BM_GHS (BM, MC, LJJE, ZHQK) VALUES (?, ?, 0, 0)"),
                  {u8("001"), u8("通用供货商")});

    // The first-level characters between the X and Y runs of the pinyin
    // table (codes D1A1 to D1B8) are all read with an X; without these rows
    // names such as 薛 or 雪 would lose their initial.
    QStringDecoder gb2312("GB2312");
    for (int second = 0xA1; second <= 0xB8; ++second) {
        const char bytes[] = {static_cast<char>(0xD1), static_cast<char>(second)};
        const QString character = gb2312(QByteArrayView(bytes, 2));
        store.execute(QStringLiteral("INSERT INTO BM_JP (MC, JP) VALUES (?, ?)"),
                      {character, u8("X")});
    }
    tx.commit();
}
