// The documents' default templates: the studio's name and telephone, the
// document's title and header, its lines with their totals, its amounts
// and the lines for signatures.
#include "reports/default_templates.h"
#include "reports/template_builder.h"

#include <functional>

using namespace templatebuilder;

namespace {

// Shared by the layouts below: Body for header cells, table lines and signatures, Small for the
// address line, the barcode item and the notes in table footers. Row is the usual grid row height;
// other heights are derived from it, such as Row + 2 = 8.5 for the amounts of a single-record form
// and Row * 1.6 = 10.4 for the remark box.
const FontSpec Body = font(QStringLiteral("宋体"), 10);
const FontSpec Small = font(QStringLiteral("宋体"), 9);
constexpr double Row = 6.5;

// The expression must already carry its dataset, as in XSD_ZB.ID. This variant passes no display
// format, so it suits codes, names and free text; dates and numbers go through d, m and q.
QString f(const QString& label, const QString& expression)
{
    return labelled(label, expression);
}
// As f, with a date pattern, so that every date cell made this way reads the same.
QString d(const QString& label, const QString& expression)
{
    return labelled(label, expression, QStringLiteral("yyyy-MM-dd"));
}
// As f, for money: always the two-decimal pattern.
QString m(const QString& label, const QString& expression)
{
    return labelled(label, expression, QStringLiteral("0.00"));
}
// As f, for counts and points, which use the pattern 0.## instead of the fixed two decimals of
// money.
QString q(const QString& label, const QString& expression)
{
    return labelled(label, expression, QStringLiteral("0.##"));
}
// A stage payment of a photo order with its method ("YYSK" and "YYSK_FS").
QString paid(const QString& label, const QString& column)
{
    // The two-argument arg fills every placeholder in one pass, %2 twice. With 照相收款 and SS the
    // cell becomes 照相收款：[XSD_ZB.SS|0.00] [XSD_ZB.SS_FS]. The dataset is written into the text, so
    // this works only for documents whose header is XSD_ZB, and each column used needs a partner
    // ending in _FS.
    return QStringLiteral("%1：[XSD_ZB.%2|0.00] [XSD_ZB.%2_FS]").arg(label, column);
}
// Only an expression is stored here; the choice between the two words is made from the record's QX
// when the report is filled, not when the template is built.
QString pickedUp()
{
    return QStringLiteral("取件状态：[IF(XSD_ZB.QX = 'T', '已取件', '未取件')]");
}

// A declarative description of one document, which build turns into bands. An empty lines name is
// what selects the single-record layout. The code is not printed: it only serves the lookup and
// the code list at the end.
struct DocumentSpec
{
    QString code;
    QString title;
    QString header; ///< the header dataset
    QString lines;  ///< the line dataset; none for single-record documents
    // A paper other than A4 also switches build to the narrower margins.
    PaperSize paper = PaperSize::A4;
    PageOrientation orientation = PageOrientation::Portrait;
    // Finished cell texts, label and expression together, laid out three to a row in list order.
    QStringList headerCells;
    // Columns print in list order. The running number comes first in every table here and has an
    // empty field name, since no dataset column stands behind it.
    QList<Column> lineColumns;
    // Two to a row in a single-record form, three to a row in the footer of a table.
    QStringList amounts;
    // Left empty, it takes up no space in either layout.
    QString note;
    // The number of entries is also used as the number of grid columns, so all signatures share
    // one row. Every document here supplies at least two.
    QStringList signatures;
    // Reserves the right edge of the header for a barcode of the header record's ID.
    bool barcode = false;
    /// More of the header: the process table of the wedding sheet.
    std::function<double(ReportBand&, double y, double width)> extra;
};

// Works down the page with a running y: each block is placed at y, and the position returned or
// computed for its lower edge becomes the start of the next. Band heights are therefore known only
// after their last item has been placed.
ReportTemplate build(const DocumentSpec& spec)
{
    ReportTemplate report;
    report.title = spec.title;
    report.page.paper = spec.paper;
    report.page.orientation = spec.orientation;
    report.page.margins =
        spec.paper == PaperSize::A4 ? QMarginsF(12, 10, 12, 10) : QMarginsF(10, 8, 10, 8);
    // Read only after paper, orientation and margins are set, because the printable size depends
    // on all three. Every width below derives from it.
    const double width = report.page.printableSize().width();

    // The height starts at 0 and is filled in once the content is placed. For a single-record
    // document this one band holds the entire form apart from the page footer.
    ReportBand title{BandType::ReportTitle, 0, {}, {}};
    title.items.append(text(QRectF(0, 0, width, 8), QStringLiteral("[BM_GSXX.GSMC]"),
                            font(QStringLiteral("黑体"), 15, true), HAlign::Center));
    title.items.append(text(QRectF(0, 8, width, 5),
                            QStringLiteral("地址：[BM_GSXX.DZ]　　电话：[BM_GSXX.DH]"), Small,
                            HAlign::Center));
    ReportItem heading = text(QRectF(0, 14, width, 10), spec.title,
                              font(QStringLiteral("黑体"), 18, true), HAlign::Center);
    heading.name = QStringLiteral("标题");
    title.items.append(heading);
    // The heading ends at 14 + 10 = 24, which leaves a gap of 2 above the header cells.
    double y = 26;
    // The barcode is 42 wide and sits at the right edge, so the grid gives up 44 and keeps a gap
    // of 2 beside it.
    const double gridWidth = spec.barcode ? width - 44 : width;
    double below =
        addGrid(title, spec.headerCells, spec.barcode ? 3 : 3, 0, y, gridWidth, Row, Body);
    if (spec.barcode) {
        ReportItem code;
        code.kind = ItemKind::Barcode;
        code.name = QStringLiteral("单号条码");
        code.rect = QRectF(width - 42, y, 42, 16);
        // The header name must come without a trailing dot, as the dot is added here: XSD_ZB gives
        // [XSD_ZB.ID].
        code.text = QStringLiteral("[%1.ID]").arg(spec.header);
        code.font = Small;
        title.items.append(code);
        // The next block must clear whichever is lower, the grid or the barcode. The barcode needs
        // 26 + 17 = 43, while the six header cells of the pickup slip, two rows of 6.5, reach only
        // 39; with seven cells the third row reaches 45.5 and the grid decides.
        below = std::max(below, y + 17);
    }
    y = below + 2;
    if (spec.extra)
        y = spec.extra(title, y, width) + 2;

    // Set only when there is a line table; the single-record branch has no footer band of its own.
    ReportBand* footer = nullptr;
    if (spec.lines.isEmpty()) {
        // One record: its amounts are part of the form itself.
        y = addGrid(title, spec.amounts, 2, 0, y, width, Row + 2, Body, true) + 3;
        // The note is placed between amounts and signatures, and y moves on only if there is one,
        // so that an empty note leaves no gap.
        if (!spec.note.isEmpty()) {
            title.items.append(text(QRectF(0, y, width, Row), spec.note, Body));
            y += Row + 1;
        }
        y = addGrid(title, spec.signatures, int(spec.signatures.size()), 0, y + 3, width, Row,
                    Body);
        // The height has to be final before the append, which stores a copy of the band; later
        // changes to title would not reach the report.
        title.height = y + 2;
        report.bands.append(title);
    } else {
        // With a line table the title band ends after the header; amounts, remark, note and
        // signatures follow the lines in the footer. As above, the height is set before the band
        // is copied into the report.
        title.height = y;
        report.bands.append(title);
        // The footer with the totals row is extended in place through the returned reference.
        // Taking a copy instead would lose everything added below.
        footer =
            &addTable(report, spec.lines, spec.lineColumns, Body, 7, QStringLiteral("合 计："));
        // Starts 2 below what addTable has already put into the footer, so the totals row is not
        // overprinted.
        double fy = footer->height + 2;
        fy = addGrid(*footer, spec.amounts, 3, 0, fy, width, Row, Body);
        // The remark is taken from the BZ column of the header dataset, so each document with
        // lines needs that column there. Documents without lines list their remark among the
        // amounts if they want it printed.
        ReportItem remark =
            text(QRectF(0, fy, width, Row * 1.6),
                 f(QStringLiteral("备注"), spec.header + QStringLiteral(".BZ")), Body);
        // The box is taller than one row, so the text starts at its top to leave room for further
        // lines.
        remark.valign = VAlign::Top;
        footer->items.append(remark);
        fy += Row * 1.6 + 1;
        if (!spec.note.isEmpty()) {
            footer->items.append(text(QRectF(0, fy, width, Row), spec.note, Small));
            fy += Row;
        }
        fy = addGrid(*footer, spec.signatures, int(spec.signatures.size()), 0, fy + 4, width, Row,
                     Body);
        // Must follow the last item, since the footer has grown well beyond the height addTable
        // gave it.
        footer->height = fy + 1;
    }
    // Appended last for both layouts. The append may move the bands in memory, so footer must not
    // be used after this point.
    report.bands.append(pageFooter(width));
    return report;
}

// Columns for the sales documents. The trailing true is set on SL and JE, which add up over the
// lines, and not on ZK or DJ, where a sum has no meaning; keep to that when adding a column.
QList<Column> salesLines(bool area)
{
    QList<Column> c{{QString(), QStringLiteral("序号"), Kind::Number},
                    {QStringLiteral("SPBM"), QStringLiteral("商品编码"), Kind::Code},
                    {QStringLiteral("SPMC"), QStringLiteral("商品名称"), Kind::Name},
                    {QStringLiteral("XH"), QStringLiteral("型号"), Kind::Short},
                    {QStringLiteral("DW"), QStringLiteral("单位"), Kind::Method},
                    {QStringLiteral("SL"), QStringLiteral("数量"), Kind::Quantity, true}};
    // Added at this moment because position follows the order of appending: MJ lands between the
    // quantity and the discount.
    if (area)
        c.append({QStringLiteral("MJ"), QStringLiteral("面积"), Kind::Quantity});
    c << Column{QStringLiteral("ZK"), QStringLiteral("折扣率"), Kind::Quantity}
      << Column{QStringLiteral("DJ"), QStringLiteral("单价"), Kind::Money}
      << Column{QStringLiteral("JE"), QStringLiteral("金额"), Kind::Money, true}
      << Column{QStringLiteral("BZ"), QStringLiteral("备注"), Kind::Remark};
    return c;
}

// Shared by the goods receipt and the purchase return, so a change here alters both. Unlike the
// sales columns it has SCCJ and no discount.
QList<Column> purchaseLines()
{
    return {{QString(), QStringLiteral("序号"), Kind::Number},
            {QStringLiteral("SPBM"), QStringLiteral("商品编码"), Kind::Code},
            {QStringLiteral("SPMC"), QStringLiteral("商品名称"), Kind::Name},
            {QStringLiteral("XH"), QStringLiteral("型号"), Kind::Short},
            {QStringLiteral("DW"), QStringLiteral("单位"), Kind::Method},
            {QStringLiteral("SCCJ"), QStringLiteral("附加信息"), Kind::Short},
            {QStringLiteral("SL"), QStringLiteral("数量"), Kind::Quantity, true},
            {QStringLiteral("DJ"), QStringLiteral("单价"), Kind::Money},
            {QStringLiteral("JE"), QStringLiteral("金额"), Kind::Money, true},
            {QStringLiteral("BZ"), QStringLiteral("备注"), Kind::Remark}};
}

// Shared by the receipt and the payment slip. The argument is only the heading of the BCSK column,
// the amount settled by this slip for each listed document; inside this function it hides the
// helper paid().
QList<Column> settlementLines(const QString& paid)
{
    return {{QString(), QStringLiteral("序号"), Kind::Number},
            {QStringLiteral("DJLX"), QStringLiteral("单据类型"), Kind::Text},
            {QStringLiteral("DJ_ID"), QStringLiteral("单据单号"), Kind::Id},
            {QStringLiteral("RQ"), QStringLiteral("日期"), Kind::Date},
            {QStringLiteral("ZJE"), QStringLiteral("总金额"), Kind::Money, true},
            {QStringLiteral("SS"), QStringLiteral("已收"), Kind::Money, true},
            {QStringLiteral("QK"), QStringLiteral("欠款"), Kind::Money, true},
            {QStringLiteral("BCSK"), paid, Kind::Money, true},
            {QStringLiteral("BZ"), QStringLiteral("备注"), Kind::Remark}};
}

// The common base of the four photo order documents, which all read XSD_ZB and XSD_MX and carry
// the barcode. Header cells and amounts are left empty for the caller; line columns and signatures
// are defaults that a caller may replace.
DocumentSpec photoOrder(const QString& code, const QString& title)
{
    // Without a dot here, because the same text also serves as the dataset name; the other photo
    // order functions use a prefix that ends in a dot.
    const QString h = QStringLiteral("XSD_ZB");
    DocumentSpec s;
    s.code = code;
    s.title = title;
    s.header = h;
    s.lines = QStringLiteral("XSD_MX");
    s.barcode = true;
    s.lineColumns = salesLines(false);
    s.signatures = {f(QStringLiteral("制单人"), h + QStringLiteral(".ZDR")),
                    QStringLiteral("客户签字："), QStringLiteral("日期：")};
    return s;
}

DocumentSpec order()
{
    const QString h = QStringLiteral("XSD_ZB.");
    DocumentSpec s = photoOrder(QStringLiteral("xsd"), QStringLiteral("照相取件单"));
    // Twelve cells, so four full rows of three. The 取相日期 cell is written out by hand because it
    // joins two fields, QXRQ and QXSJ, under one label, while f and d take a single expression.
    s.headerCells = {f(QStringLiteral("单号"), h + QStringLiteral("ID")),
                     d(QStringLiteral("日期"), h + QStringLiteral("RQ")),
                     f(QStringLiteral("客户"), h + QStringLiteral("KHMC")),
                     f(QStringLiteral("客户编码"), h + QStringLiteral("KHBM")),
                     f(QStringLiteral("套系"), h + QStringLiteral("TXMC")),
                     f(QStringLiteral("接单人"), h + QStringLiteral("JBR")),
                     d(QStringLiteral("拍摄日期"), h + QStringLiteral("YYRQ")),
                     QStringLiteral("取相日期：[XSD_ZB.QXRQ|yyyy-MM-dd] [XSD_ZB.QXSJ]"),
                     f(QStringLiteral("摄影师"), h + QStringLiteral("SYR")),
                     f(QStringLiteral("摄影助理"), h + QStringLiteral("SYZL")),
                     f(QStringLiteral("化妆师"), h + QStringLiteral("HZR")),
                     f(QStringLiteral("设计师"), h + QStringLiteral("HQR"))};
    // Seven cells in rows of three, which leaves the pickup state alone in the last row.
    s.amounts = {m(QStringLiteral("总金额"), h + QStringLiteral("ZJE")),
                 paid(QStringLiteral("预约收款"), QStringLiteral("YYSK")),
                 paid(QStringLiteral("照相收款"), QStringLiteral("SS")),
                 paid(QStringLiteral("取件收款"), QStringLiteral("QXSK")),
                 m(QStringLiteral("欠款"), h + QStringLiteral("QK")),
                 q(QStringLiteral("本单积分"), h + QStringLiteral("JF")),
                 pickedUp()};
    // Replaces the default from photoOrder; this is the only document that shows the area column.
    s.lineColumns = salesLines(true);
    return s;
}

// A photo order with a table of the work stages between the header and the product lines. That
// table is drawn by the extra callback, which build calls once the header grid and barcode are
// placed.
DocumentSpec weddingProcess()
{
    const QString h = QStringLiteral("XSD_ZB.");
    DocumentSpec s = photoOrder(QStringLiteral("XSD_L"), QStringLiteral("婚纱摄影流程单"));
    s.headerCells = {f(QStringLiteral("单号"), h + QStringLiteral("ID")),
                     d(QStringLiteral("开单日期"), h + QStringLiteral("RQ")),
                     f(QStringLiteral("客户"), h + QStringLiteral("KHMC")),
                     f(QStringLiteral("客户编码"), h + QStringLiteral("KHBM")),
                     f(QStringLiteral("套系"), h + QStringLiteral("TXMC")),
                     d(QStringLiteral("拍摄日期"), h + QStringLiteral("YYRQ")),
                     QStringLiteral("取相日期：[XSD_ZB.QXRQ|yyyy-MM-dd] [XSD_ZB.QXSJ]")};
    // Captures nothing: it works with its arguments and the file's Body font, so it can be kept in
    // the spec after this function has returned.
    s.extra = [](ReportBand& band, double y, double width) {
        // A flat list read five cells at a time: one heading row and six stages, 7 × 5 = 35
        // entries. The empty strings hold the places of blank cells for completion and signature;
        // leaving one out would shift every later cell to the wrong column.
        const QStringList cells{QStringLiteral("流程"),
                                QStringLiteral("负责人"),
                                QStringLiteral("日期"),
                                QStringLiteral("完成情况"),
                                QStringLiteral("签字"),
                                QStringLiteral("接单"),
                                QStringLiteral("[XSD_ZB.JBR]"),
                                QStringLiteral("[XSD_ZB.RQ|yyyy-MM-dd]"),
                                QString(),
                                QString(),
                                QStringLiteral("化妆造型"),
                                QStringLiteral("[XSD_ZB.HZR]"),
                                QStringLiteral("[XSD_ZB.YYRQ|yyyy-MM-dd]"),
                                QString(),
                                QString(),
                                QStringLiteral("拍摄"),
                                QStringLiteral("[XSD_ZB.SYR] [XSD_ZB.SYZL]"),
                                QStringLiteral("[XSD_ZB.YYRQ|yyyy-MM-dd]"),
                                QString(),
                                QString(),
                                QStringLiteral("选片"),
                                QStringLiteral("[XSD_ZB.HQR]"),
                                QString(),
                                QString(),
                                QString(),
                                QStringLiteral("设计制作"),
                                QStringLiteral("[XSD_ZB.HQR]"),
                                QString(),
                                QString(),
                                QString(),
                                QStringLiteral("取件"),
                                QString(),
                                QStringLiteral("[XSD_ZB.QXRQ|yyyy-MM-dd] [XSD_ZB.QXSJ]"),
                                QString(),
                                QString()};
        // Seven rows of 8 take 56. The returned position is where build goes on, after adding a
        // gap of 2.
        return addGrid(band, cells, 5, 0, y, width, 8, Body, true);
    };
    s.amounts = {m(QStringLiteral("总金额"), h + QStringLiteral("ZJE")),
                 paid(QStringLiteral("已收预约款"), QStringLiteral("YYSK")),
                 paid(QStringLiteral("照相收款"), QStringLiteral("SS")),
                 paid(QStringLiteral("取件收款"), QStringLiteral("QXSK")),
                 m(QStringLiteral("欠款"), h + QStringLiteral("QK")),
                 pickedUp()};
    return s;
}

DocumentSpec appointment()
{
    const QString h = QStringLiteral("XSD_ZB.");
    DocumentSpec s = photoOrder(QStringLiteral("XSD_Y"), QStringLiteral("照相预约单"));
    // The deposit and its method appear here as two separate cells, which makes nine cells and
    // three full rows; the other photo documents join them with paid() among the amounts.
    s.headerCells = {f(QStringLiteral("单号"), h + QStringLiteral("ID")),
                     d(QStringLiteral("预约日期"), h + QStringLiteral("RQ")),
                     f(QStringLiteral("客户"), h + QStringLiteral("KHMC")),
                     f(QStringLiteral("客户编码"), h + QStringLiteral("KHBM")),
                     f(QStringLiteral("套系"), h + QStringLiteral("TXMC")),
                     d(QStringLiteral("拍摄日期"), h + QStringLiteral("YYRQ")),
                     f(QStringLiteral("接单人"), h + QStringLiteral("JBR")),
                     m(QStringLiteral("预约收款"), h + QStringLiteral("YYSK")),
                     f(QStringLiteral("收款方式"), h + QStringLiteral("YYSK_FS"))};
    // The amount still due is computed in the report from total and deposit alone: 1000 with 300
    // paid prints 700.00. It does not take SS or QXSK into account, whereas 欠款 prints the QK field
    // as it stands.
    s.amounts = {m(QStringLiteral("总金额"), h + QStringLiteral("ZJE")),
                 m(QStringLiteral("已收预约款"), h + QStringLiteral("YYSK")),
                 QStringLiteral("尚需支付：[XSD_ZB.ZJE - XSD_ZB.YYSK|0.00]"),
                 paid(QStringLiteral("照相收款"), QStringLiteral("SS")),
                 paid(QStringLiteral("取件收款"), QStringLiteral("QXSK")),
                 m(QStringLiteral("欠款"), h + QStringLiteral("QK")),
                 pickedUp()};
    // The telephone is an expression inside the text and follows the studio's record. This
    // document has lines, so the note goes into the footer in the small font.
    s.note = QStringLiteral("温馨提示：请于拍摄日期准时到店；如需改期，请提前致电 [BM_GSXX.DH]。");
    return s;
}

DocumentSpec pickup()
{
    const QString h = QStringLiteral("XSD_ZB.");
    DocumentSpec s = photoOrder(QStringLiteral("XSD_Q"), QStringLiteral("取件单"));
    s.headerCells = {f(QStringLiteral("单号"), h + QStringLiteral("ID")),
                     f(QStringLiteral("客户"), h + QStringLiteral("KHMC")),
                     f(QStringLiteral("客户编码"), h + QStringLiteral("KHBM")),
                     f(QStringLiteral("套系"), h + QStringLiteral("TXMC")),
                     QStringLiteral("取相日期：[XSD_ZB.QXRQ|yyyy-MM-dd] [XSD_ZB.QXSJ]"),
                     f(QStringLiteral("设计师"), h + QStringLiteral("HQR"))};
    s.amounts = {m(QStringLiteral("总金额"), h + QStringLiteral("ZJE")),
                 paid(QStringLiteral("预约收款"), QStringLiteral("YYSK")),
                 paid(QStringLiteral("照相收款"), QStringLiteral("SS")),
                 paid(QStringLiteral("取件收款"), QStringLiteral("QXSK")),
                 m(QStringLiteral("欠款"), h + QStringLiteral("QK")),
                 pickedUp()};
    // Replaces the default signatures: the slip is signed by whoever collects the order, with the
    // date of collection.
    s.signatures = {f(QStringLiteral("经办人"), QStringLiteral("XSD_ZB.JBR")),
                    QStringLiteral("取件人签字："), QStringLiteral("取件日期：")};
    return s;
}

// The common base for documents with a customer or a supplier. The table argument is only a stem:
// RKD gives the header RKD_ZB and the lines RKD_MX. The supplier flag selects the GHS or KH fields
// and the wording of the last signature. Line columns and amounts stay empty, so each caller must
// set them.
DocumentSpec withParties(const QString& code, const QString& title, const QString& table,
                         bool supplier)
{
    const QString h = table + QStringLiteral("_ZB.");
    DocumentSpec s;
    s.code = code;
    s.title = title;
    s.header = table + QStringLiteral("_ZB");
    s.lines = table + QStringLiteral("_MX");
    s.headerCells = {f(QStringLiteral("单号"), h + QStringLiteral("ID")),
                     d(QStringLiteral("日期"), h + QStringLiteral("RQ"))};
    if (supplier)
        s.headerCells << f(QStringLiteral("供货商"), h + QStringLiteral("GHSMC"))
                      << f(QStringLiteral("供货商编码"), h + QStringLiteral("GHSBM"));
    else
        s.headerCells << f(QStringLiteral("客户"), h + QStringLiteral("KHMC"))
                      << f(QStringLiteral("客户编码"), h + QStringLiteral("KHBM"));
    // Added after the party, which makes six cells in both cases and so two full rows.
    s.headerCells << f(QStringLiteral("经办人"), h + QStringLiteral("JBR"))
                  << f(QStringLiteral("制单人"), h + QStringLiteral("ZDR"));
    // The order matters to callers: the receipt and payment slips overwrite index 1, and the goods
    // receipt inserts at index 2, before the party's signature.
    s.signatures = {f(QStringLiteral("制单人"), h + QStringLiteral("ZDR")),
                    f(QStringLiteral("经办人"), h + QStringLiteral("JBR")),
                    supplier ? QStringLiteral("供货商签字：") : QStringLiteral("客户签字：")};
    return s;
}

// A half-size landscape form for one record. Lines are left unset, which sends build down its
// single-record branch. The table is the full dataset name, such as SRD_ZB, not a stem as in
// withParties; what is the label printed before the XM field.
DocumentSpec singleRecord(const QString& code, const QString& title, const QString& table,
                          const QString& what)
{
    const QString h = table + QStringLiteral(".");
    DocumentSpec s;
    s.code = code;
    s.title = title;
    s.header = table;
    s.paper = PaperSize::A5;
    s.orientation = PageOrientation::Landscape;
    s.headerCells = {f(QStringLiteral("单号"), h + QStringLiteral("ID")),
                     d(QStringLiteral("日期"), h + QStringLiteral("RQ"))};
    s.amounts = {f(what, h + QStringLiteral("XM")),
                 m(QStringLiteral("金额"), h + QStringLiteral("JE")),
                 f(QStringLiteral("备注"), h + QStringLiteral("BZ"))};
    s.signatures = {QStringLiteral("经手人："), QStringLiteral("审核："), QStringLiteral("财务：")};
    return s;
}

// Builds every spec anew on each call. The list is the single source for both lookup and code
// list, so a document appended here becomes available in both; its code must differ from the
// others in more than case, or the earlier entry wins.
QList<DocumentSpec> documents()
{
    QList<DocumentSpec> list{order(), weddingProcess(), appointment(), pickup()};

    DocumentSpec xtd = withParties(QStringLiteral("xtd"), QStringLiteral("销售退货单"),
                                   QStringLiteral("XTD"), false);
    // A list of its own instead of salesLines, because the return also shows ZQDJ, the original
    // price, ahead of the quantity.
    xtd.lineColumns = {{QString(), QStringLiteral("序号"), Kind::Number},
                       {QStringLiteral("SPBM"), QStringLiteral("商品编码"), Kind::Code},
                       {QStringLiteral("SPMC"), QStringLiteral("商品名称"), Kind::Name},
                       {QStringLiteral("XH"), QStringLiteral("型号"), Kind::Short},
                       {QStringLiteral("DW"), QStringLiteral("单位"), Kind::Method},
                       {QStringLiteral("ZQDJ"), QStringLiteral("原价"), Kind::Money},
                       {QStringLiteral("SL"), QStringLiteral("数量"), Kind::Quantity, true},
                       {QStringLiteral("ZK"), QStringLiteral("折扣率"), Kind::Quantity},
                       {QStringLiteral("DJ"), QStringLiteral("单价"), Kind::Money},
                       {QStringLiteral("JE"), QStringLiteral("金额"), Kind::Money, true},
                       {QStringLiteral("BZ"), QStringLiteral("备注"), Kind::Remark}};
    xtd.amounts = {m(QStringLiteral("总金额"), QStringLiteral("XTD_ZB.ZJE")),
                   m(QStringLiteral("实付"), QStringLiteral("XTD_ZB.SF")),
                   m(QStringLiteral("欠款"), QStringLiteral("XTD_ZB.QK")),
                   q(QStringLiteral("扣减积分"), QStringLiteral("XTD_ZB.JF"))};
    list << xtd;

    DocumentSpec rkd = withParties(QStringLiteral("rkd"), QStringLiteral("采购入库单"),
                                   QStringLiteral("RKD"), true);
    rkd.lineColumns = purchaseLines();
    rkd.amounts = {q(QStringLiteral("总数量"), QStringLiteral("RKD_ZB.ZSL")),
                   m(QStringLiteral("总金额"), QStringLiteral("RKD_ZB.ZJE")),
                   m(QStringLiteral("实付"), QStringLiteral("RKD_ZB.SF")),
                   m(QStringLiteral("欠款"), QStringLiteral("RKD_ZB.QK"))};
    // Goes in before the supplier's signature, giving the order 制单人, 经办人, 仓管, 供货商. The grid then
    // has four columns, since build takes the column count from the list.
    rkd.signatures.insert(2, QStringLiteral("仓管签字："));
    list << rkd;

    DocumentSpec thd = withParties(QStringLiteral("thd"), QStringLiteral("采购退货单"),
                                   QStringLiteral("THD"), true);
    thd.lineColumns = purchaseLines();
    // A return brings money in, so this slip prints SS as 实收 where the goods receipt prints SF as
    // 实付.
    thd.amounts = {q(QStringLiteral("总数量"), QStringLiteral("THD_ZB.ZSL")),
                   m(QStringLiteral("总金额"), QStringLiteral("THD_ZB.ZJE")),
                   m(QStringLiteral("实收"), QStringLiteral("THD_ZB.SS")),
                   m(QStringLiteral("欠款"), QStringLiteral("THD_ZB.QK"))};
    list << thd;

    // A stock count has neither customer nor supplier, so withParties does not fit and the spec is
    // filled by hand.
    DocumentSpec pdd;
    pdd.code = QStringLiteral("pdd");
    pdd.title = QStringLiteral("盘点单");
    pdd.header = QStringLiteral("PDD_ZB");
    pdd.lines = QStringLiteral("PDD_MX");
    pdd.headerCells = {f(QStringLiteral("单号"), QStringLiteral("PDD_ZB.ID")),
                       d(QStringLiteral("日期"), QStringLiteral("PDD_ZB.RQ")),
                       f(QStringLiteral("经办人"), QStringLiteral("PDD_ZB.JBR")),
                       f(QStringLiteral("制单人"), QStringLiteral("PDD_ZB.ZDR"))};
    // Stock on record, counted stock and the difference stand side by side, each read from its own
    // field; the template does not compute the difference.
    pdd.lineColumns = {{QString(), QStringLiteral("序号"), Kind::Number},
                       {QStringLiteral("SPBM"), QStringLiteral("商品编码"), Kind::Code},
                       {QStringLiteral("SPMC"), QStringLiteral("商品名称"), Kind::Name},
                       {QStringLiteral("XH"), QStringLiteral("型号"), Kind::Short},
                       {QStringLiteral("DW"), QStringLiteral("单位"), Kind::Method},
                       {QStringLiteral("SL"), QStringLiteral("库存数量"), Kind::Quantity, true},
                       {QStringLiteral("XSL"), QStringLiteral("实际数量"), Kind::Quantity, true},
                       {QStringLiteral("YKSL"), QStringLiteral("盈亏数量"), Kind::Quantity, true},
                       {QStringLiteral("XJE"), QStringLiteral("单价"), Kind::Money},
                       {QStringLiteral("YKJE"), QStringLiteral("盈亏金额"), Kind::Money, true},
                       {QStringLiteral("BZ"), QStringLiteral("备注"), Kind::Remark}};
    // ZSL and ZJE are printed as totals on the purchase documents, but here the same field names
    // carry the gain or loss of the count.
    pdd.amounts = {q(QStringLiteral("盈亏数量"), QStringLiteral("PDD_ZB.ZSL")),
                   m(QStringLiteral("盈亏金额"), QStringLiteral("PDD_ZB.ZJE"))};
    pdd.signatures = {QStringLiteral("盘点人："), QStringLiteral("复核人："),
                      f(QStringLiteral("制单人"), QStringLiteral("PDD_ZB.ZDR"))};
    list << pdd;

    DocumentSpec skd =
        withParties(QStringLiteral("skd"), QStringLiteral("收款单"), QStringLiteral("SKD"), false);
    skd.lineColumns = settlementLines(QStringLiteral("本次收款"));
    skd.amounts = {m(QStringLiteral("本次实收"), QStringLiteral("SKD_ZB.SS"))};
    // Index 1 is the 经办人 entry set by withParties; the slip shows a blank line for the person
    // receiving the money instead.
    skd.signatures[1] = QStringLiteral("收款人：");
    list << skd;

    DocumentSpec fkd =
        withParties(QStringLiteral("fkd"), QStringLiteral("付款单"), QStringLiteral("FKD"), true);
    fkd.lineColumns = settlementLines(QStringLiteral("本次付款"));
    fkd.amounts = {m(QStringLiteral("本次付款"), QStringLiteral("FKD_ZB.SS"))};
    // As on the receipt, the handler's entry gives way to a blank line, here for the person
    // paying.
    fkd.signatures[1] = QStringLiteral("付款人：");
    list << fkd;

    list << singleRecord(QStringLiteral("srd"), QStringLiteral("其它收入单"),
                         QStringLiteral("SRD_ZB"), QStringLiteral("收入项目"));
    list << singleRecord(QStringLiteral("zcd"), QStringLiteral("费用支出单"),
                         QStringLiteral("ZCD_ZB"), QStringLiteral("支出项目"));

    // Has no line dataset although its header name ends in _ZB, so it is laid out as a
    // single-record form. It is not made with singleRecord because it shows the customer and
    // several amounts; the customer's name is in KH here, not in KHMC.
    DocumentSpec czd;
    czd.code = QStringLiteral("czd");
    czd.title = QStringLiteral("会员充值单");
    czd.header = QStringLiteral("CZD_ZB");
    czd.paper = PaperSize::A5;
    czd.orientation = PageOrientation::Landscape;
    czd.headerCells = {f(QStringLiteral("单号"), QStringLiteral("CZD_ZB.ID")),
                       d(QStringLiteral("日期"), QStringLiteral("CZD_ZB.RQ")),
                       f(QStringLiteral("客户"), QStringLiteral("CZD_ZB.KH")),
                       f(QStringLiteral("客户编码"), QStringLiteral("CZD_ZB.KHBM"))};
    // Five cells, two to a row, with the remark included because the single-record layout adds
    // none by itself.
    czd.amounts = {m(QStringLiteral("充值金额"), QStringLiteral("CZD_ZB.JE")),
                   m(QStringLiteral("赠送金额"), QStringLiteral("CZD_ZB.ZS")),
                   m(QStringLiteral("总金额"), QStringLiteral("CZD_ZB.ZJE")),
                   q(QStringLiteral("赠送积分"), QStringLiteral("CZD_ZB.ZSJF")),
                   f(QStringLiteral("备注"), QStringLiteral("CZD_ZB.BZ"))};
    czd.signatures = {QStringLiteral("经手人："), QStringLiteral("客户签字：")};
    list << czd;

    // An exchange of points for goods: the lines carry points in place of prices, and the amounts
    // are counts, so q is used and not m. As on the recharge slip, the customer's name is in KH.
    DocumentSpec djf;
    djf.code = QStringLiteral("djf");
    djf.title = QStringLiteral("积分兑换单");
    djf.header = QStringLiteral("DJF_ZB");
    djf.lines = QStringLiteral("DJF_MX");
    djf.headerCells = {f(QStringLiteral("单号"), QStringLiteral("DJF_ZB.ID")),
                       d(QStringLiteral("日期"), QStringLiteral("DJF_ZB.RQ")),
                       f(QStringLiteral("客户"), QStringLiteral("DJF_ZB.KH")),
                       f(QStringLiteral("客户编码"), QStringLiteral("DJF_ZB.KHBM")),
                       f(QStringLiteral("经办人"), QStringLiteral("DJF_ZB.JBR"))};
    djf.lineColumns = {{QString(), QStringLiteral("序号"), Kind::Number},
                       {QStringLiteral("SPBM"), QStringLiteral("商品编码"), Kind::Code},
                       {QStringLiteral("SPMC"), QStringLiteral("商品名称"), Kind::Name},
                       {QStringLiteral("DW"), QStringLiteral("单位"), Kind::Method},
                       {QStringLiteral("SL"), QStringLiteral("数量"), Kind::Quantity, true},
                       {QStringLiteral("JF"), QStringLiteral("积分"), Kind::Points, true},
                       {QStringLiteral("BZ"), QStringLiteral("备注"), Kind::Remark}};
    djf.amounts = {q(QStringLiteral("总数量"), QStringLiteral("DJF_ZB.ZSL")),
                   q(QStringLiteral("兑现积分"), QStringLiteral("DJF_ZB.BCJF"))};
    djf.signatures = {f(QStringLiteral("经办人"), QStringLiteral("DJF_ZB.JBR")),
                      QStringLiteral("客户签字：")};
    list << djf;
    return list;
}

/// Product labels of the barcode print list, one under another.
ReportTemplate barcodeLabels()
{
    // Made directly, without DocumentSpec and build, because a label sheet has no title, header or
    // signatures, only one band that repeats for each BM_TXM row.
    ReportTemplate report;
    report.title = QStringLiteral("条形码打印");
    report.page.margins = QMarginsF(10, 10, 10, 10);
    // The band is 34 high and its frame covers 1 to 32, so the next label's frame starts at 35 and
    // a gap of 3 remains between labels.
    ReportBand label{BandType::MasterData, 34, QStringLiteral("BM_TXM"), {}};
    ReportItem frame;
    frame.kind = ItemKind::Rect;
    frame.rect = QRectF(0, 1, 70, 31);
    label.items.append(frame);
    label.items.append(text(QRectF(2, 2, 66, 6), QStringLiteral("[BM_TXM.SPMC] [BM_TXM.TXH]"),
                            font(QStringLiteral("黑体"), 10, true), HAlign::Center));
    ReportItem bars;
    bars.kind = ItemKind::Barcode;
    // The bars take 9 to 24, between the name at 2 to 8 and the prices at 25 to 31, so nothing
    // overlaps inside the frame.
    bars.rect = QRectF(5, 9, 60, 15);
    bars.text = QStringLiteral("[BM_TXM.TXM]");
    bars.font = Small;
    label.items.append(bars);
    label.items.append(text(QRectF(2, 25, 66, 6),
                            QStringLiteral("零售价：[BM_TXM.LSJ|0.00]　会员价：[BM_TXM.SJ1|0.00]"),
                            Small, HAlign::Center));
    report.bands.append(label);
    return report;
}

} // namespace

namespace defaulttemplates::detail {

// Compares the whole code without regard to case, so XSD finds xsd but not XSD_L. An unknown code
// gives nullopt, which the caller has to handle. Only the matching spec is turned into a template.
std::optional<ReportTemplate> documentTemplate(const QString& code)
{
    // The label sheet is not in documents(), so its code has to be checked separately.
    if (code.compare(QLatin1String("TXM"), Qt::CaseInsensitive) == 0)
        return barcodeLabels();
    for (const DocumentSpec& spec : documents())
        if (spec.code.compare(code, Qt::CaseInsensitive) == 0)
            return build(spec);
    return std::nullopt;
}

// Lists the codes that documentTemplate accepts, in the order of documents().
QStringList documentCodes()
{
    QStringList codes;
    for (const DocumentSpec& spec : documents())
        codes << spec.code;
    // Added by hand to match the separate check in documentTemplate; the two must be changed
    // together.
    codes << QStringLiteral("TXM");
    return codes;
}

} // namespace defaulttemplates::detail
