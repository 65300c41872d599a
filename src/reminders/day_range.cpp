/*
 * Checks the text of a day box as it changes and turns it into a number when a query runs. check()
 * informs the user and names the text to show next; days() is silent and falls back to 1.
 */
#include "reminders/day_range.h"

#include "foundation/user_dialogs.h"

#include <QRegularExpression>

namespace dayrange {

Check check(const QString& text, int maximum, UserDialogs& dialogs)
{
    const QString hint = QStringLiteral("请输入1至%1之间的整数！").arg(maximum);
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(text).hasMatch()) {
        dialogs.inform(hint, QStringLiteral("提示"));
        return {QStringLiteral("1"), false};
    }
    bool ok = false;
    // Read as 64 bits, so "3000000000" still parses and then fails on the maximum.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // A run of digits too long for a number is still far out of range.
    if (!ok || n < 1 || n > maximum) {
        dialogs.inform(QStringLiteral("输入天数有误！\n") + hint, QStringLiteral("提示"));
        return {QStringLiteral("1"), true};
    }
    return {text, false};
}

// Sets no upper limit: "5000" gives 5000, while "", "abc", "0" and "-3" give 1.
int days(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 1 ? n : 1;
}

} // namespace dayrange
