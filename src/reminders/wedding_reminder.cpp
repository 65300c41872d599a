/*
 * Lists the members whose HQ falls within the next N days in an editable table whose changes are
 * cached until they are saved. query() and confirmClose() both go through settle() first, which
 * asks about unsaved edits and can stop them. Typed member codes are checked by membercodes before
 * the model takes them, and an accepted edit of a code triggers a further step on that row.
 */
#include "reminders/wedding_reminder.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "masterdata/member_code_check.h"
#include "masterdata/member_codes.h"
#include "masterdata/members.h"

#include <QRegularExpression>

namespace {

const QString Table = QStringLiteral("BM_KH");

} // namespace

WeddingReminder::WeddingReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_rows(dataModule.store(), columns(Members::levelNames(dataModule.store()))), m_shown(&m_rows)
{
    // Cached keeps edits in the model until save(), which is why settle() must run before the rows
    // are replaced or dropped.
    m_rows.setTable(Table, QStringLiteral("BM"), RowTableModel::EditMode::Cached);
    // Runs on each edit with the typed value; false refuses it. Only BM has a rule here, other
    // columns pass.
    m_rows.setEditCheck([this](int, int column, const QVariant& value) {
        if (column != m_rows.fieldIndex(QStringLiteral("BM")))
            return true;
        return membercodes::acceptTypedCode(m_dm, m_dialogs, this, value.toString());
    });
    // Looked up once and captured by value, as the columns are fixed at construction.
    const int code = m_rows.fieldIndex(QStringLiteral("BM"));
    connect(&m_rows, &RowTableModel::cellEdited, this, [this, code](int row, int column) {
        if (column == code)
            membercodes::startAtRetail(m_rows, row);
    });
}

QList<GridColumn> WeddingReminder::columns(const QStringList& levels)
{
    // The two birthday columns carry the same group text, which tells the user to fill in only one
    // of them.
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    auto c = [](const char* field, const char* title) {
        return GridColumn::of(Table, QLatin1String(field)).withTitle(QString::fromUtf8(title));
    };
    return {
        c("BM", "编码").withWidth(70),
        c("MC", "名称").withWidth(80),
        c("HQ", "结婚日期").withWidth(90),
        c("KH", "卡号").withWidth(90),
        c("LJ", "年龄"),
        c("XB", "性别"),
        c("DH", "手机").withWidth(100),
        c("QTDH", "其他电话").withWidth(100),
        c("QQ", "QQ").withWidth(90),
        c("SR", "公历生日").withGroup(birthday).withWidth(90),
        c("SRBAK", "农历生日").withGroup(birthday).withWidth(90),
        c("DW", "单位").withWidth(120),
        c("DZ", "地址").withWidth(160),
        c("JB", "会员级别").withDropDown(levels).withWidth(80),
        c("RQ", "办卡日期").withWidth(90),
        c("ZJLX", "证件类型"),
        c("ZJ", "证件号码").withWidth(140),
        c("JSR", "介绍人"),
        c("JP", "简拼"),
        c("JG", "适用价格").withDropDown(Members::priceTiers()),
        c("ZK", "折扣率（%）").withWidth(80),
        c("ZJF", "总积分").asReadOnly(),
        c("DXJF", "兑现积分").asReadOnly(),
        c("SYJF", "剩余积分").asReadOnly(),
        c("JSRJF", "介绍客户积分").withWidth(90),
        c("LJXF", "累计消费").asReadOnly().withFormat(QStringLiteral("0.00")).withWidth(90),
        c("ZHYE", "账户余额").asReadOnly().withFormat(QStringLiteral("0.00")).withWidth(90),
        c("ZHQK", "账户欠款").asReadOnly().withFormat(QStringLiteral("0.00")).withWidth(90),
        c("BZ", "备注").withWidth(120),
        c("ZJRQ", "最后消费").withWidth(90),
        c("TSJ", "自动升级"),
    };
}

QString WeddingReminder::storedDays() const
{
    return m_dm.context().settings.value(keys::XsdWeddingDays);
}

void WeddingReminder::daysChanged(const QString& text)
{
    // Stored as typed, even when empty or half finished; query() decides whether it is a number.
    m_dm.context().settings.setValue(keys::XsdWeddingDays, text);
}

bool WeddingReminder::query(const QString& daysText)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool ok = false;
    const int n = daysText.trimmed().toInt(&ok);
    // Text such as "", "1.5" or a number too large for int ends here, before the user is asked
    // about unsaved edits.
    if (!whole.match(daysText).hasMatch() || !ok)
        return false;
    // The load below replaces the rows, so pending edits are settled first. On Cancel or a failed
    // save the old list stays.
    if (!settle())
        return false;
    QStringList fields;
    // Only the field names are used, so the drop-down's level names can be left empty.
    for (const GridColumn& col : columns({}))
        fields << col.field;
    // HQ is compared as a full date, year included, so a wedding of an earlier year does not
    // match.
    const QDate today = m_dm.context().clock.today();
    try {
        // Today counts as the first day: 30 days from 1 June end on 30 June, and 1 day is today
        // alone. For 0 or less the upper bound lies before today and no row matches. The 64-bit
        // step keeps n - 1 from overflowing at the smallest int.
        m_rows.load(QStringLiteral("SELECT %1 FROM BM_KH WHERE HQ >= ? AND HQ <= ? ORDER BY BM")
                        .arg(fields.join(QStringLiteral(", "))),
                    {today, today.addDays(qint64(n) - 1)});
    } catch (const StoreError&) {
        // A store error is passed on as false only, with no message.
        return false;
    }
    return true;
}

int WeddingReminder::appendMember()
{
    return membercodes::appendMember(m_rows, m_shown);
}

bool WeddingReminder::deleteCurrent()
{
    const int row = m_rows.currentRow();
    // A negative row means that no row is current; then nothing is removed and the result is
    // false.
    return row >= 0 && m_rows.removeRows(row, 1);
}

bool WeddingReminder::exportRows()
{
    // The filter model goes out, not m_rows, so the export follows the filtered view.
    return m_dm.ExportToSpreadsheet(m_shown, Title, QStringLiteral("黑体"), 18, m_dialogs);
}

// True means the caller may replace or drop the rows: nothing was pending, the save succeeded, or
// the user gave the edits up. False means they must stay as they are.
bool WeddingReminder::settle()
{
    if (!m_rows.hasPendingChanges())
        return true;
    switch (m_dialogs.ask(QStringLiteral("当前还没有保存，是否现在保存？"), QStringLiteral("提示"),
                          UserDialogs::Buttons::YesNoCancel, UserDialogs::Icon::Question)) {
    case UserDialogs::Answer::Yes:
        if (m_rows.save())
            return true;
        // Nothing was written; the edits stay for another try.
        m_dialogs.warn(QStringLiteral("保存失败！"), QStringLiteral("提示"));
        return false;
    case UserDialogs::Answer::No:
        // The rows are read again or go with the window: nothing to undo.
        return true;
    // Cancel, and whatever else is neither Yes nor No, stops the caller and keeps the edits.
    default:
        return false;
    }
}

bool WeddingReminder::confirmClose()
{
    return settle();
}
