/*
 * Runs the query a QueryMember describes and holds its rows, filter and footer for a window.
 * Dates, basis and box choices are only stored when set; statement() turns them into SQL when
 * run() is called. There are two lists: runStatement() loads the spare one and swaps it with the
 * current one on success. A reference taken earlier from rows(), shown() or footer() then points
 * to the emptied list, so views have to be set again on rowsReplaced(). Rights and filter settings
 * belong to the query and are applied to each list separately.
 */
#include "queries/document_query.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "reports/rows_dataset.h"
#include "reports/template_printer.h"

namespace {

/// The rows shown as the plain table prints them: flags as the grid's words.
ReportDataset tableRows(const QString& name, RowFilterModel& shown)
{
    const ReportDataset rows = datasetFromRows(name, shown);
    const RowTableModel& model = *shown.rows();
    QHash<int, const GridColumn*> flags; // dataset column → its grid column
    for (int column = 0; column < model.columnCount(); ++column) {
        const GridColumn& c = model.column(column);
        const int at = rows.columnIndex(c.field);
        // Dataset columns are matched by field name, not by position. Withheld columns and those
        // the dataset lacks get no entry here, so no cell of theirs is turned into words.
        if (c.displayText && !c.withheld && at >= 0)
            flags.insert(at, &c);
    }
    if (flags.isEmpty())
        return rows;
    ReportDataset words(rows.name(), rows.columns());
    for (int row = 0; row < rows.rowCount(); ++row) {
        QVariantList values;
        for (int i = 0; i < rows.columns().size(); ++i) {
            const GridColumn* flag = flags.value(i);
            values << (flag ? QVariant(flag->displayText(rows.value(row, i))) : rows.value(row, i));
        }
        words.addRow(values);
    }
    return words;
}

} // namespace

DocumentQuery::DocumentQuery(TDM_CS& dataModule, UserDialogs& dialogs, QueryMember member,
                             QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_member(std::move(member))
{
    // One entry per box, and the length never changes afterwards, so m_choices and m_member.boxes
    // can share an index.
    for (const QueryBox& box : m_member.boxes)
        m_choices << box.initial;
    m_current = makeList();
    setDatesToToday();
}

DocumentQuery::~DocumentQuery() = default;

std::unique_ptr<DocumentQuery::List> DocumentQuery::makeList()
{
    // Each part is built on a pointer to the one before. List declares them in the same order, so
    // the footer is destroyed first and the rows last.
    auto list = std::make_unique<List>();
    list->rows = std::make_unique<RowTableModel>(m_dm.store(), m_member.columns);
    list->shown = std::make_unique<RowFilterModel>(list->rows.get());
    list->footer = std::make_unique<RowFooter>(list->shown.get());
    // The spare list is made at the first query, which may come after applyRights(); without this
    // it would show the withheld columns.
    if (m_rightsApplied) {
        const bool cost = m_costRight;
        list->rows->applyRights([cost](const QString&) { return cost; });
    }
    // The rest of a long list is read from the event loop; a failure there
    // still reaches the user.
    connect(list->rows.get(), &RowTableModel::loadFailed, this,
            [this](const QString& message) { m_dialogs.error(message); });
    applyFilter(*list);
    return list;
}

void DocumentQuery::applyRights()
{
    // The only right the query windows know is "10", read as the window opens.
    m_rightsApplied = true;
    // The answer is kept for lists made later. The callback ignores the right it is asked about,
    // so this one answer holds for whatever a column names.
    m_costRight = m_dm.HasPermission(QStringLiteral("10"));
    const bool cost = m_costRight;
    rows().applyRights([cost](const QString&) { return cost; });
    // The two lists change places with each query, so both need the rights.
    if (m_spare)
        m_spare->rows->applyRights([cost](const QString&) { return cost; });
}

void DocumentQuery::setDates(const QDate& from, const QDate& to)
{
    m_from = from;
    m_to = to;
}

void DocumentQuery::setDatesToToday()
{
    const QDate today = m_dm.context().clock.today();
    setDates(today, today);
}

void DocumentQuery::setDateBasis(int index)
{
    // An index out of range is ignored and the old basis stays.
    if (index >= 0 && index < m_member.dateBases.size())
        m_basis = index;
}

void DocumentQuery::setChoice(int box, int index)
{
    if (box >= 0 && box < m_choices.size() && index >= 0 &&
        index < m_member.boxes[box].choices.size())
        m_choices[box] = index;
}

int DocumentQuery::boxIndex(const QString& name) const
{
    for (int i = 0; i < m_member.boxes.size(); ++i)
        if (m_member.boxes[i].name == name)
            return i;
    return -1;
}

bool DocumentQuery::setChoice(const QString& boxName, const QString& text)
{
    const int box = boxIndex(boxName);
    if (box < 0)
        return false;
    const QList<QueryChoice>& choices = m_member.boxes[box].choices;
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].text == text) {
            m_choices[box] = i;
            return true;
        }
    return false;
}

bool DocumentQuery::boxCounts(int box) const
{
    // A negative onlyWithBasis lets the box count under any date basis; with 1 it counts only
    // while m_basis is 1.
    const int only = m_member.boxes[box].onlyWithBasis;
    return only < 0 || only == m_basis;
}

QString DocumentQuery::statement(QVariantList* values) const
{
    // Placeholders are filled by position, so each condition must add its text and its values at
    // the same step: fixed condition, dates, then boxes. A basis on Z.RQ and one box with
    // condition X give "WHERE Z.RQ >= ? AND Z.RQ <= ? AND (X)".
    QStringList select;
    // The alias gives each result column its grid field name, whatever expression it comes from.
    for (const GridColumn& c : m_member.columns)
        select << m_member.expression(c.field) + QStringLiteral(" AS ") + c.field;
    QStringList where;
    if (!m_member.fixedCondition.isEmpty()) {
        where << m_member.fixedCondition;
        *values << m_member.fixedValues;
    }
    if (!m_member.dateBases.isEmpty()) {
        const QString column = m_member.dateBases.value(m_basis).column;
        where << column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?");
        *values << m_from << m_to;
    }
    for (int box = 0; box < m_member.boxes.size(); ++box) {
        if (!boxCounts(box))
            continue;
        const QueryChoice& c = m_member.boxes[box].choices.value(m_choices[box]);
        // An item without a condition restricts nothing. The others are put in brackets, so that
        // an OR inside one cannot break up the ANDs around it.
        if (c.condition.isEmpty())
            continue;
        where << QStringLiteral("(") + c.condition + QStringLiteral(")");
        *values << c.values;
    }
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM ") + m_member.from;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!m_member.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_member.orderBy;
    return sql;
}

bool DocumentQuery::run()
{
    QVariantList values;
    const QString sql = statement(&values);
    return runStatement(sql, values);
}

bool DocumentQuery::runStatement(const QString& sql, const QVariantList& values)
{
    BusyCursor busy;
    if (!m_spare)
        m_spare = makeList();
    try {
        // Loading into the spare list leaves the current one untouched until the statement has
        // run.
        m_spare->rows->load(sql, values);
    } catch (const StoreError& e) {
        // The last query's rows stay; the user is told why this one did not run.
        m_spare->rows->clear();
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    m_spare->rows->setFooter(
        0, GridFooter::count(QStringLiteral("合计:("), QStringLiteral("条)"), true));
    // setFilterText() and setFilterChoice() change only the current list, so the spare has to
    // catch up before it is shown.
    applyFilter(*m_spare);
    // The swap comes before the signal, so slots that call rows(), shown() or footer() get the new
    // list.
    std::swap(m_current, m_spare);
    m_hasRun = true;
    emit rowsReplaced();
    // The previous list goes once the views have let go of it.
    m_spare->rows->clear();
    return true;
}

void DocumentQuery::setFilterChoice(int index)
{
    if (index < 0 || index >= m_member.filters.size())
        return;
    m_filterChoice = index;
    applyFilter(*m_current);
}

void DocumentQuery::setFilterText(const QString& text)
{
    m_filterText = text;
    applyFilter(*m_current);
}

void DocumentQuery::applyFilter(List& list) const
{
    if (m_member.filters.isEmpty())
        return;
    // The filter's keys are made for its columns only once something is
    // typed: a query read with an empty filter pays nothing for them, and a
    // keystroke does not make them again.
    if (m_filterText.isEmpty()) {
        list.shown->setFilterText(m_filterText);
        // -1 records that no filter columns are set, so the next text typed sets them again.
        if (list.filterChoice != -1) {
            list.shown->setFilterFields({});
            list.filterChoice = -1;
        }
        return;
    }
    // The choice is compared per list, because one list may still carry the columns of an earlier
    // choice.
    if (list.filterChoice != m_filterChoice) {
        const FilterChoice& choice = m_member.filters.value(m_filterChoice);
        list.shown->setFilterFields(choice.fields, choice.match);
        list.filterChoice = m_filterChoice;
    }
    list.shown->setFilterText(m_filterText);
}

QString DocumentQuery::numberAt(int row) const
{
    // The row counts in rows(), not in the filtered model; a row taken from shown() has to be
    // mapped first.
    if (row < 0 || row >= m_current->rows->rowCount())
        return {};
    return m_current->rows->value(row, QStringLiteral("ID")).toString();
}

void DocumentQuery::openRow(int row)
{
    const QString number = numberAt(row);
    // Calling an empty std::function would throw, so without an opener nothing happens.
    if (number.isEmpty() || !m_opener)
        return;
    m_opener(m_member.documentCommand, number);
}

bool DocumentQuery::exportRows()
{
    // A long list may still be loading; the rest is fetched first, or the export would lack it.
    rows().fetchAll();
    return m_dm.ExportToSpreadsheet(shown(), m_member.title, QStringLiteral("黑体"), 18, m_dialogs);
}

ReportData DocumentQuery::reportData()
{
    // All rows are needed before the dataset is copied. A StoreError from the company's row is not
    // caught here, so callers must handle it as print() does.
    rows().fetchAll();
    ReportData data;
    data.addDataset(datasetFromRows(m_member.dataset, shown()));
    data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    if (m_member.datesAsVariables) {
        data.setVariable(QStringLiteral("kdrq1"), m_from);
        data.setVariable(QStringLiteral("kdrq2"), m_to);
    }
    for (int box = 0; box < m_member.boxes.size(); ++box) {
        const QueryBox& b = m_member.boxes[box];
        // The variable carries the text of the chosen item, not its condition.
        if (!b.variable.isEmpty())
            data.setVariable(b.variable, b.choices.value(m_choices[box]).text);
    }
    return data;
}

void DocumentQuery::print()
{
    BusyCursor busy;
    ReportData data;
    try {
        data = reportData();
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return;
    }
    TemplatePrinter printer(m_dm, m_dialogs);
    busy.release();
    switch (printer.printByCode(m_member.templateCode, data, TemplatePrinter::Mode::Preview)) {
    case TemplatePrinter::Outcome::Printed:
        TemplatePrinter::confirmPrinted(m_dialogs);
        return;
    case TemplatePrinter::Outcome::Previewed:
        return;
    // Both cases fall back to the plain table, so there is still something to print. reportData()
    // has already fetched all rows for it.
    case TemplatePrinter::Outcome::NoTemplate:
    case TemplatePrinter::Outcome::Failed:
        m_dm.PrintTable(m_member.title, QString(), QString(), 0, 1, true, 9,
                        tableRows(m_member.dataset, shown()));
        return;
    }
}
