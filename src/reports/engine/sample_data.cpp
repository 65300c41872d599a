/*
 * Fills a template with repeatable made-up values and can print the result to a PDF. The
 * template's references decide which datasets, columns and variables are made. Each value is
 * computed from the row number and the column: the schema's type is asked first, and the column's
 * name decides for text and for columns the schema lacks. Neither the clock nor random numbers are
 * used, so the same template and row count give the same data.
 */
#include "reports/engine/sample_data.h"

#include "foundation/decimal.h"
#include "foundation/schema.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/report_renderer.h"
#include "reports/engine/template_check.h"
#include "reports/engine/template_file.h"

#include <QDate>

namespace {

const QDate SampleDay(2024, 11, 18);

// Wraps round the list, so row 9 of a list of 8 gives entry 1. The count is passed by hand and
// must not exceed the array's length.
QString pick(const char* const* list, int count, int row)
{
    return QString::fromUtf8(list[row % count]);
}

const char* const People[] = {"张晓雨", "李文静", "王思远", "赵一鸣",
                              "陈佳怡", "刘子涵", "杨梦琪", "黄立伟"};
const char* const Staff[] = {"王前台", "李摄影", "张化妆", "刘设计"};
const char* const Products[] = {"婚纱照套系A",    "儿童写真", "水晶相册 12寸", "实木相框 24寸",
                                "证件照（六张）", "精修照片", "放大照片 36寸", "艺术照套系B"};
const char* const Suppliers[] = {"通用供货商", "明光相册厂", "华彩冲印", "金框装饰"};
const char* const Items[] = {"水电费", "场地租金", "器材维修", "宣传费用"};

bool endsWith(const QString& name, const char* suffix)
{
    return name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Grows with the row so that rows can be told apart: row 2 gives 88 + 37 × 2 = 162, plus (2 % 4) ×
// 2500 = 5000 units. The scale multiplies the first part but not the units.
QVariant money(int row, int scale = 1)
{
    return QVariant::fromValue(Decimal::fromInt(88 + 37 * row) * Decimal::fromInt(scale) +
                               Decimal::fromUnits((row % 4) * 2500));
}

/// A sample value for a column the schema does not describe, by its name.
QVariant byName(const QString& dataset, const QString& column, int row)
{
    // The first match wins, so an exact name that also ends in a tested suffix must stand above
    // that suffix to get its own value. A name that no test knows ends up as an amount.
    const QString c = column.toUpper();
    if (c == QLatin1String("ID") || c == QLatin1String("DJ_ID"))
        return QStringLiteral("20241118001%1").arg(row + 1, 5, 10, QLatin1Char('0'));
    if (c == QLatin1String("GSMC"))
        return QStringLiteral("青禾影楼");
    if (c == QLatin1String("DZ") &&
        dataset.compare(QLatin1String("BM_GSXX"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("杭州市西湖区文三路 88 号");
    if (c == QLatin1String("DH") || endsWith(c, "DH"))
        return QStringLiteral("1380013%1").arg(8000 + row, 4, 10, QLatin1Char('0'));
    if (c == QLatin1String("RQ") || endsWith(c, "_RQ") || endsWith(c, "RQ"))
        return SampleDay.addDays(-(row % 10));
    if (c == QLatin1String("SH") || c == QLatin1String("YYSH") || c == QLatin1String("QX") ||
        c == QLatin1String("WC"))
        return row % 3 == 2 ? QStringLiteral("F") : QStringLiteral("T");
    if (endsWith(c, "_FS"))
        return row % 2 ? QStringLiteral("刷卡") : QStringLiteral("现金");
    // Adding the name's length makes staff columns differ within a row: in row 0, JBR (3 letters)
    // takes entry 3 and SYZL (4 letters) takes entry 4 % 4 = 0.
    if (c == QLatin1String("JBR") || c == QLatin1String("ZDR") || c == QLatin1String("SYR") ||
        c == QLatin1String("SYZL") || c == QLatin1String("HQR") || c == QLatin1String("HZR"))
        return pick(Staff, 4, row + c.size());
    if (c == QLatin1String("KHMC") || c == QLatin1String("KH") || c == QLatin1String("MC"))
        return pick(People, 8, row);
    if (c == QLatin1String("GHSMC"))
        return pick(Suppliers, 4, row);
    if (c == QLatin1String("SPMC"))
        return pick(Products, 8, row);
    if (c == QLatin1String("XM"))
        return pick(Items, 4, row);
    if (c == QLatin1String("TXMC"))
        return row % 2 ? QStringLiteral("") : QStringLiteral("韩式婚纱套系");
    if (c == QLatin1String("TXM") || c == QLatin1String("TXH"))
        return QStringLiteral("690123456789%1").arg(row % 10);
    if (endsWith(c, "BM"))
        return QStringLiteral("%1").arg(row + 1, 4, 10, QLatin1Char('0'));
    if (c == QLatin1String("DW"))
        return row % 2 ? QStringLiteral("套") : QStringLiteral("张");
    if (c == QLatin1String("XH"))
        return QStringLiteral("%1寸").arg(8 + 2 * (row % 8));
    if (c == QLatin1String("BZ"))
        return row % 3 == 0 ? QStringLiteral("加急") : QString();
    if (c == QLatin1String("DJLX"))
        return row % 2 ? QStringLiteral("照相取件单") : QStringLiteral("销售退货单");
    if (c == QLatin1String("QXSJ"))
        return QStringLiteral("下午");
    if (c == QLatin1String("SL") || c == QLatin1String("ZSL") || c == QLatin1String("XSL") ||
        c == QLatin1String("YKSL"))
        return Decimal::fromInt(1 + row % 5).toString();
    if (c == QLatin1String("ZK"))
        return QStringLiteral("0.9");
    return money(row);
}

QVariant sampleValue(const QString& dataset, const QString& column, int row)
{
    const TableDef* table = schema::table(dataset);
    const ColumnDef* def = table ? table->column(column) : nullptr;
    if (!def)
        return byName(dataset, column, row);
    switch (def->type) {
    case ColumnType::Date:
        return SampleDay.addDays(-(row % 10));
    case ColumnType::Decimal:
    case ColumnType::Numeric:
        // These numeric columns go by name, because an amount would look odd in them: in row 0, SL
        // gets 1 and ZK gets 0.9, where money() would start at 88.
        if (def->name == QLatin1String("SL") || def->name == QLatin1String("ZSL") ||
            def->name == QLatin1String("ZK") || def->name.endsWith(QLatin1String("SL")))
            return byName(dataset, column, row);
        return money(row);
    case ColumnType::Long:
        return row + 1;
    case ColumnType::YesNo:
        return row % 2 == 0;
    case ColumnType::Text:
        break;
    }
    return byName(dataset, column, row);
}

QVariant sampleVariable(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("kdrq1"))
        return SampleDay.addDays(-17);
    if (n == QLatin1String("kdrq2"))
        return SampleDay;
    if (n == QLatin1String("kdsh"))
        return QStringLiteral("已审核");
    if (n == QLatin1String("kdsk") || n == QLatin1String("kdtx"))
        return QStringLiteral("全部");
    if (n == QLatin1String("kdhz"))
        return QStringLiteral("客户");
    // The name's length varies the amount: a 4-letter name gives 4 × 7 % 11 = 6, and money(6, 3)
    // is (88 + 222) × 3 = 930 plus 5000 units.
    if (n.endsWith(QLatin1String("je")))
        return money(int(n.size() * 7 % 11), 3);
    return QStringLiteral("示例");
}

} // namespace

ReportData sampleReportData(const ReportTemplate& report, int masterRows)
{
    const TemplateReferences refs = templateReferences(report);
    // Only master data bands count as walked; a dataset named by another band is still made, with
    // one row.
    QStringList walked;
    for (const ReportBand& band : report.bands)
        if (band.type == BandType::MasterData && !band.dataset.isEmpty())
            walked << band.dataset;

    ReportData data;
    data.printedAt = QDateTime(SampleDay, QTime(15, 30));
    for (const QString& name : refs.datasets) {
        ReportDataset dataset(name);
        // The columns have to be complete before the first row, since each row is built by going
        // through them. A reference without a column names just the dataset and adds none.
        for (const FieldRef& f : refs.fields)
            if (f.dataset.compare(name, Qt::CaseInsensitive) == 0 && !f.column.isEmpty() &&
                dataset.columnIndex(f.column) < 0)
                dataset.addColumn({f.column.toUpper(), {}, {}, true});
        const int rows = walked.contains(name, Qt::CaseInsensitive) ? masterRows : 1;
        for (int r = 0; r < rows; ++r) {
            QVariantList values;
            for (const ReportDataset::Column& c : dataset.columns())
                values << sampleValue(name, c.name, r);
            dataset.addRow(values);
        }
        data.addDataset(std::move(dataset));
    }
    for (const QString& v : refs.variables)
        data.setVariable(v, sampleVariable(v));
    return data;
}

bool renderTemplateSample(const QString& templateFile, const QString& pdfFile, QString* error,
                          int masterRows)
{
    // Loading stays outside the try, so a TemplateError reaches the caller, while a ReportTooLong
    // from the preparation comes back as false with its message.
    const ReportTemplate report = templatefile::load(templateFile);
    try {
        const PreparedReport prepared =
            prepareReport(report, sampleReportData(report, masterRows), MaxTemplatePages);
        return reportrender::writePdf(prepared, pdfFile, error);
    } catch (const ReportTooLong& e) {
        if (error)
            *error = e.message();
        return false;
    }
}
