/*
 * Keeps the fixed list of print templates and hands it out as a pointer with a count, so that
 * callers can walk it without knowing the array.
 */
#include "reports/template_catalog.h"

#include <iterator>

namespace {

// Each default file name is the code plus ".json", the same name TemplateSettings::designFile()
// gives a row without a file. Keep to this when adding a row, and mind the case of the code, which
// is mixed here.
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
    {"bb_djf", "积分兑现单查询", "bb_djf.json"},
    {"jbjz", "交班结账单", "jbjz.json"},
};

} // namespace

// `count` must not be null. The rows are constants that live as long as the program, so the caller
// must not free them.
const TemplateRow* templateRows(int* count)
{
    *count = static_cast<int>(std::size(kTemplates));
    return kTemplates;
}
