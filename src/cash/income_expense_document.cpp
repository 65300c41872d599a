/*
 * Holds one income or expense document in memory and moves it to and from its single table row.
 * The kind picks the table, the numbering code and the print template, and the rest of the code is
 * the same for both. Setting a number loads its row or starts a new document under it; the setters
 * then change the fields, and save() writes them back in one transaction. Printing goes through
 * save() first. Two flags steer this: one for a number not yet recorded, one for edits that the
 * close question asks about.
 */
#include "cash/income_expense_document.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/schema.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "reports/engine/report_data.h"
#include "reports/template_printer.h"

namespace {

const QString kTitle = QStringLiteral("提示");

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The values are matched to the struct by position: window class, caption, type code, template
// code, table. All five are strings, so a swapped pair compiles and shows up only as a wrong table
// or template.
IncomeExpenseDocument::Parameters IncomeExpenseDocument::parameters(Kind kind)
{
    if (kind == Kind::Income)
        return {QStringLiteral("TSRD"), u("其它收入单"), QStringLiteral("SRD"),
                QStringLiteral("srd"), QStringLiteral("SRD_ZB")};
    return {QStringLiteral("TZCD"), u("费用支出单"), QStringLiteral("ZCD"), QStringLiteral("zcd"),
            QStringLiteral("ZCD_ZB")};
}

IncomeExpenseDocument::IncomeExpenseDocument(TDM_CS& dataModule, UserDialogs& dialogs, Kind kind,
                                             QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_kind(kind),
      m_parameters(parameters(kind))
{
}

// The number is left alone on purpose: load() clears the fields and then queries by that number.
// deleteDocument() has to empty it separately.
void IncomeExpenseDocument::clear()
{
    m_date = QDate();
    m_item.clear();
    m_amount.reset();
    m_remark.clear();
    m_newDocument = false;
    m_unsaved = false;
}

void IncomeExpenseDocument::setNumber(const QString& number)
{
    // Surrounding blanks don't count. With an empty text the fields keep their values and no
    // signal goes out, but save() then has no number to write under.
    m_number = number.trimmed();
    if (m_number.isEmpty())
        return;
    load();
}

void IncomeExpenseDocument::load()
{
    // Edits to the document shown before are dropped here without a question; canClose() guards
    // closing the window, not changing the number.
    clear();
    try {
        if (const auto row =
                m_dm.store().firstRow(QStringLiteral("SELECT XM, RQ, JE, BZ FROM %1 WHERE ID = ?")
                                          .arg(m_parameters.table),
                                      {m_number})) {
            m_item = row->value(0).toString();
            QVariant day = row->value(1);
            // The date may arrive as text. Its first ten characters are then read as an ISO date,
            // so "2024-03-05 00:00:00" gives 5 March 2024.
            m_date = day.metaType().id() == QMetaType::QString
                         ? QDate::fromString(day.toString().left(10), Qt::ISODate)
                         : day.toDate();
            // A null amount stays empty and is not turned into zero, so that saving the document
            // again writes null back.
            if (!row->value(2).isNull())
                m_amount = Decimal::fromVariant(row->value(2));
            m_remark = row->value(3).toString();
        }
    } catch (const StoreError&) {
        // A number that cannot be read shows what could be read.
    }
    // An empty item serves as the sign of a missing row. This relies on save(), which refuses to
    // store a document without an item.
    if (m_item.isEmpty()) {
        // No stored row: a new document under this number.
        m_date = m_dm.context().clock.today();
        m_newDocument = true;
    }
    Q_EMIT documentChanged();
}

void IncomeExpenseDocument::newDocument()
{
    QString number;
    try {
        // The number is only fetched here and gets recorded in save(). If fetching fails, the
        // document on screen stays as it is.
        number = m_dm.NextDocumentNumber(m_parameters.typeCode);
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return;
    }
    setNumber(number);
}

void IncomeExpenseDocument::setDate(const QDate& day)
{
    m_date = day;
}

void IncomeExpenseDocument::setItem(const QString& item)
{
    // Cut to 50 characters after trimming. The signal lets the window show the text as it was
    // kept, not as it was typed.
    m_item = item.trimmed().left(50);
    if (!m_number.isEmpty())
        m_unsaved = true;
    Q_EMIT documentChanged();
}

bool IncomeExpenseDocument::setAmount(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        // An empty text is valid and means "no amount", which save() stores as null.
        m_amount.reset();
        Q_EMIT documentChanged();
        return true;
    }
    bool outOfRange = false;
    const std::optional<Decimal> amount = Decimal::parse(typed, &outOfRange);
    if (!amount || !amount->fitsWholeDigits(schema::wholeDigits(ColumnType::Decimal))) {
        // Two reasons share this branch. A number that is too large, found by the parser or by the
        // digit check, gets the range message; a text that is no number gets the other one.
        m_dialogs.message(outOfRange || amount ? u("数值超出范围！") : u("“金额”只能输入数字！"),
                          kTitle, UserDialogs::Icon::Warning);
        // Sent on refusal as well, so that the window can put the unchanged amount back in place
        // of the rejected text.
        Q_EMIT documentChanged();
        return false;
    }
    // Halves go away from zero: 12.345 becomes 12.35 and -12.345 becomes -12.35.
    m_amount = amount->roundedHalfAwayFromZero(2);
    if (!m_number.isEmpty())
        m_unsaved = true;
    Q_EMIT documentChanged();
    return true;
}

void IncomeExpenseDocument::setRemark(const QString& remark)
{
    m_remark = remark.left(200);
    if (!m_number.isEmpty())
        m_unsaved = true;
}

bool IncomeExpenseDocument::save()
{
    if (m_item.trimmed().isEmpty()) {
        m_dialogs.message(u("请输入项目名称!"), kTitle, UserDialogs::Icon::Information);
        return false;
    }
    if (m_number.isEmpty())
        return false;
    Store& store = m_dm.store();
    // Missing values are bound as nulls that still carry their type, double or date.
    const QVariant amount = m_amount ? dbValue(*m_amount) : QVariant(QMetaType::fromType<double>());
    const QVariant day =
        m_date.isValid() ? QVariant(m_date) : QVariant(QMetaType::fromType<QDate>());
    BusyCursor busy;
    try {
        Transaction tx(store);
        // Decided on the stored row: another workstation may have stored
        // this number meanwhile, or deleted it.
        const int updated = store.execute(
            QStringLiteral("UPDATE %1 SET XM = ?, RQ = ?, JE = ?, BZ = ? WHERE ID = ?")
                .arg(m_parameters.table),
            {m_item, day, amount, m_remark, m_number});
        if (updated == 0)
            // The maker is whoever stored it first; the cash-up counts it to them.
            store.execute(
                QStringLiteral("INSERT INTO %1 (ID, XM, RQ, JE, BZ, ZDR) VALUES (?, ?, ?, ?, ?, ?)")
                    .arg(m_parameters.table),
                {m_number, m_item, day, amount, m_remark, m_dm.login().employeeName});
        // The flag is cleared only after a successful commit, so a retry after a failed save still
        // records the number. Being inside the transaction, the record and the row are stored
        // together.
        if (m_newDocument)
            m_dm.CommitDocumentNumber(m_parameters.typeCode, m_number);
        tx.commit();
    } catch (const StoreError&) {
        // The busy cursor ends before the message box opens; otherwise it would stay on while the
        // user has to answer.
        busy.release();
        m_dialogs.message(u("保存失败！"), kTitle, UserDialogs::Icon::Information);
        return false;
    }
    busy.release();
    m_unsaved = false;
    m_newDocument = false;
    m_dialogs.message(u("保存成功！"), kTitle, UserDialogs::Icon::None);
    return true;
}

bool IncomeExpenseDocument::deleteDocument()
{
    if (!m_number.isEmpty()) {
        try {
            m_dm.store().execute(
                QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(m_parameters.table), {m_number});
        } catch (const StoreError& e) {
            m_dialogs.error(e.message());
            return false;
        }
    }
    m_dialogs.message(u("删除成功!"), kTitle, UserDialogs::Icon::None);
    m_number.clear();
    clear();
    Q_EMIT documentChanged();
    return true;
}

ReportData IncomeExpenseDocument::reportData() const
{
    ReportData data;
    // The result is used without a null test, so both document tables have to be defined in the
    // schema.
    const TableDef* table = schema::table(m_parameters.table);
    QList<ReportDataset::Column> columns;
    for (const ColumnDef& c : table->columns)
        columns.append({c.name, c.label, {}, true});
    ReportDataset row(table->name, columns);
    // Values are placed by position while the column names come from the schema. The table
    // definition must therefore begin with ID, XM, RQ, JE, BZ in this order.
    row.addRow({m_number, m_item, m_date, m_amount ? QVariant::fromValue(*m_amount) : QVariant(),
                m_remark});
    data.addDataset(row);
    data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    return data;
}

bool IncomeExpenseDocument::print()
{
    // Saves even when nothing was edited, so the print matches the stored row. A refused or failed
    // save ends the printing.
    if (!save())
        return false;
    TemplatePrinter printer(m_dm, m_dialogs);
    const auto outcome = printer.printByCode(m_parameters.templateCode, reportData(),
                                             TemplatePrinter::Mode::Preview);
    if (!TemplatePrinter::used(outcome))
        return false;
    if (outcome == TemplatePrinter::Outcome::Printed)
        TemplatePrinter::confirmPrinted(m_dialogs);
    return true;
}

bool IncomeExpenseDocument::canClose()
{
    if (m_number.isEmpty() || !m_unsaved)
        return true;
    return m_dialogs.ask(u("当前还没有保存，是否关闭当前窗口？"), kTitle,
                         UserDialogs::Buttons::YesNo,
                         UserDialogs::Icon::Question) == UserDialogs::Answer::Yes;
}
