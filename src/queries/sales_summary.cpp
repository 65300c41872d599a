/*
 * Totals the rows of XSD_ZB per value of one chosen column and keeps the result in m_rows. The
 * chart, the export and both ways of printing read m_shown, the filter over m_rows, so they follow
 * what the filter lets through. The grouping and document choices are only stored when set;
 * query() turns them into SQL. The dates kept with the rows are those of the last query that
 * succeeded.
 */
#include "queries/sales_summary.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "reports/rows_dataset.h"
#include "reports/template_printer.h"

namespace {

const QString Dataset = QStringLiteral("XSD_HZ");

// The order counts: setGrouping() retitles column 0 and bars() reads columns 0 and 2 by number.
// The field names are the keys of the maps that query() appends.
QList<GridColumn> summaryColumns()
{
    const QString money = QStringLiteral("0.00");
    return {
        GridColumn::computed(QStringLiteral("MC"), QStringLiteral("客户"), CellType::Text)
            .withWidth(125),
        GridColumn::computed(QStringLiteral("ZSL"), QStringLiteral("总数量"), CellType::Decimal)
            .withWidth(125),
        GridColumn::computed(QStringLiteral("ZJE"), QStringLiteral("总金额"), CellType::Decimal)
            .withFormat(money)
            .withWidth(125),
        GridColumn::computed(QStringLiteral("QK"), QStringLiteral("总欠款"), CellType::Decimal)
            .withFormat(money)
            .withWidth(125),
    };
}

} // namespace

// Matched by position with the columns in groupingColumn(), so both lists must change together.
// The first entry is the initial grouping.
const QStringList& SalesSummary::groupings()
{
    static const QStringList list{QStringLiteral("客户"),     QStringLiteral("接单人"),
                                  QStringLiteral("制单人"),   QStringLiteral("摄影师"),
                                  QStringLiteral("摄影助理"), QStringLiteral("设计师"),
                                  QStringLiteral("化妆师")};
    return list;
}

QString SalesSummary::groupingColumn(const QString& grouping)
{
    static const char* const columns[] = {"KHMC", "JBR", "ZDR", "SYR", "SYZL", "HQR", "HZR"};
    const qsizetype at = groupings().indexOf(grouping);
    // An unknown text has index -1 and falls back to KHMC, so the SQL gets a name from this table
    // and not the caller's text. "接单人" has index 1 and gives JBR.
    return QString::fromLatin1(columns[at < 0 ? 0 : at]);
}

// query() picks its condition by position in this list, so reordering it changes which documents
// are counted.
const QStringList& SalesSummary::documentChoices()
{
    static const QStringList list{QStringLiteral("全部"), QStringLiteral("预约审核的单据"),
                                  QStringLiteral("照相审核的单据")};
    return list;
}

// m_shown is built on m_rows, so m_rows must stay declared before it in the class.
SalesSummary::SalesSummary(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_rows(dataModule.store(), summaryColumns()), m_shown(&m_rows),
      m_grouping(groupings().constFirst()), m_documents(documentChoices().constFirst())
{
}

void SalesSummary::setGrouping(const QString& grouping)
{
    // An unknown or unchanged grouping leaves the title alone and emits nothing.
    if (!groupings().contains(grouping) || grouping == m_grouping)
        return;
    m_grouping = grouping;
    // Only the title changes here; the rows are grouped anew by the next query().
    m_rows.setColumnTitle(0, grouping);
    emit groupingChanged();
}

bool SalesSummary::query(QDate from, QDate to)
{
    QString which;
    // setDocuments() takes any text; one that is not in the list has index -1 and counts as "全部".
    switch (documentChoices().indexOf(m_documents)) {
    case 1:
        which = QStringLiteral("YYSH = 'T'");
        break;
    case 2:
        which = QStringLiteral("SH = 'T'");
        break;
    default:
        // The brackets are needed: AND binds tighter than OR, so without them the date range would
        // limit only the YYSH half.
        which = QStringLiteral("(SH = 'T' OR YYSH = 'T')");
        break;
    }
    // No value and empty text are the same "no one": one group. The groups
    // come in the order of their values, the same on both engines.
    const QString group = QStringLiteral("COALESCE(%1, '')").arg(groupingColumn(m_grouping));
    // The same expression selects, groups and orders; for "接单人" it is COALESCE(JBR, ''). Both end
    // dates are included.
    const QString sql =
        QStringLiteral("SELECT %1 AS MC, SUM(ZSL) AS ZSL, SUM(ZJE) AS ZJE, SUM(QK) AS QK "
                       "FROM XSD_ZB WHERE %2 AND RQ >= ? AND RQ <= ? GROUP BY %1 ORDER BY %1")
            .arg(group, which);
    BusyCursor busy;
    // Read in full before the list changes, so that a failure keeps the rows.
    QList<QVariantMap> groups;
    try {
        QSqlQuery q = m_dm.store().exec(sql, {from, to});
        while (q.next())
            groups.append({{QStringLiteral("MC"), q.value(0)},
                           {QStringLiteral("ZSL"), q.value(1)},
                           {QStringLiteral("ZJE"), q.value(2)},
                           {QStringLiteral("QK"), q.value(3)}});
    } catch (const StoreError& e) {
        // Released first so that the error box does not open under the busy cursor.
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    m_rows.clear();
    {
        // The inner block ends the bulk edit before the current row is set.
        RowTableModel::BulkEdit bulk(m_rows);
        for (const QVariantMap& g : std::as_const(groups))
            m_rows.appendRow(g);
    }
    m_rows.setCurrentRow(m_rows.rowCount() > 0 ? 0 : -1);
    // Stored only after success, so the printed dates belong to the rows shown.
    m_from = from;
    m_to = to;
    return true;
}

QList<QPair<QString, Decimal>> SalesSummary::bars() const
{
    QList<QPair<QString, Decimal>> list;
    for (int row = 0; row < m_shown.rowCount(); ++row) {
        // Row numbers differ once the filter hides something: with the first source row hidden,
        // shown row 0 is source row 1.
        const int source = m_shown.mapToSource(m_shown.index(row, 0)).row();
        list.append({m_rows.value(source, 0).toString(), m_rows.value(source, 2).value<Decimal>()});
    }
    return list;
}

QString SalesSummary::chartTitle() const
{
    return QStringLiteral("按") + m_grouping + QStringLiteral("统计");
}

QDate SalesSummary::today() const
{
    return m_dm.context().clock.today();
}

bool SalesSummary::exportRows()
{
    return m_dm.ExportToSpreadsheet(m_shown, Title, QStringLiteral("黑体"), 18, m_dialogs);
}

ReportData SalesSummary::reportData() const
{
    ReportData data;
    data.addDataset(datasetFromRows(Dataset, m_shown));
    try {
        data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    } catch (const StoreError&) {
        // A heading only; the rows print without it.
    }
    data.setVariable(QStringLiteral("kdHZ"), m_grouping);
    // Until a query has succeeded the dates are invalid and the template gets neither variable.
    if (m_from.isValid()) {
        data.setVariable(QStringLiteral("kdrq1"), m_from);
        data.setVariable(QStringLiteral("kdrq2"), m_to);
    }
    return data;
}

void SalesSummary::print()
{
    TemplatePrinter printer(m_dm, m_dialogs);
    switch (printer.printByCode(TemplateCode, reportData(), TemplatePrinter::Mode::Preview)) {
    case TemplatePrinter::Outcome::Printed:
        TemplatePrinter::confirmPrinted(m_dialogs);
        return;
    case TemplatePrinter::Outcome::Previewed:
        return;
    // Without a usable template the same shown rows are printed as a plain table.
    case TemplatePrinter::Outcome::NoTemplate:
    case TemplatePrinter::Outcome::Failed:
        m_dm.PrintTable(Title, QString(), QString(), 1, 1, true, 9,
                        datasetFromRows(Dataset, m_shown));
        return;
    }
}
