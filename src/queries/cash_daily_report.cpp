/*
 * Adds up money columns of document headers over a date range and derives a cash balance and a
 * total income from them. CashFigures::compute() makes one DocumentSums for the range, reads the
 * plain sums with one statement each and takes the photo-order payments from a list that object
 * reads once. CashDailyReport keeps the figures of the last run that succeeded. Its reportData()
 * and print() use those stored figures, so compute() has to run first; the dates passed to them
 * only fill the date variables.
 */
#include "queries/cash_daily_report.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "reports/print_templates.h"
#include "reports/template_printer.h"

namespace {

// Sums over NUMERIC(18,2) columns: SQLite adds them as doubles, so the
// noise below the cent goes before anything is added or shown.
Decimal cents(const QVariant& value)
{
    // A sum that comes back as 0.30000000000000004 becomes 0.30.
    return Decimal::fromVariant(value).roundedHalfAwayFromZero(2);
}

QString cash()
{
    return QStringLiteral("现金");
}

} // namespace

DocumentSums::DocumentSums(const Store& store, QDate from, QDate to, const QString& maker)
    : m_store(store), m_from(from), m_to(to), m_maker(maker)
{
}

// Builds one statement with a SUM per column, so result i belongs to columns[i]. Names go into the
// SQL text because placeholders can only stand for values; the dates and the maker are bound in
// the order of their question marks.
QList<Decimal> DocumentSums::sums(const QString& table, const QStringList& columns,
                                  bool approvedOnly) const
{
    QStringList terms;
    for (const QString& c : columns)
        terms << QStringLiteral("SUM(%1)").arg(c);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE RQ >= ? AND RQ <= ?")
                      .arg(terms.join(QStringLiteral(", ")), table);
    if (approvedOnly)
        sql += QStringLiteral(" AND SH = 'T'");
    QVariantList values{m_from, m_to};
    // An empty maker means no restriction, not documents without a maker.
    if (!m_maker.isEmpty()) {
        sql += QStringLiteral(" AND ZDR = ?");
        values << m_maker;
    }
    QSqlQuery q = m_store.exec(sql, values);
    QList<Decimal> result;
    // An aggregate without GROUP BY gives one row even when no document matches, with NULL sums.
    const bool found = q.next();
    for (int i = 0; i < columns.size(); ++i)
        result << (found ? cents(q.value(i)) : Decimal());
    return result;
}

Decimal DocumentSums::sum(const QString& table, const QString& column, bool approvedOnly) const
{
    // One column in gives one result out, so constFirst() has an element to return.
    return sums(table, {column}, approvedOnly).constFirst();
}

Decimal DocumentSums::photoOrderPayments(const QString& method) const
{
    // The first call reads all three stages grouped by method; later calls only search the list.
    // It is not read again, so payments stored later need a new DocumentSums.
    if (!m_paymentsRead) {
        // amount, its method, its date, the flag that makes it count
        static const char* const stages[][4] = {{"SS", "SS_FS", "SS_RQ", "SH"},
                                                {"YYSK", "YYSK_FS", "YYSK_RQ", "YYSH"},
                                                {"QXSK", "QXSK_FS", "QXSK_RQ", "QX"}};
        QList<QPair<QString, Decimal>> payments;
        // One value list serves all three statements, since each has its placeholders in the order
        // from, to, maker.
        QVariantList values{m_from, m_to};
        if (!m_maker.isEmpty())
            values << m_maker;
        const QString byMaker = m_maker.isEmpty() ? QString() : QStringLiteral(" AND ZDR = ?");
        for (const auto& s : stages) {
            // The first stage becomes "SELECT SS_FS, SUM(SS) FROM XSD_ZB WHERE SS_RQ >= ? AND
            // SS_RQ <= ? AND SH = 'T' GROUP BY SS_FS".
            QSqlQuery q = m_store.exec(
                QStringLiteral("SELECT %2, SUM(%1) FROM XSD_ZB WHERE %3 >= ? AND %3 <= ? AND "
                               "%4 = 'T'%5 GROUP BY %2")
                    .arg(QLatin1String(s[0]), QLatin1String(s[1]), QLatin1String(s[2]),
                         QLatin1String(s[3]), byMaker),
                values);
            while (q.next())
                if (!q.value(0).isNull())
                    payments.append({q.value(0).toString(), cents(q.value(1))});
        }
        // Stored only after all stages were read, so a StoreError halfway leaves no partial list
        // and the next call starts again.
        m_payments = payments;
        m_paymentsRead = true;
    }
    // The stores compare method texts without letter case.
    Decimal total;
    // A method can occur once per stage and per spelling, so all matches are added: 100.00 from SS
    // and 50.00 from QXSK give 150.00.
    for (const auto& [name, amount] : m_payments)
        if (name.compare(method, Qt::CaseInsensitive) == 0)
            total = total + amount;
    return total;
}

const QStringList& CashFigures::nonCashMethods()
{
    static const QStringList methods{QStringLiteral("刷卡"), QStringLiteral("微信支付"),
                                     QStringLiteral("支付宝支付"), QStringLiteral("转账")};
    return methods;
}

CashFigures CashFigures::compute(const Store& store, QDate from, QDate to, const QString& maker)
{
    const DocumentSums s(store, from, to, maker);
    CashFigures f;
    f.purchaseReceipts = s.sum(QStringLiteral("RKD_ZB"), QStringLiteral("SF"), true);
    f.purchaseReturns = s.sum(QStringLiteral("THD_ZB"), QStringLiteral("SS"), true);
    f.sales = s.photoOrderPayments(cash());
    f.topUps = s.sum(QStringLiteral("CZD_ZB"), QStringLiteral("JE"), true);
    f.salesReturns = s.sum(QStringLiteral("XTD_ZB"), QStringLiteral("SF"), true);
    f.receiptVouchers = s.sum(QStringLiteral("SKD_ZB"), QStringLiteral("SS"), true);
    f.paymentVouchers = s.sum(QStringLiteral("FKD_ZB"), QStringLiteral("SS"), true);
    // Other income and expenses are summed without the SH condition, so unapproved documents count
    // too.
    f.otherIncome = s.sum(QStringLiteral("SRD_ZB"), QStringLiteral("JE"), false);
    f.otherExpenses = s.sum(QStringLiteral("ZCD_ZB"), QStringLiteral("JE"), false);
    // Money taken in is added and money paid out subtracted. With sales 500, purchase receipts
    // 200, top-ups 100 and the rest 0, the balance is 400.
    f.cashIncome = f.purchaseReturns - f.purchaseReceipts + f.sales - f.salesReturns +
                   f.receiptVouchers - f.paymentVouchers + f.otherIncome - f.otherExpenses +
                   f.topUps;
    // Payments by other methods enter only the total: 300 by card on top of a cash balance of 400
    // gives 700.
    Decimal other;
    for (const QString& method : nonCashMethods())
        other = other + s.photoOrderPayments(method);
    f.totalIncome = other + f.cashIncome;
    return f;
}

CashDailyReport::CashDailyReport(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

bool CashDailyReport::compute(QDate from, QDate to)
{
    BusyCursor busy;
    try {
        // A StoreError here skips the assignments below, so the figures and both dates still
        // belong to the last good run.
        m_figures = CashFigures::compute(m_dm.store(), from, to);
        m_from = from;
        m_to = to;
        return true;
    } catch (const StoreError& e) {
        // The busy cursor ends before the dialog, which waits for the user.
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
}

QDate CashDailyReport::today() const
{
    return m_dm.context().clock.today();
}

QString CashDailyReport::text(const Decimal& value)
{
    return value.format(QStringLiteral("0.00"));
}

ReportData CashDailyReport::reportData(QDate from, QDate to) const
{
    ReportData data;
    const CashFigures& f = m_figures;
    const QList<QPair<const char*, Decimal>> figures{
        {"RKJE", f.purchaseReceipts},
        {"THJE", f.purchaseReturns},
        {"XSJE", f.sales},
        {"XTJE", f.salesReturns},
        {"FKJE", f.paymentVouchers},
        {"QTSJE", f.otherIncome},
        {"QTFJE", f.otherExpenses},
        {"TZJE", f.cashIncome},
        // SKJE carries the total income; the receipt vouchers and the
        // top-ups have no variable of their own.
        {"SKJE", f.totalIncome}};
    for (const auto& [name, value] : figures)
        data.setVariable(QString::fromLatin1(name), QVariant::fromValue(value));
    data.setVariable(QStringLiteral("kdrq1"), from);
    data.setVariable(QStringLiteral("kdrq2"), to);
    try {
        data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    } catch (const StoreError&) {
        // The studio's name is a heading only; the figures print without it.
    }
    return data;
}

QString CashDailyReport::templatePath() const
{
    return PrintTemplates(m_dm.store(), m_dm.context().folder)
        .filePath(PrintTemplates::cashReportFile());
}

bool CashDailyReport::print(QDate from, QDate to)
{
    TemplatePrinter printer(m_dm, m_dialogs);
    const auto outcome = printer.printFile(PrintTemplates::cashReportFile(), reportData(from, to),
                                           TemplatePrinter::Mode::Preview);
    if (!TemplatePrinter::used(outcome))
        return false;
    if (outcome == TemplatePrinter::Outcome::Printed)
        TemplatePrinter::confirmPrinted(m_dialogs);
    return true;
}
