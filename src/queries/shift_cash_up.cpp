/*
 * Works out what one employee took over a range of days, compares the cash with the amount counted
 * and stores the result as a GG_JB row. compute() comes first and fills the figures, the employee
 * and the dates that saving and printing read. setCounted() supplies the count, which save()
 * requires and print() does not. After a save, m_saved blocks another one until compute() runs
 * again.
 */
#include "queries/shift_cash_up.h"

#include "foundation/audit_trail.h"
#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/program_title.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "reports/template_printer.h"

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The day may arrive as text or as a date value. Of text only the first ten characters are read,
// so "2024-05-31 08:00:00" gives 31 May 2024. NULL and unreadable text give an invalid date, which
// callers must test for.
QDate dayOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    return value.metaType().id() == QMetaType::QString
               ? QDate::fromString(value.toString().left(10), Qt::ISODate)
               : value.toDate();
}

// The GG_JB column of each method, in the order of methods().
const char* const kMethodColumns[] = {"XJ", "SK", "CZDK", "WX", "ZFB", "ZZ", "TMZF"};

} // namespace

ShiftCashUp::ShiftCashUp(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

// The position links a method to its column in kMethodColumns: "微信支付" has index 3 and is stored in
// WX. Cash must stay first, because compute() takes the first entry's amount from the cash
// figures.
const QStringList& ShiftCashUp::methods()
{
    static const QStringList list{u("现金"),
                                  u("刷卡"),
                                  u("充值抵扣"),
                                  u("微信支付"),
                                  u("支付宝支付"),
                                  u("转账"),
                                  u("微信、支付宝条码支付")};
    return list;
}

QStringList ShiftCashUp::employees() const
{
    QStringList names;
    try {
        QSqlQuery q = m_dm.store().exec(
            QStringLiteral("SELECT MC FROM BM_YG WHERE MC IS NOT NULL ORDER BY BM"));
        // The SQL leaves out NULL names only; empty ones are dropped here.
        while (q.next())
            if (!q.value(0).toString().isEmpty())
                names << q.value(0).toString();
    } catch (const StoreError&) {
        // An empty list: the employee is typed instead.
    }
    return names;
}

QString ShiftCashUp::currentEmployee() const
{
    return m_dm.login().employeeName;
}

QDate ShiftCashUp::today() const
{
    return m_dm.context().clock.today();
}

std::optional<QDate> ShiftCashUp::lastCashUpDay(const QString& employee) const
{
    // MAX over no rows yields NULL, which becomes an invalid day and so nullopt for an employee
    // without a cash-up.
    const QDate day = dayOf(m_dm.store().scalar(
        QStringLiteral("SELECT MAX(RQ2) FROM GG_JB WHERE YGMC = ?"), {employee}));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QDate ShiftCashUp::defaultFrom(const QString& employee) const
{
    const QDate now = today();
    try {
        if (const auto last = lastCashUpDay(employee)) {
            // With a last cash-up ending on 9 May, the start is 10 May if today is the 10th or
            // later. On the 9th itself the next day is still to come, so today is returned.
            const QDate next = last->addDays(1);
            return next <= now ? next : now;
        }
    } catch (const StoreError&) {
    }
    return now;
}

// Surrounding blanks are cut from the name before it is used, and a name of blanks alone is
// refused.
bool ShiftCashUp::compute(const QString& employee, QDate from, QDate to)
{
    const QString who = employee.trimmed();
    if (who.isEmpty()) {
        message(u("请选择交班员工"));
        return false;
    }
    BusyCursor busy;
    try {
        // The same sums as the cash daily report, of this employee's documents.
        const DocumentSums sums(m_dm.store(), from, to, who);
        // Everything is read into locals first; the members change only once all reads have
        // succeeded, so a store error leaves the previous figures whole.
        const CashFigures figures = CashFigures::compute(m_dm.store(), from, to, who);
        QList<QPair<QString, Decimal>> byMethod;
        for (const QString& method : methods())
            byMethod.append({method, method == methods().constFirst()
                                         ? figures.cashIncome
                                         : sums.photoOrderPayments(method)});
        m_figures = figures;
        m_byMethod = byMethod;
        m_employee = who;
        m_from = from;
        m_to = to;
        m_computed = true;
        // Zero marks the new figures as unsaved and lets save() run again.
        m_saved = 0;
        return true;
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
}

// A name not in the list, or a call before compute(), gives a default Decimal and no error.
Decimal ShiftCashUp::amountOf(const QString& method) const
{
    for (const auto& [name, amount] : m_byMethod)
        if (name == method)
            return amount;
    return Decimal();
}

// Empty text clears the count and is accepted; text that cannot be parsed clears it too but
// returns false.
bool ShiftCashUp::setCounted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        m_counted.reset();
        return true;
    }
    m_counted = Decimal::parse(t);
    // Rounded to the two places that text() shows: 12.345 becomes 12.35 and -12.345 becomes
    // -12.35.
    if (m_counted)
        m_counted = m_counted->roundedHalfAwayFromZero(2);
    return m_counted.has_value();
}

std::optional<Decimal> ShiftCashUp::difference() const
{
    if (!m_counted)
        return std::nullopt;
    // Negative means cash is short: 480 counted against 500 expected gives -20.
    return *m_counted - expectedCash();
}

bool ShiftCashUp::save()
{
    if (!m_computed) {
        message(u("请先计算交班收入"));
        return false;
    }
    if (!m_counted) {
        message(u("请输入实点现金"));
        return false;
    }
    // A number other than 0 means these figures already have their row, so pressing save twice
    // does not insert a second one.
    if (m_saved != 0) {
        message(u("本次交班已保存"));
        return false;
    }
    Store& store = m_dm.store();
    const QDateTime at = m_dm.context().clock.now();
    BusyCursor busy;
    try {
        // The number, the row and the audit entry share one transaction, so the row and its entry
        // are committed together.
        Transaction tx(store);
        // An empty table gives NULL, read as 0, so the first number is 1 and 0 stays free to mean
        // "not saved".
        const qint64 number =
            store.scalar(QStringLiteral("SELECT MAX(XH) FROM GG_JB")).toLongLong() + 1;
        // Columns and values are parallel lists: whatever is added to one needs its partner at the
        // same place in the other.
        QStringList columns{QStringLiteral("XH"),  QStringLiteral("SJ"),  QStringLiteral("YGMC"),
                            QStringLiteral("GZZ"), QStringLiteral("RQ1"), QStringLiteral("RQ2")};
        QVariantList values{number,     at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                            m_employee, audit_trail::workstationName().left(100),
                            m_from,     m_to};
        // Indexes methods() and kMethodColumns together, so both need the same length.
        for (int i = 0; i < methods().size(); ++i) {
            columns << QString::fromLatin1(kMethodColumns[i]);
            values << dbValue(m_byMethod.value(i).second);
        }
        columns << QStringLiteral("XJSR") << QStringLiteral("SDXJ") << QStringLiteral("CE")
                << QStringLiteral("SRHJ");
        // The count was checked above, so both it and the difference hold a value here.
        values << dbValue(expectedCash()) << dbValue(*m_counted) << dbValue(*difference())
               << dbValue(m_figures.totalIncome);
        // One placeholder per column: 6 leading, 7 methods and 4 totals make 17. Only column names
        // enter the SQL as text; the values are bound.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        store.execute(
            QStringLiteral("INSERT INTO GG_JB (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
        audit_trail::record(m_dm, {audit_trail::kind::cashUp, QStringLiteral("交班记录"),
                                   QString::number(number),
                                   QStringLiteral("%1 应有现金 %2 实点 %3 差额 %4")
                                       .arg(m_employee,
                                            expectedCash().format(QStringLiteral("0.00")),
                                            m_counted->format(QStringLiteral("0.00")),
                                            difference()->format(QStringLiteral("0.00")))});
        tx.commit();
        // Set only after the commit, so a failed save can be tried again. The kept time is the one
        // written to SJ.
        m_saved = number;
        m_savedAt = at;
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    busy.release();
    message(u("交班记录已保存"));
    return true;
}

// Most variables carry the names of the GG_JB columns, so a renamed one must be renamed in the
// template too.
ReportData ShiftCashUp::reportData() const
{
    ReportData data;
    data.setVariable(QStringLiteral("YGMC"), m_employee);
    data.setVariable(QStringLiteral("kdrq1"), m_from);
    data.setVariable(QStringLiteral("kdrq2"), m_to);
    for (int i = 0; i < methods().size(); ++i)
        data.setVariable(QString::fromLatin1(kMethodColumns[i]),
                         QVariant::fromValue(m_byMethod.value(i).second));
    data.setVariable(QStringLiteral("XJSR"), QVariant::fromValue(expectedCash()));
    data.setVariable(QStringLiteral("SRHJ"), QVariant::fromValue(m_figures.totalIncome));
    // Printed before counting, the count and difference lines stay blank.
    data.setVariable(QStringLiteral("SDXJ"),
                     m_counted ? QVariant::fromValue(*m_counted) : QVariant(QString()));
    const auto diff = difference();
    data.setVariable(QStringLiteral("CE"), diff ? QVariant::fromValue(*diff) : QVariant(QString()));
    // A saved cash-up prints its saving time, the same on every reprint; an unsaved one prints the
    // current time.
    data.setVariable(QStringLiteral("JBSJ"), (m_saved ? m_savedAt : m_dm.context().clock.now())
                                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    try {
        data.addDataset(TemplatePrinter::companyDataset(m_dm.store()));
    } catch (const StoreError&) {
        // The studio's name is a heading only.
    }
    return data;
}

bool ShiftCashUp::print()
{
    // Figures are enough for printing; neither a count nor a save is required.
    if (!m_computed) {
        message(u("请先计算交班收入"));
        return false;
    }
    TemplatePrinter printer(m_dm, m_dialogs);
    return TemplatePrinter::used(
        printer.printByCode(TemplateCode, reportData(), TemplatePrinter::Mode::Preview));
}

QString ShiftCashUp::text(const Decimal& value)
{
    return value.format(QStringLiteral("0.00"));
}

void ShiftCashUp::message(const QString& text) const
{
    m_dialogs.message(text, program::title(program::edition(m_dm.context().settings)),
                      UserDialogs::Icon::None);
}
