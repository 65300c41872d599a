#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

/// A Windows-style profile file ("[section]" and "key=value" lines).
/// Section and key names match without regard to letter case. Every call
/// reads the file afresh and every write rewrites it at once, so a value
/// written by one window is seen by the next read anywhere; lines the
/// program does not know survive a write.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    /// The value, or nothing when the key is absent (a present empty value is "").
    std::optional<QString> read(const QString& section, const QString& key) const;
    /// Writes the value, creating the section and key when needed.
    /// Returns false when the file cannot be written.
    bool write(const QString& section, const QString& key, const QString& value) const;
    /// Removes the key; nothing happens when it is absent.
    bool remove(const QString& section, const QString& key) const;

    /// One "key=value" line of a profile's text.
    struct Entry
    {
        QString section;
        QString key;
        QString value;
        int line = 0;        ///< 1-based
        int sectionLine = 0; ///< the line of its "[section]" (0: before any)
    };
    /// Every key line of the bytes of a profile file (decoded as read()
    /// decodes them), in order, for readers that report by line.
    static QList<Entry> entries(const QByteArray& bytes);

private:
    QString m_path;
};
