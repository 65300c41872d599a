/*
 * Reads and writes INI entries as text, addressed by the section and name in a SettingKey; flags
 * and numbers are conversions layered on value() and setValue().
 */
#include "foundation/settings.h"

Settings::Settings(QString iniPath) : m_file(std::move(iniPath)) {}

QString Settings::value(const SettingKey& key) const
{
    return value(key, QString::fromUtf8(key.defaultValue));
}

QString Settings::value(const SettingKey& key, const QString& fallback) const
{
    // The fallback replaces just a missing entry, not a stored text that is unusable.
    return m_file.read(QString::fromUtf8(key.section), QString::fromUtf8(key.key))
        .value_or(fallback);
}

bool Settings::contains(const SettingKey& key) const
{
    return m_file.read(QString::fromUtf8(key.section), QString::fromUtf8(key.key)).has_value();
}

bool Settings::flag(const SettingKey& key) const
{
    return value(key) == QLatin1String("T");
}

int Settings::number(const SettingKey& key, int fallback) const
{
    bool ok = false;
    const int stored = value(key).trimmed().toInt(&ok);
    if (ok)
        return stored;
    // Reached when the text is no integer: a stored "abc" with default "30" gives 30, with an
    // empty default the fallback.
    const int byDefault = QString::fromUtf8(key.defaultValue).toInt(&ok);
    return ok ? byDefault : fallback;
}

bool Settings::setValue(const SettingKey& key, const QString& value) const
{
    return m_file.write(QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}

bool Settings::setFlag(const SettingKey& key, bool on) const
{
    return setValue(key, flagText(on));
}

bool Settings::remove(const SettingKey& key) const
{
    return m_file.remove(QString::fromUtf8(key.section), QString::fromUtf8(key.key));
}
