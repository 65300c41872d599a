/*
 * Converts report values to numbers, moments and printed text. formatReportValue() sorts the
 * format into number or date pattern, asks reportNumber() or reportDateTime() for the value, and
 * falls back to the usual form of the value's type when the two do not fit. A mismatch therefore
 * prints the value plainly and is no error.
 */
#include "reports/engine/value_format.h"

#include <QDateTime>
#include <stdexcept>

namespace {

// Accepts only 0, #, comma and at most one point, with at least one digit place: "#,##0.00"
// passes, ",." and "0.0.0" do not.
bool isNumberPattern(const QString& format)
{
    if (format.isEmpty())
        return false;
    bool digit = false;
    for (const QChar c : format) {
        if (c == u'0' || c == u'#')
            digit = true;
        else if (c != u',' && c != u'.')
            return false;
    }
    return digit && format.count(u'.') <= 1;
}

// One date or time letter anywhere is enough, so literal text may stand around it, as in
// "yyyy年M月".
bool isDatePattern(const QString& format)
{
    for (const QChar c : format)
        if (c == u'y' || c == u'M' || c == u'd' || c == u'h' || c == u'H' || c == u'm' || c == u's')
            return true;
    return false;
}

} // namespace

// Null and blank text count as Decimal(), so empty fields do not stop a calculation; nullopt means
// the value is no number.
std::optional<Decimal> reportNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Decimal();
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return Decimal();
        return Decimal::parse(text);
    }
    // Refused before fromVariant(), so a flag or a date is not taken for a number.
    if (type == QMetaType::Bool || type == QMetaType::QDate || type == QMetaType::QDateTime)
        return std::nullopt;
    try {
        return Decimal::fromVariant(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> reportDateTime(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? std::optional(value.toDate().startOfDay()) : std::nullopt;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? std::optional(value.toDateTime()) : std::nullopt;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Cheap test that turns away most ordinary text before parsing.
        if (text.size() < 8 || !text.at(0).isDigit())
            return std::nullopt;
        // Ten characters is the length of "2024-03-05", which becomes the start of that day;
        // longer text has to be an ISO date with time.
        if (text.size() == 10) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                return d.startOfDay();
        }
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (dt.isValid())
            return dt;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString formatReportValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    if (!format.isEmpty()) {
        if (isNumberPattern(format)) {
            // reportNumber() would turn blank text into Decimal() and print a number where the
            // field is empty.
            if (type == QMetaType::QString && value.toString().trimmed().isEmpty())
                return {};
            // Text such as "abc" under "0.00" gives no number and goes on to print as "abc".
            if (const auto number = reportNumber(value))
                return number->format(format);
        } else if (isDatePattern(format)) {
            if (const auto moment = reportDateTime(value))
                return moment->toString(format);
        }
    }
    switch (type) {
    case QMetaType::QString:
        // Unformatted text is not read as a number, so "007" keeps its zeros.
        return value.toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a plain date: 2024-03-05 00:00:00 prints as
        // "2024-03-05".
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        break;
    }
    if (const auto number = reportNumber(value))
        return number->toString();
    return value.toString();
}
