#include "queries/shift_cash_up.h"

#include "foundation/audit_trail.h"
#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/menu_permissions.h"
#include "foundation/program_title.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "reports/template_printer.h"

#include <stdexcept>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QDate dayOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    return value.metaType().id() == QMetaType::QString
               ? QDate::fromString(value.toString().left(10), Qt::ISODate)
               : value.toDate();
}

// The GG_JB column of each method, in the order of otherMethods().
const char* const kMethodColumns[] = {"SK", "CZDK", "WX", "ZFB", "ZZ", "TMZF"};

// The parts of the expected cash: label, GG_JB column, figure, paid out.
struct PartSpec
{
    const char* label;
    const char* column;
    Decimal ShiftFigures::*figure;
    bool out;
};
const PartSpec kParts[] = {
    {"预约收款（现金）", "YYXJ", &ShiftFigures::appointment, false},
    {"照相收款（现金）", "ZXXJ", &ShiftFigures::shooting, false},
    {"取件结款（现金）", "QJXJ", &ShiftFigures::pickup, false},
    {"充值（现金）", "CZXJ", &ShiftFigures::topUps, false},
    {"收款单", "SKDJE", &ShiftFigures::receiptVouchers, false},
    {"其它收入", "QTSR", &ShiftFigures::otherIncome, false},
    {"采购退货收款", "CGTH", &ShiftFigures::purchaseReturns, false},
    {"销售退货退款", "XTJE", &ShiftFigures::salesReturns, true},
    {"费用支出", "QTZC", &ShiftFigures::otherExpenses, true},
    {"采购入库付款", "CGFK", &ShiftFigures::purchaseReceipts, true},
    {"付款单", "FKDJE", &ShiftFigures::paymentVouchers, true},
};

// Payments came in between "计算" and "保存交班": nothing is stored.
struct FiguresChanged : std::runtime_error
{
    FiguresChanged() : std::runtime_error("the takings changed since they were computed") {}
};

} // namespace

Decimal ShiftFigures::expectedCash() const
{
    Decimal total;
    for (const PartSpec& p : kParts)
        total = p.out ? total - this->*p.figure : total + this->*p.figure;
    return total;
}

Decimal ShiftFigures::totalIncome() const
{
    Decimal total = expectedCash();
    for (int i = 0; i < ShiftCashUp::otherMethods().size() && i < byMethod.size(); ++i)
        if (CashFigures::nonCashMethods().contains(ShiftCashUp::otherMethods().at(i)))
            total = total + byMethod.at(i);
    return total;
}

ShiftCashUp::ShiftCashUp(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

const QStringList& ShiftCashUp::otherMethods()
{
    static const QStringList list{u("刷卡"),       u("充值抵扣"), u("微信支付"),
                                  u("支付宝支付"), u("转账"),     u("微信、支付宝条码支付")};
    return list;
}

QList<ShiftCashUp::Part> ShiftCashUp::cashParts(const ShiftFigures& figures)
{
    QList<Part> parts;
    for (const PartSpec& p : kParts)
        parts.append({u(p.label), QString::fromLatin1(p.column),
                      p.out ? Decimal() - figures.*p.figure : figures.*p.figure});
    return parts;
}

bool ShiftCashUp::mayCashUpOthers() const
{
    try {
        return menu_permissions::holdsItem(m_dm, QStringLiteral("shiftCashUp"));
    } catch (const StoreError&) {
        return false;
    }
}

QStringList ShiftCashUp::employees() const
{
    if (!mayCashUpOthers())
        return {currentEmployee()};
    QStringList names;
    try {
        QSqlQuery q = m_dm.store().exec(
            QStringLiteral("SELECT MC FROM BM_YG WHERE MC IS NOT NULL ORDER BY BM"));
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
        const auto last = m_dm.store().firstRow(
            QStringLiteral("SELECT RQ2, YYXJ FROM GG_JB WHERE YGMC = ? ORDER BY XH DESC"),
            {employee});
        const QDate day = last ? dayOf(last->value(0)) : QDate();
        if (day.isValid()) {
            // One saved before cash-ups marked what they counted took whole days.
            const QDate next = last->value(1).isNull() ? day.addDays(1) : day;
            return next <= now ? next : now;
        }
    } catch (const StoreError&) {
    }
    return now;
}

ShiftFigures ShiftCashUp::read(const CashUpScope& scope, QDate from, QDate to) const
{
    const DocumentSums s(m_dm.store(), from, to, scope);
    const QString cash = u("现金");
    using Stage = DocumentSums::Stage;
    ShiftFigures f;
    f.appointment = s.photoOrderPayments(cash, Stage::Appointment);
    f.shooting = s.photoOrderPayments(cash, Stage::Shooting);
    f.pickup = s.photoOrderPayments(cash, Stage::Pickup);
    f.topUps = s.topUps(cash);
    f.receiptVouchers = s.sum(QStringLiteral("SKD_ZB"), QStringLiteral("SS"), true);
    f.otherIncome = s.sum(QStringLiteral("SRD_ZB"), QStringLiteral("JE"), false);
    f.purchaseReturns = s.sum(QStringLiteral("THD_ZB"), QStringLiteral("SS"), true);
    f.salesReturns = s.sum(QStringLiteral("XTD_ZB"), QStringLiteral("SF"), true);
    f.otherExpenses = s.sum(QStringLiteral("ZCD_ZB"), QStringLiteral("JE"), false);
    f.purchaseReceipts = s.sum(QStringLiteral("RKD_ZB"), QStringLiteral("SF"), true);
    f.paymentVouchers = s.sum(QStringLiteral("FKD_ZB"), QStringLiteral("SS"), true);
    for (const QString& method : otherMethods())
        f.byMethod << s.photoOrderPayments(method) + s.topUps(method);
    return f;
}

bool ShiftCashUp::compute(const QString& employee, QDate from, QDate to)
{
    const QString who = employee.trimmed();
    if (who.isEmpty()) {
        message(u("请选择交班员工"));
        return false;
    }
    if (who != currentEmployee() && !mayCashUpOthers()) {
        message(u("您没有权限为其他员工交班结账！"));
        return false;
    }
    BusyCursor busy;
    try {
        const ShiftFigures figures = read({who, 0}, from, to);
        // A count belongs to the cash-up it was typed for.
        if (m_saved != 0 || who != m_employee || from != m_from || to != m_to)
            m_counted.reset();
        m_figures = figures;
        m_employee = who;
        m_from = from;
        m_to = to;
        m_computed = true;
        m_saved = 0;
        return true;
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
}

Decimal ShiftCashUp::amountOf(const QString& method) const
{
    const qsizetype i = otherMethods().indexOf(method);
    return i >= 0 && i < m_figures.byMethod.size() ? m_figures.byMethod.at(i) : Decimal();
}

bool ShiftCashUp::setCounted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        m_counted.reset();
        return true;
    }
    m_counted = Decimal::parse(t);
    if (m_counted)
        m_counted = m_counted->roundedHalfAwayFromZero(2);
    return m_counted.has_value();
}

std::optional<Decimal> ShiftCashUp::difference() const
{
    if (!m_counted)
        return std::nullopt;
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
    if (m_saved != 0) {
        message(u("本次交班已保存"));
        return false;
    }
    Store& store = m_dm.store();
    const QDateTime at = m_dm.context().clock.now();
    BusyCursor busy;
    try {
        Transaction tx(store);
        const qint64 number =
            store.scalar(QStringLiteral("SELECT MAX(XH) FROM GG_JB")).toLongLong() + 1;
        QStringList columns{QStringLiteral("XH"),  QStringLiteral("SJ"),  QStringLiteral("YGMC"),
                            QStringLiteral("GZZ"), QStringLiteral("RQ1"), QStringLiteral("RQ2"),
                            QStringLiteral("XJ")};
        QVariantList values{number,
                            at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                            m_employee,
                            audit_trail::workstationName().left(100),
                            m_from,
                            m_to,
                            dbValue(m_figures.cashTakings())};
        for (int i = 0; i < otherMethods().size(); ++i) {
            columns << QString::fromLatin1(kMethodColumns[i]);
            values << dbValue(amountOf(otherMethods().at(i)));
        }
        for (const PartSpec& p : kParts) {
            columns << QString::fromLatin1(p.column);
            values << dbValue(m_figures.*p.figure);
        }
        columns << QStringLiteral("XJSR") << QStringLiteral("SDXJ") << QStringLiteral("CE")
                << QStringLiteral("SRHJ");
        values << dbValue(expectedCash()) << dbValue(*m_counted) << dbValue(*difference())
               << dbValue(m_figures.totalIncome());
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // The row first: a second cash-up saved at the same moment waits for
        // this one and then finds the number taken.
        store.execute(
            QStringLiteral("INSERT INTO GG_JB (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);
        // What it counted is counted by no later cash-up; it must be what
        // was shown, or something came in after "计算".
        DocumentSums(store, m_from, m_to, CashUpScope{m_employee, 0}).markCounted(number);
        if (read({m_employee, number}, m_from, m_to) != m_figures)
            throw FiguresChanged();
        audit_trail::record(m_dm, {audit_trail::kind::cashUp, QStringLiteral("交班记录"),
                                   QString::number(number),
                                   QStringLiteral("%1 应有现金 %2 实点 %3 差额 %4")
                                       .arg(m_employee,
                                            expectedCash().format(QStringLiteral("0.00")),
                                            m_counted->format(QStringLiteral("0.00")),
                                            difference()->format(QStringLiteral("0.00")))});
        tx.commit();
        m_saved = number;
        m_savedAt = at;
    } catch (const FiguresChanged&) {
        busy.release();
        m_computed = false;
        message(u("计算以后又有新的收付款，请重新计算后再保存交班"));
        return false;
    } catch (const StoreError& e) {
        busy.release();
        m_dialogs.error(e.message());
        return false;
    }
    busy.release();
    message(u("交班记录已保存"));
    return true;
}

bool ShiftCashUp::canClose()
{
    if (!m_counted || m_saved != 0)
        return true;
    return m_dialogs.ask(u("实点现金已经输入，本次交班还没有保存，是否关闭当前窗口？"), Title,
                         UserDialogs::Buttons::YesNo, UserDialogs::Icon::Question,
                         UserDialogs::Answer::No) == UserDialogs::Answer::Yes;
}

ReportData ShiftCashUp::reportData() const
{
    ReportData data;
    data.setVariable(QStringLiteral("YGMC"), m_employee);
    data.setVariable(QStringLiteral("kdrq1"), m_from);
    data.setVariable(QStringLiteral("kdrq2"), m_to);
    for (int i = 0; i < otherMethods().size(); ++i)
        data.setVariable(QString::fromLatin1(kMethodColumns[i]),
                         QVariant::fromValue(amountOf(otherMethods().at(i))));
    data.setVariable(QStringLiteral("XJ"), QVariant::fromValue(m_figures.cashTakings()));
    for (const PartSpec& p : kParts)
        data.setVariable(QString::fromLatin1(p.column), QVariant::fromValue(m_figures.*p.figure));
    data.setVariable(QStringLiteral("XJSR"), QVariant::fromValue(expectedCash()));
    data.setVariable(QStringLiteral("SRHJ"), QVariant::fromValue(m_figures.totalIncome()));
    // Printed before counting, the count and difference lines stay blank.
    data.setVariable(QStringLiteral("SDXJ"),
                     m_counted ? QVariant::fromValue(*m_counted) : QVariant(QString()));
    const auto diff = difference();
    data.setVariable(QStringLiteral("CE"), diff ? QVariant::fromValue(*diff) : QVariant(QString()));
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
