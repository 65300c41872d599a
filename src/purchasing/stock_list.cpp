/*
 * Reads products from BM_SP into a table model and lets a filter model narrow what is shown,
 * exported and printed. The constructor builds the filter on top of the rows, and list() then
 * loads them for one category prefix, keeping the last request for the getters. Export and print
 * first fetch the remaining rows, then read through the filter, so they carry what the filter lets
 * through, not the whole load. Store errors end here, as a message or as a shorter category list.
 */
#include "purchasing/stock_list.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/save_failure.h"
#include "foundation/user_dialogs.h"
#include "reports/rows_dataset.h"
#include "reports/template_printer.h"

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The order matters twice: it is the grid's column order and, through list(), the field order of
// the SELECT. Hidden columns are therefore still read from the table.
QList<GridColumn> stockColumns()
{
    auto c = [](const char* field) {
        return GridColumn::of(QStringLiteral("BM_SP"), QString::fromLatin1(field));
    };
    QList<GridColumn> columns{
        c("BM").withFooter(GridFooter::count(u("合计:("), u("条)"), true)).withWidth(120),
        c("MC").withWidth(180),
        c("TXM").asHidden(),
        c("XH"),
        c("DW").asHidden(),
        c("SCCJ"),
        c("BZ"),
        c("KCSL").withFooter(GridFooter::sum(true)),
        c("CBJJ").withFormat(QStringLiteral("#0.00")).withRight(QStringLiteral("10")),
        c("KCJE")
            .withFormat(QStringLiteral("#0.00"))
            .withFooter(GridFooter::sum(true))
            .withRight(QStringLiteral("11")),
        c("JJ").asHidden(),
        c("LSJ"),
        c("SJ1"),
        c("SJ2"),
        c("SJ3"),
        c("SJ4"),
        c("SJ5"),
        c("JP"),
        c("LB"),
    };
    for (GridColumn& column : columns)
        column.asReadOnly(); // stock moves only through documents
    return columns;
}

// Turns a category code into a LIKE pattern for "starts with". The root's "%" passes through
// unescaped and so matches every code; in other codes the wildcards and the escape character
// itself are escaped, so "A_1" becomes "A\_1%" and does not match "AB1". An empty code yields "%"
// as well.
QString prefixPattern(const QString& code)
{
    if (code == StockList::allCategories())
        return code;
    QString escaped;
    for (const QChar c : code) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

} // namespace

StockList::StockList(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
    m_rows = std::make_unique<RowTableModel>(m_dm.store(), stockColumns());
    m_rows->setTable(QStringLiteral("BM_SP"), QStringLiteral("BM"),
                     RowTableModel::EditMode::Cached);
    // The filter model points at the rows; declared after them in the class, it is destroyed
    // before them.
    m_shown = std::make_unique<RowFilterModel>(m_rows.get());
    m_shown->setFilterFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP")});
}

// On a store error the caller gets the categories read so far, perhaps none, and no message.
QList<QPair<QString, QString>> StockList::categories()
{
    QList<QPair<QString, QString>> list;
    try {
        QSqlQuery q = m_dm.store().exec(QStringLiteral("SELECT BM, MC FROM BM_SPLB ORDER BY BM"));
        while (q.next())
            list << qMakePair(q.value(0).toString(), q.value(1).toString());
    } catch (const StoreError&) {
    }
    return list;
}

void StockList::applyRights()
{
    m_rows->applyRights([this](const QString& right) { return m_dm.HasPermission(right); });
}

void StockList::list(const QString& categoryCode, bool includeZeroStock)
{
    // Kept before the load, so category() and includesZeroStock() tell what was asked for even
    // when the load fails.
    m_category = categoryCode;
    m_includeZero = includeZeroStock;
    QStringList fields;
    for (const GridColumn& c : m_rows->columns())
        fields << c.field;
    QString sql = QStringLiteral("SELECT %1 FROM BM_SP WHERE LB LIKE ? ESCAPE '\\'")
                      .arg(fields.join(QStringLiteral(", ")));
    // A null quantity counts as zero stock; a negative one is not zero and stays listed.
    if (!includeZeroStock)
        sql += QStringLiteral(" AND COALESCE(KCSL, 0) <> 0");
    sql += QStringLiteral(" ORDER BY BM");
    try {
        m_rows->load(sql, {prefixPattern(categoryCode)});
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
}

bool StockList::exportRows()
{
    m_rows->fetchAll();
    return m_dm.ExportToSpreadsheet(*m_shown, caption(), QStringLiteral("黑体"), 18, m_dialogs);
}

ReportData StockList::reportData() const
{
    // The model is changed here although the method is const, as the pointer's constness does not
    // extend to the model.
    m_rows->fetchAll();
    ReportData data;
    data.addDataset(datasetFromRows(QStringLiteral("BM_SP"), *m_shown));
    data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    return data;
}

void StockList::print()
{
    BusyCursor busy;
    const ReportData data = reportData();
    TemplatePrinter printer(m_dm, m_dialogs);
    // The data is gathered by now, so the busy cursor ends before the preview opens.
    busy.release();
    switch (printer.printByCode(QStringLiteral("kc_kcdtb"), data, TemplatePrinter::Mode::Preview)) {
    case TemplatePrinter::Outcome::Printed:
        TemplatePrinter::confirmPrinted(m_dialogs);
        return;
    case TemplatePrinter::Outcome::Previewed:
        return;
    case TemplatePrinter::Outcome::NoTemplate:
    case TemplatePrinter::Outcome::Failed:
        // Falls back to a plain table. reportData() has already fetched all rows, so the filter
        // model is complete here.
        m_dm.PrintTable(caption(), QString(), QString(), 1, 1, true, 9,
                        datasetFromRows(QStringLiteral("BM_SP"), *m_shown));
        return;
    }
}

bool StockList::save()
{
    if (m_rows->save()) {
        m_dialogs.message(u("保存成功！"), u("提示"), UserDialogs::Icon::None);
        return true;
    }
    reportSaveFailure(*m_rows, m_dialogs);
    return false;
}
