#include "masterdata/product_code.h"

namespace {

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The digits plus one, done on the text so that no length of code overflows;
// "0099" gives "0100", "99" gives "100".
QString plusOne(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return QStringLiteral("1") + digits;
}

} // namespace

QString ProposeProductCode(const QString& category, const std::optional<QString>& lastCode)
{
    if (!lastCode)
        return category + QStringLiteral("0001");
    const QString& last = *lastCode;
    if (last.startsWith(category, Qt::CaseInsensitive)) {
        const QString rest = last.mid(category.size());
        if (!isDigits(rest))
            return {};
        // The numbered part keeps its width: a carry out of it is dropped.
        return category + plusOne(rest).right(rest.size());
    }
    if (!isDigits(last))
        return {};
    return plusOne(last);
}
