/*
 * Validates typed numbers and fits text to the fixed columns of a receipt printer. IsNumberText
 * narrows what IsDigitsText accepts. printerColumns and PadText step through UTF-16 text one whole
 * character at a time, so a surrogate pair is measured and cut as a unit. They share one width
 * rule, so padded text measures exactly the width asked for.
 */
#include "foundation/text_checks.h"

#include <QStringView>

namespace {

bool isAsciiDigit(QChar character)
{
    // QChar::isDigit would also accept the digits of other scripts, such as full-width ones.
    return character.unicode() >= u'0' && character.unicode() <= u'9';
}

int columnsOf(QStringView character)
{
    // A surrogate pair arrives as two units and so takes two columns, as one wide character does.
    return character.size() == 1 && character.front().unicode() < 0x80 ? 1 : 2;
}

// Length of the character starting at `index`: 2 for a surrogate pair.
qsizetype characterLengthAt(const QString& text, qsizetype index)
{
    // An unpaired surrogate counts as a character of one unit, so a caller's loop still moves on.
    // The index must lie inside the text.
    if (text.at(index).isHighSurrogate() && index + 1 < text.size() &&
        text.at(index + 1).isLowSurrogate())
        return 2;
    return 1;
}

// Length of the character ending just before `end`.
qsizetype characterLengthBefore(const QString& text, qsizetype end)
{
    if (text.at(end - 1).isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
        return 2;
    return 1;
}

} // namespace

bool IsNumberText(const QString& text)
{
    if (!IsDigitsText(text))
        return false;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return true;
    if (text.indexOf(QLatin1Char('.'), point + 1) >= 0)
        return false;
    return QStringView(text).left(point).count(QLatin1Char('0')) <= 1;
}

bool IsDigitsText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (!isAsciiDigit(character) && character != QLatin1Char('.'))
            return false;
    }
    return true;
}

int printerColumns(const QString& text)
{
    int columns = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLengthAt(text, i);
        columns += columnsOf(QStringView(text).mid(i, length));
        i += length;
    }
    return columns;
}

QString PadText(const QString& text, int width, const QString& align)
{
    if (width <= 0)
        return text;
    QString result;
    result.reserve(width);
    int columns = 0;
    if (align == QLatin1String("L")) {
        for (qsizetype i = 0; i < text.size() && columns < width;) {
            const qsizetype length = characterLengthAt(text, i);
            const QStringView character = QStringView(text).mid(i, length);
            // With width 5, "ab中文" keeps "ab中" at 4 columns; the next character would make 6, so
            // one space fills the rest.
            if (columns + columnsOf(character) > width)
                break;
            result.append(character);
            columns += columnsOf(character);
            i += length;
        }
        result.append(QString(width - columns, QLatin1Char(' ')));
        return result;
    }
    // Right alignment keeps the end of the text, so walk it backwards.
    qsizetype start = text.size();
    while (start > 0 && columns < width) {
        const qsizetype length = characterLengthBefore(text, start);
        const int characterColumns = columnsOf(QStringView(text).mid(start - length, length));
        // With width 3, "中文" keeps only "文", and one space goes in front of it.
        if (columns + characterColumns > width)
            break;
        start -= length;
        columns += characterColumns;
    }
    result.append(QString(width - columns, QLatin1Char(' ')));
    result.append(QStringView(text).mid(start));
    return result;
}
