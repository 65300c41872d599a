#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

/// The one source of "today" and "now". Tests fix it; the program leaves it
/// on the system time.
class Clock
{
public:
    QDateTime now() const { return m_fixed ? *m_fixed : QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    void setFixed(const QDateTime& moment) { m_fixed = moment; }
    void setFixed(QDate day) { m_fixed = QDateTime(day, QTime(9, 0)); }
    void release() { m_fixed.reset(); }

private:
    std::optional<QDateTime> m_fixed;
};
