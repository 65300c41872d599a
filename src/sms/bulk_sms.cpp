/*
 * Gathers phone numbers and a text for a bulk text message, has the text checked by the gateway
 * and sends it. Numbers typed, read from a file or taken from the member list end up in one
 * newline-separated string, which send() turns into a comma-separated one. The constructor reads
 * the account from the settings once; later saves change the settings but not the account in use.
 * Member queries go through loadMembers(), and queryAndSend() chains a query, the collecting of
 * phones and send() for the birthday greeting.
 */
#include "sms/bulk_sms.h"

#include "foundation/data_module.h"
#include "foundation/settings.h"
#include "foundation/user_dialogs.h"
#include "reminders/birthday_reminder.h"
#include "sms/gateway_error.h"
#include "sms/gateway_replies.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

namespace {

// loadMembers() spells this table name out in its SQL, so the two have to change together.
const QString Table = QStringLiteral("BM_KH");
const QString Prompt = QStringLiteral("提示");

// Splits Windows and Unix text alike: "a\r\nb\r\n" gives "a" and "b". One final break is dropped,
// so "a\n\n" still gives "a" and an empty line.
QStringList linesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // A final line break ends the last line; it starts no empty one.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

// An empty result has two meanings: with `ok` false the file could not be opened, with `ok` true
// there was no text in it.
QString readTextFile(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    const QByteArray bytes = file.readAll();
    // Number and message files come from Windows editors in GBK as often as in UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() tells something only after
    // it. Being stateless, the decoder also counts a character cut off at the end of the file as
    // an error.
    QString text = utf8.decode(bytes);
    // Valid UTF-8 wins; GBK is tried on the same bytes only when they are not. Plain ASCII reads
    // the same either way.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        text = gbk.decode(bytes);
    }
    // A byte order mark left here would become part of the first phone number or of the message.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

BulkSms::Count BulkSms::count(const QString& message, const QString& company)
{
    QStringEncoder gbk("GBK");
    // The fixed tail alone makes 8: seven double-byte characters give 14 high bytes, and the T one
    // single byte. An empty message without a company therefore counts 8 characters and one
    // message.
    const QByteArray bytes = gbk.encode(message + company + QStringLiteral("【】退订请回复T"));
    int single = 0, high = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7E)
            ++single;
        else if (b >= 0x7F)
            ++high;
    }
    Count result;
    result.characters = single + high / 2;
    // Rounds up: 70 characters give 139 / 70 = 1 message, 71 give 140 / 70 = 2.
    result.messages = (result.characters + 69) / 70;
    return result;
}

QString BulkSms::counterText(const Count& c)
{
    return QStringLiteral("您已输入了%1个字符。分为%2条发送（70字符/条）字数会加“公司名称”")
        .arg(c.characters)
        .arg(c.messages);
}

// m_shown is built on the address of m_members, so m_members has to stay declared before it in the
// class. columns() is static and can be called before the object is complete.
BulkSms::BulkSms(TDM_CS& dataModule, UserDialogs& dialogs, RequestProgress* progress,
                 QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_progress(progress),
      m_members(dataModule.store(), columns()), m_shown(&m_members)
{
    // The marks and any typing stay in the window: the list is never saved.
    m_members.setTable(Table, QStringLiteral("BM"), RowTableModel::EditMode::Cached);
    // The filter text is matched against the code, name, short spelling and phone columns.
    m_shown.setFilterFields(
        {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("DH")});

    // The account: a missing or empty key takes the installation's default
    // and keeps it, the password only in its protected form.
    const Settings& settings = m_dm.context().settings;
    const InstallationSettings& installation = m_dm.context().installation;
    m_account.name = settings.value(keys::SmsUser);
    if (m_account.name.isEmpty()) {
        m_account.name = installation.value(install::SmsDefaultUser);
        settings.setValue(keys::SmsUser, m_account.name);
    }
    QString stored = settings.value(keys::SmsPassword);
    if (stored.isEmpty()) {
        // The default is copied as it stands and then unprotected like a stored password, so the
        // installation settings have to hold it in protected form.
        stored = installation.value(install::SmsDefaultPassword);
        settings.setValue(keys::SmsPassword, stored);
    }
    // A value that cannot be unprotected leaves the password empty, and no dialog says so here.
    if (!stored.isEmpty())
        m_account.password = m_dm.context().secrets.unprotect(stored).value_or(QString());
    m_boxUser = m_account.name;
    m_boxPassword = m_account.password;
}

// Each call builds a new gateway object, so nothing is carried over from one request to the next
// except the account passed in.
SmsGateway BulkSms::gateway() const
{
    return SmsGateway(m_dm.context().installation, m_progress);
}

QString BulkSms::companyBox() const
{
    return m_dm.context().settings.value(keys::SmsCompany);
}

// A user name saved empty is replaced by the installation's default when the window is next made.
void BulkSms::saveAccount(const QString& user, const QString& password, const QString& company)
{
    const Settings& settings = m_dm.context().settings;
    settings.setValue(keys::SmsUser, user);
    settings.setValue(keys::SmsPassword, m_dm.context().secrets.protect(password));
    settings.setValue(keys::SmsCompany, company);
    m_dialogs.inform(QStringLiteral("保存成功！请退出短信群发界面重新进入！"), Prompt);
}

// The gateway is changed first and the settings follow only on its success; the other way round, a
// refusal would leave a stored password the gateway does not know. The name is that of the account
// in use, not what the box holds now. A cancelled question comes back as nullopt and ends the
// change silently, which is different from an empty answer.
void BulkSms::changePassword()
{
    const auto oldPassword =
        m_dialogs.askSecret(QStringLiteral("输入窗口"), QStringLiteral("请输入旧密码："));
    if (!oldPassword)
        return;
    const auto newPassword =
        m_dialogs.askSecret(QStringLiteral("输入窗口"), QStringLiteral("请输入新密码："));
    if (!newPassword)
        return;
    if (newPassword->isEmpty()) {
        m_dialogs.inform(QStringLiteral("新密码不能为空！"), Prompt);
        return;
    }
    try {
        if (!isPasswordChanged(
                gateway().UpdatePswStr(m_account.name, *oldPassword, *newPassword))) {
            m_dialogs.inform(QStringLiteral("修改失败，请检查旧密码是否输入正确！"), Prompt);
            return;
        }
    } catch (const GatewayError& e) {
        m_dialogs.error(e.message());
        return;
    }
    // m_account still holds the old password after this, hence the request to reopen the window.
    m_dm.context().settings.setValue(keys::SmsPassword,
                                     m_dm.context().secrets.protect(*newPassword));
    m_dialogs.inform(QStringLiteral("修改成功\n请退出短信群发界面重新进入！"), Prompt);
}

void BulkSms::showBalance()
{
    try {
        m_dialogs.inform(balanceDisplayText(readGatewayBalance(gateway().GetBalanceStr(m_account))),
                         Prompt);
    } catch (const GatewayError& e) {
        m_dialogs.error(e.message());
    }
}

void BulkSms::openAccount()
{
    const InstallationSettings& installation = m_dm.context().installation;
    m_dialogs.inform(QStringLiteral("请联系%1客服免费开通短信账号，联系电话：%2")
                         .arg(installation.value(install::SmsSupplier),
                              installation.value(install::SmsSupplierContact)),
                     Prompt);
}

// The other methods change the list through here, so listeners hear of each real change. Equal
// text returns early, which ends the loop when a listener puts the text in a box and the box
// reports it back.
void BulkSms::setRecipients(const QString& text)
{
    if (text == m_recipients)
        return;
    m_recipients = text;
    emit recipientsChanged(m_recipients);
}

// The text is stored whole even above the limit, and the prompt returns with each change that is
// still above it. The limit applies to the counted total: with a company name of four Chinese
// characters, 300 - 8 - 4 leaves 288 for the message. messageChanged is not emitted, since the
// text comes from the box itself.
BulkSms::Count BulkSms::setMessage(const QString& text, const QString& company)
{
    m_message = text;
    const Count c = count(text, company);
    if (c.characters > CharacterLimit)
        m_dialogs.inform(QStringLiteral("字数达到上限不能接着输入。。。。"), Prompt);
    return c;
}

// Adds a break only where the text lacks one: "a" and "a\n" both become "a\nb". The new line gets
// no break of its own.
void BulkSms::appendLine(const QString& line)
{
    QString text = m_recipients;
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    setRecipients(text + line);
}

void BulkSms::addRecipient(const QString& text)
{
    appendLine(text);
}

void BulkSms::deleteRecipientLine(int line)
{
    QStringList lines = m_recipients.split(u'\n');
    if (line < 0 || line >= lines.size())
        return;
    lines.removeAt(line);
    setRecipients(lines.join(u'\n'));
}

// Lines are compared exactly, so the same number with a trailing space counts as another one.
// Several blank lines shrink to one, and a final line break disappears.
void BulkSms::removeDuplicates()
{
    QStringList kept;
    for (const QString& line : linesOf(m_recipients))
        if (!kept.contains(line))
            kept << line;
    setRecipients(kept.join(u'\n'));
}

// "\n\n138\n139\n" becomes "138,139": linesOf() drops the end, the loop the two blank lines in
// front. Lines after the first number are passed on as they are.
QString BulkSms::joinedRecipients(const QString& text)
{
    QStringList lines = linesOf(text);
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    return lines.join(u',');
}

// The file replaces the list instead of adding to it, so an empty file clears it and reports 0.
// Cancelling the file dialog gives an empty path and changes nothing.
void BulkSms::importNumbers()
{
    const QString path =
        m_dialogs.chooseOpenFile(QStringLiteral("载入纯号码文件(注意, 系统不进行重号检查)"),
                                 QString(), QStringLiteral("纯号码文件(*.txt)|*.txt"));
    if (path.isEmpty())
        return;
    bool ok = false;
    const QString text = readTextFile(path, &ok);
    if (!ok) {
        m_dialogs.error(QStringLiteral("无法打开文件“%1”。").arg(path));
        return;
    }
    // Trimmed before counting, so that blank lines at either end are not reported as imported
    // numbers.
    const QString trimmed = text.trimmed();
    setRecipients(trimmed);
    m_dialogs.inform(QStringLiteral("本次共导入%1个手机号码").arg(linesOf(trimmed).size()), Prompt);
}

// Sets the message directly, without the count and limit prompt of setMessage(); the box learns of
// the text through messageChanged.
void BulkSms::importMessage()
{
    const QString path = m_dialogs.chooseOpenFile(QStringLiteral("载入文件"), QString(),
                                                  QStringLiteral("文件(*.txt)|*.txt"));
    if (path.isEmpty())
        return;
    bool ok = false;
    const QString text = readTextFile(path, &ok);
    if (!ok) {
        m_dialogs.error(QStringLiteral("无法打开文件“%1”。").arg(path));
        return;
    }
    m_message = text.trimmed();
    emit messageChanged(m_message);
}

// Checks the message without the signature, the same text send() has checked, and sends nothing.
void BulkSms::checkContent()
{
    try {
        const QString words = forbiddenWordsText(gateway().CheckKeywordsStr(m_account, m_message));
        if (words.isEmpty())
            m_dialogs.inform(QStringLiteral("内容合法，可以发送"), Prompt);
        else
            m_dialogs.inform(QStringLiteral("您发送的以下内容不合法：") + words, Prompt);
    } catch (const GatewayError& e) {
        m_dialogs.error(e.message());
    }
}

// These fields are also the SELECT list of loadMembers(), so each must be a real column of the
// table. The mark column QF and the phone column DH are looked up by name elsewhere and cannot be
// dropped.
QList<GridColumn> BulkSms::columns()
{
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    auto c = [](const char* field, const char* title) {
        return GridColumn::of(Table, QLatin1String(field)).withTitle(QString::fromUtf8(title));
    };
    const QString money = QStringLiteral("0.00");
    return {
        c("QF", "选中").withCheckBox().withWidth(40),
        c("BM", "编码").withWidth(70),
        c("MC", "名称").withWidth(80),
        c("LJ", "年龄"),
        c("XB", "性别"),
        c("DH", "电话").withWidth(100),
        c("QQ", "QQ").withWidth(90),
        c("SR", "公历生日").withGroup(birthday).withWidth(90),
        c("SRBAK", "农历生日").withGroup(birthday).withWidth(90),
        c("DW", "单位").withWidth(120),
        c("DZ", "地址").withWidth(160),
        c("JB", "会员级别"),
        c("RQ", "办卡日期").withWidth(90),
        c("ZJLX", "证件类型"),
        c("ZJ", "证件号码").withWidth(140),
        c("JSR", "介绍人"),
        c("JP", "简拼"),
        c("JG", "适用价格"),
        c("ZK", "折扣"),
        c("ZJF", "总积分"),
        c("DXJF", "兑现积分"),
        c("SYJF", "剩余积分"),
        c("LJXF", "累计消费").withFormat(money),
        c("ZHYE", "账户余额").withFormat(money),
        c("ZHQK", "账户欠款").withFormat(money),
        c("BZ", "备注").withWidth(120),
        c("ZJRQ", "最后消费").withWidth(90),
        c("TSJ", "自动升级"),
    };
}

// The condition goes into the SQL as text while the values are bound to its placeholders, so typed
// input belongs in `values`. A failure is shown here; callers just stop on false.
bool BulkSms::loadMembers(const QString& condition, const QVariantList& values)
{
    QStringList fields;
    for (const GridColumn& col : columns())
        fields << col.field;
    try {
        m_members.load(QStringLiteral("SELECT %1 FROM BM_KH WHERE %2 ORDER BY BM")
                           .arg(fields.join(QStringLiteral(", ")), condition),
                       values);
        // Fetched inside the try, so that an error while reading later rows is reported as well,
        // and callers can loop over rowCount() and reach the last member.
        m_members.fetchAll();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

// QF is read from the table like the other columns, so the marks are cleared after loading. Code
// 999 is the walk-in customer.
void BulkSms::openMembers()
{
    if (loadMembers(QStringLiteral("BM <> ?"), {QStringLiteral("999")}))
        markAll(false);
}

// Works on m_members, not on the filtered m_shown, so members hidden by the filter text are marked
// or unmarked too.
void BulkSms::markAll(bool marked)
{
    m_members.fetchAll();
    const int mark = m_members.fieldIndex(QStringLiteral("QF"));
    RowTableModel::BulkEdit bulk(m_members);
    for (int r = 0; r < m_members.rowCount(); ++r)
        m_members.setValue(r, mark, marked);
}

// Like markAll(), this covers members the filter hides. Numbers already in the list are added
// again; removeDuplicates() takes them out.
void BulkSms::addMarkedPhones()
{
    m_members.fetchAll();
    const int mark = m_members.fieldIndex(QStringLiteral("QF"));
    const int phone = m_members.fieldIndex(QStringLiteral("DH"));
    for (int r = m_members.rowCount() - 1; r >= 0; --r) {
        const QString dh = m_members.value(r, phone).toString();
        if (m_members.value(r, mark).toBool() && dh.startsWith(u'1') && dh.size() > 10)
            appendLine(dh);
    }
}

// Both tests are needed: the pattern refuses "7.5" and empty text, while toInt() catches what has
// the right form but does not fit, such as "3000000000". " +7 " gives 7, and negative numbers
// pass.
std::optional<int> BulkSms::wholeNumber(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!whole.match(text).hasMatch() || !ok) {
        m_dialogs.error(QStringLiteral("“%1”不是有效的整数！").arg(text));
        return std::nullopt;
    }
    return n;
}

// A day count that is no whole number returns before anything is loaded or stored. Past that point
// the text is stored even if loading failed, and unchecked it is stored without being tested.
bool BulkSms::showOnlyBirthdays(bool checked, const QString& daysText)
{
    bool done = false;
    if (checked) {
        const auto n = wholeNumber(daysText);
        if (!n)
            return false;
        QVariantList values;
        // The call also fills `values` for the placeholders in the condition it returns, so the
        // two must be passed on together.
        const QString condition =
            BirthdayReminder::birthdayCondition(m_dm.context().clock.today(), *n, values);
        done = loadMembers(condition, values);
    } else {
        // loadMembers() always writes a WHERE, so "every member" needs a condition that is true
        // for each row.
        done = loadMembers(QStringLiteral("1 = 1"), {});
    }
    m_dm.context().settings.setValue(keys::SmsBirthdayFilterDays, daysText);
    return done;
}

bool BulkSms::send(const QString& company)
{
    QString phones = joinedRecipients(m_recipients);
    try {
        // The reply to the keyword check also shows a refused account, so wrong login data and
        // forbidden words both stop the send before a message goes out.
        const QByteArray check = gateway().CheckKeywordsStr(m_account, m_message);
        if (isWrongAccount(check)) {
            m_dialogs.inform(QStringLiteral("用户名或密码出错！"), Prompt);
            return false;
        }
        if (const QString words = forbiddenWordsText(check); !words.isEmpty()) {
            m_dialogs.inform(QStringLiteral("您发送的以下内容不合法，请检查并删除：") + words,
                             Prompt);
            return false;
        }
        // The studio's own number gets a copy of every send, when it has one.
        const QString testNumber =
            m_dm.context().installation.value(install::SmsTestNumber).trimmed();
        // Without recipients the number stands alone, so the list never starts with a comma.
        // m_recipients is left as it was.
        if (!testNumber.isEmpty())
            phones = phones.isEmpty() ? testNumber : phones + u',' + testNumber;
        // The company name is passed without brackets: "Hi" and "A" give "Hi【A】".
        const QString text = m_message + QStringLiteral("【") + company + QStringLiteral("】");
        if (!isMessageAccepted(gateway().SendMessageStr(m_account, text, phones)))
            return false;
    } catch (const GatewayError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    m_dialogs.inform(QStringLiteral("发送成功！"), Prompt);
    return true;
}

QString BulkSms::greetingDaysBox() const
{
    return m_dm.context().settings.value(keys::SmsGreetingDaysAhead);
}

QString BulkSms::greetingTextBox() const
{
    return m_dm.context().settings.value(keys::SmsGreetingText);
}

// Exactly "T" means on; a missing or different value means off.
bool BulkSms::greetingAutomatic() const
{
    return m_dm.context().settings.value(keys::SmsGreetingAutomatic) == QLatin1String("T");
}

QString BulkSms::birthdayFilterDaysBox() const
{
    return m_dm.context().settings.value(keys::SmsBirthdayFilterDays);
}

// The days are stored as typed; whether they are a whole number is tested when queryAndSend() gets
// them.
void BulkSms::saveGreeting(const QString& daysAhead, const QString& text)
{
    m_dm.context().settings.setValue(keys::SmsGreetingDaysAhead, daysAhead);
    m_dm.context().settings.setValue(keys::SmsGreetingText, text);
    m_dialogs.inform(QStringLiteral("保存成功！"), Prompt);
}

void BulkSms::setGreetingAutomatic(bool on)
{
    m_dm.context().settings.setValue(keys::SmsGreetingAutomatic, flagText(on));
}

// Adds to the recipient list without clearing it, so numbers already there get the greeting too.
// An invalid day count or a failed query returns before today is recorded, which leaves the
// greeting open for another try.
bool BulkSms::queryAndSend(const QString& daysAhead, const QString& greeting,
                           const QString& company)
{
    const auto n = wholeNumber(daysAhead);
    if (!n)
        return false;
    const QDate today = m_dm.context().clock.today();
    QVariantList values;
    // Today counts as day 1: a value of 1 looks for birthdays today, 3 for those in two days.
    const QString condition = BirthdayReminder::greetingCondition(today.addDays(*n - 1), values);
    if (!loadMembers(condition, values))
        return false;
    const int phone = m_members.fieldIndex(QStringLiteral("DH"));
    for (int r = m_members.rowCount() - 1; r >= 0; --r) {
        const QString dh = m_members.value(r, phone).toString();
        // Stricter than addMarkedPhones(): exactly 11 characters, so a longer entry is left out.
        if (dh.startsWith(u'1') && dh.size() == 11)
            appendLine(dh);
    }
    // Recorded before sending, whatever comes of it: the greeting is not
    // tried again the same day.
    m_dm.context().settings.setValue(keys::SmsGreetingLastSent,
                                     today.toString(QStringLiteral("yyyy-MM-dd")));
    // send() takes its text from m_message, so the greeting has to be in place before the call.
    // The character limit is not tested on this path.
    m_message = greeting;
    emit messageChanged(m_message);
    return send(company);
}
