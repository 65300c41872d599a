#pragma once
// Exact values written in the tests as text: dec("12.35").

#include "foundation/decimal.h"

#include <QString>
#include <QVariant>

namespace testsupport {

inline Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

/// dec() as a cell or parameter value.
inline QVariant decValue(const char* text)
{
    return QVariant::fromValue(dec(text));
}

} // namespace testsupport
