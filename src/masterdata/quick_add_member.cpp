/*
 * Prepares, checks and stores a new member from a short form, and credits points to the member who
 * made the referral. start() supplies the first values, codeIsFree() can test a typed code early,
 * and confirm() does the final checks and the writing. The entry stays with the caller, and
 * nothing of it is kept here between calls. A failed code proposal leaves the code blank without a
 * message, while store errors in the other steps are shown to the user.
 */
#include "masterdata/quick_add_member.h"

#include "foundation/data_module.h"
#include "foundation/decimal.h"
#include "foundation/settings.h"
#include "foundation/user_dialogs.h"
#include "masterdata/member_codes.h"

namespace {

// Blank input is stored as NULL instead of an empty string, and other text loses its outer spaces:
// "  Li " is stored as "Li". The null keeps the text type for the binding.
QVariant textOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

// An invalid date, such as a default QDate(), becomes a null of date type. confirm() relies on
// this to leave one of the two birthday columns empty.
QVariant dateOrNull(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

} // namespace

QuickAddMember::QuickAddMember(TDM_CS& dataModule, UserDialogs& dialogs)
    : m_dm(dataModule), m_dialogs(dialogs)
{
}

QStringList QuickAddMember::priceTiers()
{
    return {QStringLiteral("原价"),   QStringLiteral("售价一"), QStringLiteral("售价二"),
            QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")};
}

QStringList QuickAddMember::sexes()
{
    return {QStringLiteral("男"), QStringLiteral("女")};
}

// Begins with a fresh entry and copies back only what is to be kept. A field added to the entry
// later therefore falls back to its default here unless it is also copied. The multiplier returns
// to 1, as in start().
NewMemberEntry QuickAddMember::cleared(const NewMemberEntry& from)
{
    NewMemberEntry e;
    // The drop-downs, the join date and the tick box are no text boxes: they stay.
    e.priceTier = from.priceTier;
    e.sex = from.sex;
    e.lunarBirthday = from.lunarBirthday;
    e.joined = from.joined;
    e.autoUpgrade = from.autoUpgrade;
    e.multiplier = QStringLiteral("1");
    return e;
}

QDate QuickAddMember::today() const
{
    return m_dm.context().clock.today();
}

NewMemberEntry QuickAddMember::start()
{
    NewMemberEntry e;
    e.multiplier = QStringLiteral("1");
    // The first item of each list is the default, so reordering priceTiers() or sexes() also
    // changes what a new form starts with.
    e.priceTier = priceTiers().first();
    e.sex = sexes().first();
    e.code = proposeCode();
    e.joined = today();
    // Kept as text, like the multiplier, because the user may edit it; confirm() turns both into
    // numbers.
    e.points = m_dm.context().settings.value(keys::XsdReferrerPoints);
    return e;
}

QString QuickAddMember::proposeCode()
{
    try {
        return membercodes::quickAddProposal(m_dm.store());
    } catch (const StoreError&) {
        return {}; // the code is then typed; saving reports the store
    }
}

bool QuickAddMember::codeIsFree(const QString& code)
{
    const QString c = code.trimmed();
    // A blank code passes without a message at this point; confirm() is where it is refused.
    if (c.isEmpty())
        return true;
    bool exists = false;
    try {
        exists = m_dm.store()
                     .firstRow(QStringLiteral("SELECT BM FROM BM_KH WHERE BM = ?"), {c})
                     .has_value();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        // True here means only that no duplicate was found. The store error has already been
        // shown.
        return true;
    }
    if (exists)
        m_dialogs.warn(QStringLiteral("当行会员卡号已存在，请换用别的卡号！"),
                       QStringLiteral("提示"));
    return !exists;
}

std::optional<QString> QuickAddMember::confirm(const NewMemberEntry& entry)
{
    const QString code = entry.code.trimmed();
    if (code.isEmpty()) {
        m_dialogs.warn(QStringLiteral("请输入会员编码！"), QStringLiteral("提示"));
        return std::nullopt;
    }
    // Both numbers are checked before anything is written.
    auto number = [this](const QString& text, const char* fallback) -> std::optional<Decimal> {
        // A blank field takes the fallback, so an empty multiplier counts as 1 and empty points as
        // 0. Text such as "abc" is reported and gives no value, which ends confirm() before the
        // transaction begins.
        const QString t = text.trimmed().isEmpty() ? QString::fromLatin1(fallback) : text.trimmed();
        const auto value = Decimal::parse(t);
        if (!value)
            m_dialogs.error(QStringLiteral("“%1”不是有效的数字！").arg(text.trimmed()));
        return value;
    };
    const auto multiplier = number(entry.multiplier, "1");
    if (!multiplier)
        return std::nullopt;
    const auto points = number(entry.points, "0");
    if (!points)
        return std::nullopt;

    Store& store = m_dm.store();
    try {
        // commit() stands after both statements, so the new member and the referral credit belong
        // to one transaction, and a StoreError from either one skips the commit.
        Transaction tx(store);
        // The 21 values are bound by position and must keep the order of the column list. The
        // birthday goes into SR, or into SRBAK when it is lunar, and the other column gets NULL.
        store.execute(QStringLiteral(
                          "INSERT INTO BM_KH (BM, MC, KH, ZK, JG, XB, SR, SRBAK, HQ, LJ, DH, QTDH, "
                          "ZJLX, ZJ, QQ, DZ, BZ, RQ, JSRBM, JSR, TSJ) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {code,
                       textOrNull(entry.name),
                       textOrNull(entry.card),
                       dbValue(*multiplier),
                       textOrNull(entry.priceTier),
                       textOrNull(entry.sex),
                       dateOrNull(entry.lunarBirthday ? QDate() : entry.birthday),
                       dateOrNull(entry.lunarBirthday ? entry.birthday : QDate()),
                       dateOrNull(entry.wedding),
                       textOrNull(entry.age),
                       textOrNull(entry.mobile),
                       textOrNull(entry.otherPhone),
                       textOrNull(entry.idType),
                       textOrNull(entry.idNumber),
                       textOrNull(entry.qq),
                       textOrNull(entry.address),
                       textOrNull(entry.remark),
                       dateOrNull(entry.joined),
                       textOrNull(entry.referrerCode),
                       textOrNull(entry.referrerName),
                       entry.autoUpgrade});
        const QString referrer = entry.referrerCode.trimmed();
        // Without a referrer or with zero points there is nothing to credit. COALESCE makes an
        // unset total count as 0: NULL plus 10 gives 10, where plain addition would stay NULL.
        if (!referrer.isEmpty() && !points->isZero())
            store.execute(QStringLiteral("UPDATE BM_KH SET JSRJF = COALESCE(JSRJF, 0) + ?, "
                                         "ZJF = COALESCE(ZJF, 0) + ?, SYJF = COALESCE(SYJF, 0) + ? "
                                         "WHERE BM = ?"),
                          {dbValue(*points), dbValue(*points), dbValue(*points), referrer});
        tx.commit();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return std::nullopt;
    }
    // The trimmed code is returned, exactly as it was stored, so the caller can look the member up
    // with it.
    return code;
}
