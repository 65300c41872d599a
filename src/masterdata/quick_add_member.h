#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TDM_CS;
class UserDialogs;

/// What the quick add dialog "添加会员" holds: its boxes as typed.
struct NewMemberEntry
{
    QString code;
    QString name;
    QString priceTier;  ///< "原价" … "售价五"
    QString multiplier; ///< the discount multiplier as typed; empty means 1
    QString card;

    QString sex; ///< "男" or "女"
    QString age;
    QString mobile;
    QString otherPhone;
    QDate birthday; ///< invalid when none was entered
    bool lunarBirthday = false;
    QDate wedding; ///< invalid when none was entered
    QString idType;
    QString idNumber;
    QString qq;
    QString address;
    QString remark; ///< "其它信息："
    QDate joined;

    QString referrerCode;
    QString referrerName;
    QString points; ///< points for the referrer as typed; empty means 0
    bool autoUpgrade = false;
};

/// The logic of the quick add dialog: the proposal of a new member's code,
/// the check of a typed code, and the new member stored at once together
/// with the points its referrer earns.
class QuickAddMember
{
public:
    QuickAddMember(TDM_CS& dataModule, UserDialogs& dialogs);

    static QStringList priceTiers();
    static QStringList sexes();

    /// The boxes as "清 空" leaves them: every text and the two optional
    /// dates empty, multiplier "1".
    static NewMemberEntry cleared(const NewMemberEntry& from);
    /// The boxes as a showing starts: cleared, the proposed code, joined
    /// today, the referrer's points from Default.ini [xsd] JSJF, price
    /// tier "原价", sex "男".
    NewMemberEntry start();

    /// The proposal for a new member's code (membercodes::quickAddProposal);
    /// empty when the store cannot say.
    QString proposeCode();
    /// Leaving the code box: false, after saying so, when a member with
    /// that code exists (the box is then emptied).
    bool codeIsFree(const QString& code);
    QDate today() const;

    /// "确 定": stores the member and adds the points to its referrer, both
    /// in one transaction. Returns the new member's code; nullopt after a
    /// message when a box is wrong or the store refused (nothing is written).
    std::optional<QString> confirm(const NewMemberEntry& entry);

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
};
