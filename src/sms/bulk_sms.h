#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "sms/sms_gateway.h"

#include <QObject>

class RequestProgress;
class TDM_CS;
class UserDialogs;

/// The logic of "短信群发": the gateway account (read once, when the window
/// is made), the recipient list (one number a line), the message and its
/// counter, the member list with its marks, sending through the gateway and
/// the birthday greeting. Nothing of a send is stored in the database.
class BulkSms : public QObject
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("短信群发");

    /// The characters counted for a message and the messages it makes.
    struct Count
    {
        int characters = 0;
        int messages = 0;
    };
    /// The message box's text with the signature and "【】退订请回复T", in
    /// the GBK code page: bytes 0x20-0x7E count one each, bytes from 0x7F
    /// count half (one for a Chinese character), control bytes nothing; 70 a message.
    static Count count(const QString& message, const QString& company);
    static QString counterText(const Count& count);
    static constexpr int CharacterLimit = 300;

    BulkSms(TDM_CS& dataModule, UserDialogs& dialogs, RequestProgress* progress = nullptr,
            QObject* parent = nullptr);

    // --- The account bar ------------------------------------------------------
    /// The boxes at the start (the password with its protection reversed).
    QString userBox() const { return m_boxUser; }
    QString passwordBox() const { return m_boxPassword; }
    QString companyBox() const;
    /// "保 存": the boxes into the settings, the password protected. The
    /// account in use stays until the window is made again.
    void saveAccount(const QString& user, const QString& password, const QString& company);
    /// "修改密码", "余额查询", "开通账号".
    void changePassword();
    void showBalance();
    void openAccount();

    // --- The recipient list and the message ----------------------------------
    QString recipients() const { return m_recipients; }
    void setRecipients(const QString& text);
    QString message() const { return m_message; }
    /// Every change of the message box; says so once the limit is passed.
    Count setMessage(const QString& text, const QString& company);
    /// "添加": the text as a new line, as typed.
    void addRecipient(const QString& text);
    /// "删除": the line the text cursor is on.
    void deleteRecipientLine(int line);
    /// "删除重复": the first of equal lines stays, in order.
    void removeDuplicates();
    /// "导入号码" / "导入短信".
    void importNumbers();
    void importMessage();
    /// "内容检查".
    void checkContent();
    /// The recipient lines joined with ",", the blank lines before the first number left out.
    static QString joinedRecipients(const QString& lines);

    // --- The member list -------------------------------------------------------
    static QList<GridColumn> columns();
    RowTableModel& members() { return m_members; }
    RowFilterModel& shownMembers() { return m_shown; }
    /// Every member but the walk-in customer, no marks.
    void openMembers();
    void setFilterText(const QString& text) { m_shown.setFilterText(text); }
    void markAll(bool marked);
    /// "添加电话到[接收短信号码列表]中": from the last member to the first, the
    /// marked ones' phones that begin with "1" and are longer than 10 characters.
    void addMarkedPhones();
    /// "仅显示": the members with a birthday within the typed number of days,
    /// or, unchecked, every member; the days are stored.
    bool showOnlyBirthdays(bool checked, const QString& daysText);

    // --- Sending and the greeting --------------------------------------------
    /// "发  送" with the message box's text and the signature box's text.
    bool send(const QString& company);
    /// "保存" of the greeting group.
    void saveGreeting(const QString& daysAhead, const QString& text);
    /// "自动发送".
    void setGreetingAutomatic(bool on);
    QString greetingDaysBox() const;
    QString greetingTextBox() const;
    bool greetingAutomatic() const;
    QString birthdayFilterDaysBox() const;
    /// "查询并发送": the members whose birthday is `daysAhead` − 1 days from
    /// today, their mobile numbers added, today recorded as the greeting day,
    /// the greeting as the message, then "发  送".
    bool queryAndSend(const QString& daysAhead, const QString& greeting, const QString& company);

    /// The account the gateway calls use.
    const SmsAccount& account() const { return m_account; }

signals:
    void recipientsChanged(const QString& text);
    void messageChanged(const QString& text);

private:
    SmsGateway gateway() const;
    void appendLine(const QString& line);
    std::optional<int> wholeNumber(const QString& text);
    bool loadMembers(const QString& condition, const QVariantList& values);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RequestProgress* m_progress;
    SmsAccount m_account;
    QString m_boxUser, m_boxPassword;
    QString m_recipients;
    QString m_message;
    RowTableModel m_members;
    RowFilterModel m_shown;
};
