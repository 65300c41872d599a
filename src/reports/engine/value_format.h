#pragma once

#include "foundation/decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

/// How a report shows a value. A number pattern is made of "0", "#", ","
/// and "." ("0.00", "#0.00", "#,##0.00"); a date pattern uses Qt's letters
/// ("yyyy-MM-dd", "yyyy年M月d日", "hh:mm"). A pattern that does not fit the
/// value leaves the value's plain text.
QString formatReportValue(const QVariant& value, const QString& format = {});

/// The value as an exact number: Decimal, integers, doubles and numeric
/// text; null and blank text give 0; anything else nullopt.
std::optional<Decimal> reportNumber(const QVariant& value);

/// A date or date-time value, or ISO text of one; nullopt otherwise.
std::optional<QDateTime> reportDateTime(const QVariant& value);
