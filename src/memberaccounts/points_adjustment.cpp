/*
 * Holds one overwrite of a member's three point figures from reading to writing. open() loads the
 * stored figures into a before and an after array, setAfter() and clearPoints() change the after
 * array alone, and confirm() compares the two and writes the log row, the member row and the audit
 * entry. A non-empty member code marks the adjustment as open, so confirm() does nothing until
 * open() has succeeded. A failed confirm() leaves the code and the new figures in place for
 * another try.
 */
#include "memberaccounts/points_adjustment.h"

#include "foundation/audit_trail.h"
#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

#include <QSqlQuery>

namespace {

// In the order of the Figure enum, because open() uses one index for both this list and the
// arrays; the labels in confirm() follow the same order.
const char* const FigureColumns[] = {"ZJF", "DXJF", "SYJF"};

QString tip()
{
    return QStringLiteral("提示：");
}

} // namespace

PointsAdjustment::PointsAdjustment(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
}

QString PointsAdjustment::nextNumber(Store& store, const QDate& day, const QString& employeeCode)
{
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd")) + employeeCode;
    // Read the candidates by their prefix and pick the sequence here: an ID
    // of another length (a longer employee code that starts the same way, a
    // hand-made number) is not one of this employee's.
    QString pattern = prefix;
    // The backslash has to be escaped first, or the ones added for % and _ would be doubled.
    // Unescaped, an employee code such as A_1 would also match AB1.
    pattern.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    QSqlQuery q = store.exec(QStringLiteral("SELECT ID FROM JF_XG WHERE ID LIKE ? ESCAPE '\\'"),
                             {QString(pattern + u'%')});
    int highest = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        // For employee 1, an ID of employee 12 also starts with the prefix but is one character
        // longer, so the length sorts it out.
        if (id.size() != prefix.size() + 5 || !id.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int sequence = id.right(5).toInt(&ok);
        // toInt() also accepts a sign, so a tail such as -0012 would parse; requiring a leading
        // digit drops it.
        if (ok && id.right(5).at(0).isDigit())
            highest = qMax(highest, sequence);
    }
    // With 00041 as the highest the result ends in 00042; with no match it ends in 00001.
    return prefix + QStringLiteral("%1").arg(highest + 1, 5, 10, QLatin1Char('0'));
}

bool PointsAdjustment::mayChangePoints()
{
    if (m_dm.HasPermission(QStringLiteral("15")))
        return true;
    m_dialogs.inform(QStringLiteral("您没有权操作，请联系管理员！"), tip());
    return false;
}

bool PointsAdjustment::open(const QString& memberCode)
{
    m_memberCode.clear();
    if (!mayChangePoints())
        return false;
    try {
        const auto member = m_dm.store().firstRow(
            QStringLiteral("SELECT BM, MC, ZJF, DXJF, SYJF FROM BM_KH WHERE BM = ?"), {memberCode});
        if (!member) {
            m_dialogs.warn(QStringLiteral("编码为“%1”的客户不存在！").arg(memberCode), tip());
            return false;
        }
        m_date = m_dm.context().clock.today();
        m_number = nextNumber(m_dm.store(), m_date, m_dm.login().employeeCode);
        m_memberName = member->value(QStringLiteral("MC")).toString();
        for (int f = 0; f < 3; ++f) {
            m_before[f] = Decimal::fromVariant(member->value(QLatin1String(FigureColumns[f])));
            m_after[f] = m_before[f];
        }
        // Set last, since isOpen() reads it: a store error further up leaves the adjustment
        // closed.
        m_memberCode = member->value(QStringLiteral("BM")).toString();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

bool PointsAdjustment::setAfter(Figure figure, const QString& text)
{
    const QString t = text.trimmed();
    // An emptied box means 0; only text that fails to parse is refused.
    const auto value = t.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(t);
    if (!value) {
        m_dialogs.warn(QStringLiteral("“%1”不是有效的积分，请输入数字！").arg(t), tip());
        return false;
    }
    m_after[figure] = *value;
    return true;
}

void PointsAdjustment::clearPoints()
{
    m_after.fill(Decimal());
}

bool PointsAdjustment::confirm()
{
    if (!isOpen() || !mayChangePoints())
        return false;
    // Total 500 with 120 redeemed needs 380 remaining. This runs before the comparison with the
    // old figures, so stored figures that don't balance can't be confirmed untouched.
    if (m_after[Total] - m_after[Redeemed] != m_after[Remaining]) {
        m_dialogs.inform(QStringLiteral("总积分减去兑现积分应该等于剩余积分！"), tip());
        return false;
    }
    if (m_after == m_before) {
        // An untouched confirmation is no adjustment: no log row of equal
        // figures, and nothing to tell.
        m_memberCode.clear();
        return true;
    }
    Store& store = m_dm.store();
    try {
        Transaction tx(store);
        store.execute(
            QStringLiteral("INSERT INTO JF_XG (ID, RQ, KHBM, KHMC, ZJF, DXJF, SYJF, "
                           "X_ZJF, X_DXJF, X_SYJF) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_number, m_date, m_memberCode, m_memberName, dbValue(m_before[Total]),
             dbValue(m_before[Redeemed]), dbValue(m_before[Remaining]), dbValue(m_after[Total]),
             dbValue(m_after[Redeemed]), dbValue(m_after[Remaining])});
        const int changed = store.execute(
            QStringLiteral("UPDATE BM_KH SET ZJF = ?, DXJF = ?, SYJF = ? WHERE BM = ?"),
            {dbValue(m_after[Total]), dbValue(m_after[Redeemed]), dbValue(m_after[Remaining]),
             m_memberCode});
        if (changed != 1) // deleted meanwhile: no log of a change that did not happen
            throw StoreError(QStringLiteral("member %1 is gone").arg(m_memberCode));
        QStringList figures;
        const char* const labels[] = {"总积分", "兑现积分", "剩余积分"};
        for (int f = 0; f < 3; ++f)
            figures << QStringLiteral("%1 %2→%3")
                           .arg(QString::fromUtf8(labels[f]), m_before[f].toString(),
                                m_after[f].toString());
        // Recorded before the commit, so a StoreError thrown here also keeps the log row and the
        // new figures from being committed.
        audit_trail::record(
            m_dm, {audit_trail::kind::pointsAdjustment, QStringLiteral("积分修改"), m_number,
                   QStringLiteral("客户 %1 %2：%3")
                       .arg(m_memberCode, m_memberName, figures.join(QStringLiteral("，")))});
        tx.commit();
    } catch (const StoreError&) {
        m_dialogs.inform(QStringLiteral("修改失败！"), tip());
        return false;
    }
    // Copied because the member code is cleared before the signal that carries it.
    const QString code = m_memberCode;
    m_memberCode.clear(); // the adjustment is done; a new one starts with open()
    emit adjusted(code);
    m_dialogs.inform(QStringLiteral("修改成功！"), tip());
    return true;
}
