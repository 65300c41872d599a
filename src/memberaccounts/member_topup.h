#pragma once

#include "foundation/decimal.h"

#include <QDate>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <exception>
#include <optional>

class ReportData;
class TDM_CS;
class UserDialogs;

/// "客户充值单" (`TCZD`): money paid into a member's stored value, with an
/// optional bonus amount and bonus points. A one-row document (`CZD_ZB`)
/// with numbering, load by number, save, delete and print; its approval
/// credits the member's `ZHYE` with the total and the bonus points through
/// RecalcMember, its cancel takes both off again, each in one transaction
/// and relative to the member's stored row.
class MemberTopUp : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* TypeCode = "CZD";
    static constexpr const char* TemplateCode = "czd";
    /// The member picker's tag for this window.
    static constexpr const char* PickerTag = "TCZD";

    MemberTopUp(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    QString number() const { return m_number; }
    /// The number box: every change loads (nothing happens for an empty text).
    void setNumber(const QString& number);
    bool isNewDocument() const { return m_newDocument; }
    bool isUnsaved() const { return m_unsaved; }
    /// The stored approval flag, read at load and after approve and cancel.
    bool isApproved() const { return m_approved; }

    QDate date() const { return m_date; }
    QString memberCode() const { return m_memberCode; }
    QString memberName() const { return m_memberName; }
    /// The member's "余额：" and "剩余积分：" when chosen; not stored.
    std::optional<Decimal> balance() const { return m_balance; }
    std::optional<Decimal> remainingPoints() const { return m_remainingPoints; }
    std::optional<Decimal> amount() const { return m_amount; }
    std::optional<Decimal> bonus() const { return m_bonus; }
    std::optional<Decimal> total() const { return m_total; }
    std::optional<Decimal> bonusPoints() const { return m_bonusPoints; }
    QString remark() const { return m_remark; }

    void setDate(const QDate& day);
    void setRemark(const QString& remark);

    enum class MemberSearch { Cleared, Found, Several };
    /// Leaving the code box: the members whose code, card, name, initials or
    /// phone contain the text. One is filled in; none says
    /// "您所输入的编码不存在！" and clears code and name; several are for
    /// the picker (started with the text). An empty text does nothing.
    MemberSearch memberEntered(const QString& text);
    /// The picker's choice ("BM", "MC", "ZHYE", "SYJF").
    void setMember(const QVariantMap& chosen);

    /// Leaving the "金额：", "赠送：" or "赠送积分：" box; false, with the reason
    /// shown, for a text that is no amount. Leaving the amount or the bonus
    /// with a value sets the total.
    bool setAmount(const QString& text);
    bool setBonus(const QString& text);
    bool setBonusPoints(const QString& text);

    /// "新增[&A]": the next number, which loads.
    void newDocument();
    /// "保存[&S]": "请输入姓名!" without a member, the row in one transaction,
    /// the number counted once; "保存成功！" or "保存失败！".
    bool save();
    /// "审核通过" (true) and "取消审核" (false). The cancel needs the right
    /// "12". "审核成功！"/"审核失败！", "取消审核成功！"/"取消审核失败！".
    bool setApproved(bool approve);
    /// "删除[&D]": refused while approved; otherwise at once, "删除成功!".
    bool deleteDocument();
    /// The document row, the member's row and the company for the template.
    ReportData reportData() const;
    /// "打印[&P]": the save, the template "czd" in the preview, "打印成功" once printed.
    bool print();
    /// The close question; true lets the window close.
    bool canClose();

Q_SIGNALS:
    void documentChanged();

private:
    void load();
    void clear();
    void clearMember();
    void fillMember(const QSqlRecord& member);
    bool takeAmount(const QString& text, std::optional<Decimal>& into, const QString& caption);
    void recomputeTotal();
    void message(const QString& text);
    /// After a failure message: the busy message when another workstation held the data.
    void busyMessage(const std::exception& failure);
    /// Writes the row (only date and memo once approved); inside a transaction.
    void writeRow();
    /// A new document's number, or the next free one when it was stored meanwhile.
    void takeFreeNumber();
    void readApproval();

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;

    QString m_number;
    QDate m_date;
    QString m_memberCode;
    QString m_memberName;
    std::optional<Decimal> m_balance;
    std::optional<Decimal> m_remainingPoints;
    std::optional<Decimal> m_amount;
    std::optional<Decimal> m_bonus;
    std::optional<Decimal> m_total;
    std::optional<Decimal> m_bonusPoints;
    QString m_remark;
    bool m_newDocument = false;
    bool m_unsaved = false;
    bool m_approved = false;
};
