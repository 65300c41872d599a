/*
 * Holds one member top-up document and takes it through entry, saving, approval, cancelling,
 * deletion and printing. setNumber() loads a stored row or starts a new document under that
 * number; the setters then change the held figures and mark them unsaved. save() and setApproved()
 * both write through writeRow() inside a transaction, and approval also moves the total and the
 * bonus points onto the member. The stored flag SH, not the held m_approved, decides what may be
 * written or deleted, because several workstations can work on the same row. documentChanged()
 * tells the views to read the state again.
 */
#include "memberaccounts/member_topup.h"

#include "foundation/audit_trail.h"
#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/schema.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "masterdata/member_search.h"
#include "reports/engine/report_data.h"
#include "reports/template_printer.h"

#include <QSqlQuery>
#include <stdexcept>

namespace {

const QString kTitle = QStringLiteral("提示");
// Said after the failure when another workstation held the data past the lock-wait limit.
const char* const kBusy = "数据正被其他工作站使用，请稍后再试";

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The day can arrive as text or as a date value. Of text only the first ten characters count, so
// "2024-03-05 10:30:00" gives 5 March 2024.
QDate dateOf(const QVariant& day)
{
    return day.metaType().id() == QMetaType::QString
               ? QDate::fromString(day.toString().left(10), Qt::ISODate)
               : day.toDate();
}

// Keeps a NULL apart from a stored 0, so an empty figure can be shown as empty.
std::optional<Decimal> optionalDecimal(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return Decimal::fromVariant(value);
}

/// The approval or its cancel could not take effect; everything is undone.
struct TopUpRefused : std::runtime_error
{
    TopUpRefused() : std::runtime_error("top-up refused") {}
};

} // namespace

MemberTopUp::MemberTopUp(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
}

void MemberTopUp::message(const QString& text)
{
    m_dialogs.message(text, kTitle, UserDialogs::Icon::Information);
}

// Adds a second message only for a lock timeout. Other failures, TopUpRefused among them, add
// nothing to what the caller has already said.
void MemberTopUp::busyMessage(const std::exception& failure)
{
    const auto* store = dynamic_cast<const StoreError*>(&failure);
    if (store && store->isLockTimeout())
        message(u(kBusy));
}

// The balance and remaining points belong to the member, not to the document row, so they go
// together with the code and name.
void MemberTopUp::clearMember()
{
    m_memberCode.clear();
    m_memberName.clear();
    m_balance.reset();
    m_remainingPoints.reset();
}

// Leaves m_number alone, because load() clears the document and still needs the number it is
// loading.
void MemberTopUp::clear()
{
    m_date = QDate();
    clearMember();
    m_amount.reset();
    m_bonus.reset();
    m_total.reset();
    m_bonusPoints.reset();
    m_remark.clear();
    m_newDocument = false;
    m_unsaved = false;
    m_approved = false;
}

void MemberTopUp::setNumber(const QString& number)
{
    m_number = number.trimmed();
    if (m_number.isEmpty())
        return;
    load();
}

void MemberTopUp::load()
{
    clear();
    bool stored = false;
    try {
        if (const auto row = m_dm.store().firstRow(
                QStringLiteral("SELECT RQ, KHBM, KH, JE, ZS, ZJE, ZSJF, BZ, SH FROM CZD_ZB "
                               "WHERE ID = ?"),
                {m_number})) {
            m_approved = row->value(8).toString() == QLatin1String("T");
            // The amount marks a complete row. One with a NULL amount counts as not stored, and
            // the form starts as a new document.
            stored = !row->value(3).isNull();
            if (stored) {
                m_date = dateOf(row->value(0));
                m_memberCode = row->value(1).toString();
                m_memberName = row->value(2).toString();
                m_amount = optionalDecimal(row->value(3));
                m_bonus = optionalDecimal(row->value(4));
                m_total = optionalDecimal(row->value(5));
                m_bonusPoints = optionalDecimal(row->value(6));
                m_remark = row->value(7).toString();
            }
        }
    } catch (const StoreError&) {
        // A number that cannot be read shows what could be read.
    } catch (const std::exception&) {
    }
    if (!stored) {
        // No stored row: a new document under this number.
        clear();
        m_date = m_dm.context().clock.today();
        m_newDocument = true;
    }
    Q_EMIT documentChanged();
}

void MemberTopUp::readApproval()
{
    try {
        // A row that does not exist yields no "T" and so reads as not approved.
        m_approved = m_dm.store()
                         .scalar(QStringLiteral("SELECT SH FROM CZD_ZB WHERE ID = ?"), {m_number})
                         .toString() == QLatin1String("T");
    } catch (const StoreError&) {
        // The buttons keep their state when the flag cannot be read.
    }
}

void MemberTopUp::newDocument()
{
    // A number another workstation of the same employee stored a moment ago
    // is not this new top-up's: it would show that one as if it were new.
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            m_number = m_dm.NextDocumentNumber(QString::fromLatin1(TypeCode));
            // Set before the number is checked; setNumber() then works it out again from the
            // stored row. If it comes back false, somebody stored that number in between and the
            // next round draws another.
            m_newDocument = true;
            takeFreeNumber();
        } catch (const StoreError& e) {
            m_number.clear();
            m_dialogs.error(e.message());
            busyMessage(e);
            return;
        }
        setNumber(m_number);
        if (m_newDocument)
            break;
    }
}

void MemberTopUp::setDate(const QDate& day)
{
    if (day == m_date)
        return;
    m_date = day;
    if (!m_number.isEmpty())
        m_unsaved = true;
}

void MemberTopUp::setRemark(const QString& remark)
{
    // Cut before comparing, so characters typed beyond the 200th do not mark the document as
    // changed.
    const QString kept = remark.left(200);
    if (kept == m_remark)
        return;
    m_remark = kept;
    if (!m_number.isEmpty())
        m_unsaved = true;
}

// Sends no signal itself; memberEntered() does so once the member is complete.
void MemberTopUp::fillMember(const QSqlRecord& member)
{
    m_memberCode = member.value(QStringLiteral("BM")).toString();
    m_memberName = member.value(QStringLiteral("MC")).toString();
    m_balance = Decimal::fromVariant(member.value(QStringLiteral("ZHYE")));
    m_remainingPoints = Decimal::fromVariant(member.value(QStringLiteral("SYJF")));
    if (!m_number.isEmpty())
        m_unsaved = true;
}

// Only a single match is taken at once. With several the held member stays as it is, and the
// caller has to let the user choose and pass the choice to setMember().
MemberTopUp::MemberSearch MemberTopUp::memberEntered(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return MemberSearch::Cleared;
    QList<QSqlRecord> members;
    try {
        members = findMembersContaining(m_dm.store(), typed);
    } catch (const StoreError& e) {
        if (e.isConnectionFailure()) {
            m_dialogs.error(e.message());
            return MemberSearch::Cleared;
        }
        // A failure other than a lost connection is treated like a search without a match.
        members.clear();
    }
    if (members.size() == 1) {
        fillMember(members.first());
        Q_EMIT documentChanged();
        return MemberSearch::Found;
    }
    if (members.isEmpty()) {
        message(u("您所输入的编码不存在！"));
        clearMember();
        Q_EMIT documentChanged();
        return MemberSearch::Cleared;
    }
    return MemberSearch::Several;
}

void MemberTopUp::setMember(const QVariantMap& chosen)
{
    m_memberCode = chosen.value(QStringLiteral("BM")).toString();
    m_memberName = chosen.value(QStringLiteral("MC")).toString();
    m_balance = Decimal::fromVariant(chosen.value(QStringLiteral("ZHYE")));
    m_remainingPoints = Decimal::fromVariant(chosen.value(QStringLiteral("SYJF")));
    if (!m_number.isEmpty())
        m_unsaved = true;
    Q_EMIT documentChanged();
}

// Checks typed text and changes the target only when it is accepted. The setters pass a copy, so a
// refused entry leaves the document's figure as it was. Blank text is accepted and empties the
// figure.
bool MemberTopUp::takeAmount(const QString& text, std::optional<Decimal>& into,
                             const QString& caption)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        if (into && !m_number.isEmpty())
            m_unsaved = true;
        into.reset();
        return true;
    }
    bool outOfRange = false;
    const std::optional<Decimal> value = Decimal::parse(typed, &outOfRange);
    if (!value || !value->fitsWholeDigits(schema::wholeDigits(ColumnType::Decimal))) {
        // A value that parsed but has too many whole digits is out of range as well; only text
        // that is no number gets the other message.
        m_dialogs.message(outOfRange || value ? u("数值超出范围！")
                                              : u("“%1”只能输入数字！").arg(caption),
                          kTitle, UserDialogs::Icon::Warning);
        // Nothing has changed, but the signal makes the views show the kept figure again in place
        // of the refused text.
        Q_EMIT documentChanged();
        return false;
    }
    if (into != value && !m_number.isEmpty())
        m_unsaved = true;
    into = value;
    return true;
}

// An empty figure counts as 0: amount 100 with bonus 20 gives 120, and amount 100 without a bonus
// gives 100. With both empty the total is left alone.
void MemberTopUp::recomputeTotal()
{
    if (!m_amount && !m_bonus)
        return;
    const Decimal sum = m_amount.value_or(Decimal()) + m_bonus.value_or(Decimal());
    if (m_total != sum && !m_number.isEmpty())
        m_unsaved = true;
    m_total = sum;
}

bool MemberTopUp::setAmount(const QString& text)
{
    std::optional<Decimal> amount = m_amount;
    if (!takeAmount(text, amount, u("金额")))
        return false;
    // Kept to two decimals, with halves going away from zero: 12.345 becomes 12.35.
    m_amount = amount ? std::optional(amount->roundedHalfAwayFromZero(2)) : std::nullopt;
    if (m_amount)
        recomputeTotal();
    Q_EMIT documentChanged();
    return true;
}

bool MemberTopUp::setBonus(const QString& text)
{
    std::optional<Decimal> bonus = m_bonus;
    if (!takeAmount(text, bonus, u("赠送")))
        return false;
    m_bonus = bonus ? std::optional(bonus->roundedHalfAwayFromZero(2)) : std::nullopt;
    if (m_bonus)
        recomputeTotal();
    Q_EMIT documentChanged();
    return true;
}

bool MemberTopUp::setBonusPoints(const QString& text)
{
    std::optional<Decimal> points = m_bonusPoints;
    if (!takeAmount(text, points, u("赠送积分")))
        return false;
    // Unlike the two money figures, points are kept as typed, without rounding, and do not enter
    // the total.
    m_bonusPoints = points;
    Q_EMIT documentChanged();
    return true;
}

// Must run inside the caller's transaction, so that the row lock taken for a new number lasts
// until the row is stored. It updates first and inserts only when no row had the number.
void MemberTopUp::writeRow()
{
    Store& store = m_dm.store();
    if (m_newDocument)
        takeFreeNumber();
    // An invalid date becomes a typed NULL instead of an invalid value.
    const QVariant day =
        m_date.isValid() ? QVariant(m_date) : QVariant(QMetaType::fromType<QDate>());
    // Read from the store, since the held flag may be older than an approval made on another
    // workstation.
    const QString stored =
        store.scalar(QStringLiteral("SELECT SH FROM CZD_ZB WHERE ID = ?"), {m_number}).toString();
    if (stored == QLatin1String("T")) {
        // The approval credited the member with the stored figures: only the
        // date and the memo may change until it is cancelled.
        store.execute(QStringLiteral("UPDATE CZD_ZB SET RQ = ?, BZ = ? WHERE ID = ?"),
                      {day, m_remark, m_number});
        return;
    }
    // The order serves both statements: the number comes last for the WHERE of the update, and the
    // insert names its columns in the same order with the employee appended. The employee's name
    // is therefore written only when the row is created.
    const QVariantList values{m_memberCode,
                              m_memberName,
                              day,
                              dbValue(m_amount.value_or(Decimal())),
                              dbValue(m_bonus.value_or(Decimal())),
                              dbValue(m_total.value_or(Decimal())),
                              dbValue(m_bonusPoints.value_or(Decimal())),
                              m_remark,
                              m_number};
    const int updated =
        store.execute(QStringLiteral("UPDATE CZD_ZB SET KHBM = ?, KH = ?, RQ = ?, JE = ?, ZS = ?, "
                                     "ZJE = ?, ZSJF = ?, BZ = ? WHERE ID = ?"),
                      values);
    if (updated == 0)
        store.execute(QStringLiteral("INSERT INTO CZD_ZB (KHBM, KH, RQ, JE, ZS, ZJE, ZSJF, BZ, ID, "
                                     "ZDR, SH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')"),
                      values + QVariantList{m_dm.login().employeeName});
    // The counter moves on only with a first save; storing an existing document again leaves it
    // alone.
    if (m_newDocument)
        m_dm.CommitDocumentNumber(QString::fromLatin1(TypeCode), m_number);
}

void MemberTopUp::takeFreeNumber()
{
    Store& store = m_dm.store();
    // The same employee on another workstation may have drawn this number
    // too. First saves wait for each other on the employee's row (on SQLite
    // the transaction holds the file), and a number stored meanwhile is
    // replaced by the next free one, never written over.
    if (store.engine() == StoreEngine::Postgresql)
        store.exec(QStringLiteral("SELECT BM FROM BM_YG WHERE BM = ? FOR UPDATE"),
                   {m_dm.login().employeeCode});
    const QString type = QString::fromLatin1(TypeCode);
    // While the number is in use, it is committed to move the counter on and the next one is
    // tried. The limit and the check for an unchanged number keep a stuck counter from looping for
    // ever; both end in the StoreError below.
    for (int draw = 0; draw < 1000; ++draw) {
        if (store.scalar(QStringLiteral("SELECT COUNT(*) FROM CZD_ZB WHERE ID = ?"), {m_number})
                .toInt() == 0)
            return;
        m_dm.CommitDocumentNumber(type, m_number);
        const QString next = m_dm.NextDocumentNumber(type);
        if (next == m_number)
            break; // a counter that does not move on
        m_number = next;
    }
    throw StoreError(QStringLiteral("没有可用的单据号"));
}

bool MemberTopUp::save()
{
    if (m_memberCode.trimmed().isEmpty()) {
        message(u("请输入姓名!"));
        return false;
    }
    if (m_number.isEmpty())
        return false;
    // Empty figures are stored as 0.
    for (std::optional<Decimal>* figure : {&m_amount, &m_bonus, &m_bonusPoints, &m_total})
        if (!*figure)
            *figure = Decimal();
    BusyCursor busy;
    try {
        Transaction tx(m_dm.store());
        writeRow();
        tx.commit();
    } catch (const std::exception& e) {
        // The busy cursor ends before the message, which waits for the user.
        busy.release();
        message(u("保存失败！"));
        busyMessage(e);
        Q_EMIT documentChanged();
        return false;
    }
    busy.release();
    // Cleared only after the commit. After a failure the document still counts as new and unsaved,
    // so saving can be tried again.
    m_newDocument = false;
    m_unsaved = false;
    Q_EMIT documentChanged();
    return true;
}

// Approves or cancels in one transaction: write the row, flip the flag, credit or debit the
// member, recalculate, record. A failure in any step undoes the earlier ones, so flag and balance
// cannot part.
bool MemberTopUp::setApproved(bool approve)
{
    if (m_number.isEmpty())
        return false;
    if (m_memberCode.trimmed().isEmpty()) {
        message(u("请输入姓名!"));
        return false;
    }
    // Cancelling takes stored value off a member: the same right as every
    // other unapprove.
    if (!approve && !m_dm.HasPermission(QStringLiteral("12"))) {
        message(u("您没有权限取消审核，请联系管理员！"));
        return false;
    }
    // Cancelling needs no zeros, because writeRow() leaves the figures of an approved row alone.
    if (approve)
        for (std::optional<Decimal>* figure : {&m_amount, &m_bonus, &m_bonusPoints, &m_total})
            if (!*figure)
                *figure = Decimal();
    Store& store = m_dm.store();
    BusyCursor busy;
    try {
        Transaction tx(store);
        // Before the claim: once approved only the date and memo are written.
        writeRow();
        // Claim the stored flag: another workstation may have approved or
        // cancelled this document meanwhile.
        const int claimed =
            approve ? store.execute(QStringLiteral("UPDATE CZD_ZB SET SH = 'T' WHERE ID = ? AND "
                                                   "COALESCE(SH, 'F') <> 'T'"),
                                    {m_number})
                    : store.execute(
                          QStringLiteral("UPDATE CZD_ZB SET SH = 'F' WHERE ID = ? AND SH = 'T'"),
                          {m_number});
        // The condition in the update lets only one workstation flip the flag. A second approval
        // finds no matching row and stops here, so the member is not credited twice.
        if (claimed == 0)
            throw TopUpRefused();
        // The figures the approval used are the stored ones.
        const auto row = store.firstRow(
            QStringLiteral("SELECT KHBM, ZJE, ZSJF FROM CZD_ZB WHERE ID = ?"), {m_number});
        if (!row)
            throw TopUpRefused();
        const QString member = row->value(0).toString();
        const Decimal total = Decimal::fromVariant(row->value(1));
        const Decimal points = Decimal::fromVariant(row->value(2));
        // Has to be read before the update below, as the audit entry compares it with the balances
        // afterwards.
        const audit_trail::Balances before =
            audit_trail::readBalances(store, QStringLiteral("BM_KH"), member);
        // A NULL balance counts as 0. With a balance of 50.00 and a total of 120.00, approval
        // gives 170.00, and cancelling adds -120.00 and returns to 50.00.
        const int credited = store.execute(
            QStringLiteral("UPDATE BM_KH SET ZHYE = ROUND(COALESCE(ZHYE, 0) + ?, 2) WHERE BM = ?"),
            {dbValue(approve ? total : -total), member});
        if (credited == 0)
            throw TopUpRefused(); // the member is gone: nothing to credit
        m_dm.RecalcMember(member, approve, Decimal(), Decimal(), points);
        audit_trail::record(
            m_dm, {approve ? audit_trail::kind::approve : audit_trail::kind::unapprove,
                   QStringLiteral("会员充值单"), m_number,
                   QStringLiteral("金额 %1 %2").arg(total.format(QStringLiteral("0.00")),
                       audit_trail::describeChange(
                           before, audit_trail::readBalances(store, QStringLiteral("BM_KH"),
                                                             member)))});
        tx.commit();
    } catch (const std::exception& e) {
        busy.release();
        // The transaction object is already destroyed when this handler runs, so the flag read
        // here is the one that stands after the undo.
        readApproval();
        message(approve ? u("审核失败！") : u("取消审核失败！"));
        busyMessage(e);
        Q_EMIT documentChanged();
        return false;
    }
    busy.release();
    // Shows the stored figures; the member's figures of the moment stay.
    const auto balance = m_balance;
    const auto remaining = m_remainingPoints;
    const QString member = m_memberCode;
    load();
    if (m_memberCode == member) {
        m_balance = balance;
        m_remainingPoints = remaining;
    }
    // load() has already signalled once, but before the balance and points were put back.
    Q_EMIT documentChanged();
    message(approve ? u("审核成功！") : u("取消审核成功！"));
    return true;
}

bool MemberTopUp::deleteDocument()
{
    if (m_number.isEmpty())
        return false;
    // Refreshes the held flag, so an approval made elsewhere is explained to the user and shown in
    // the form.
    readApproval();
    if (m_approved) {
        message(u("当前单据已“审核”不能删除！"));
        Q_EMIT documentChanged();
        return false;
    }
    try {
        // Decided on the stored row: never a document approved meanwhile.
        Transaction tx(m_dm.store());
        if (m_dm.store().execute(
                QStringLiteral("DELETE FROM CZD_ZB WHERE ID = ? AND COALESCE(SH, 'F') <> 'T'"),
                {m_number}) > 0)
            audit_trail::record(m_dm, {audit_trail::kind::deleteDocument,
                                       QStringLiteral("会员充值单"), m_number, QString()});
        tx.commit();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    message(u("删除成功!"));
    // Without a number, save(), setApproved() and deleteDocument() return false, and canClose()
    // asks nothing.
    m_number.clear();
    clear();
    Q_EMIT documentChanged();
    return true;
}

// Builds the print data from stored rows, not from the held figures, so the document must be saved
// first, as print() does.
ReportData MemberTopUp::reportData() const
{
    ReportData data;
    Store& store = m_dm.store();
    // Makes a dataset from the row with that key. The columns follow the schema and the values are
    // fetched by name, so the column order in the database does not matter. A key without a row
    // gives a dataset with columns but no rows.
    const auto rowOf = [&](const QString& tableName, const QString& key) {
        const TableDef* table = schema::table(tableName);
        QList<ReportDataset::Column> columns;
        for (const ColumnDef& c : table->columns)
            columns.append({c.name, c.label, {}, true});
        ReportDataset dataset(table->name, columns);
        QSqlQuery q = store.exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                     .arg(table->name, tableName == QLatin1String("BM_KH")
                                                           ? QStringLiteral("BM")
                                                           : QStringLiteral("ID")),
                                 {key});
        if (q.next()) {
            QVariantList values;
            for (const ColumnDef& c : table->columns)
                values << q.value(c.name);
            dataset.addRow(values);
        }
        return dataset;
    };
    data.addDataset(rowOf(QStringLiteral("CZD_ZB"), m_number));
    data.addDataset(rowOf(QStringLiteral("BM_KH"), m_memberCode));
    data.addDataset(TemplatePrinter::companyDataset(store));
    return data;
}

bool MemberTopUp::print()
{
    // Saving comes first because the report reads the store; if it fails, nothing is printed.
    if (!save())
        return false;
    ReportData data;
    try {
        data = reportData();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    TemplatePrinter printer(m_dm, m_dialogs);
    const auto outcome = printer.printByCode(QString::fromLatin1(TemplateCode), data,
                                             TemplatePrinter::Mode::Preview);
    if (!TemplatePrinter::used(outcome))
        return false;
    // The question about the printout is asked only after real printing, while a preview that was
    // merely used still counts as success.
    if (outcome == TemplatePrinter::Outcome::Printed)
        TemplatePrinter::confirmPrinted(m_dialogs);
    return true;
}

bool MemberTopUp::canClose()
{
    // A form without a number has no document to lose, whatever was typed into it.
    if (m_number.isEmpty() || !m_unsaved)
        return true;
    return m_dialogs.ask(u("当前还没有保存，是否关闭当前窗口？"), kTitle,
                         UserDialogs::Buttons::YesNo,
                         UserDialogs::Icon::Question) == UserDialogs::Answer::Yes;
}
