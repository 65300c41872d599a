/*
 * Reads and edits profile files as lists of text lines. Each read or edit loads the whole file,
 * decodes it and lets locate() find the section and key by line index; an edit then changes the
 * list and saves all of it. Because lines stay plain text, comments and unknown entries pass
 * through an edit. The object holds nothing between calls but the path.
 */
#include "foundation/ini_file.h"

#include "foundation/private_files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Profile files written on the studio's Windows machines are in the system
// code page; ours are UTF-8. Anything that is not valid UTF-8 is read as GBK.
QStringList decodeLines(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // The flag is set while the conversion to QString above runs, so it has to be tested after
    // that.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK");
        if (gbk.isValid())
            text = gbk(bytes);
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    // Text ending in a line break splits into one empty piece too many: "a\nb\n" gives "a", "b"
    // and "". An empty file ends up with no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeLines(file.readAll());
}

bool writeLines(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    // QSaveFile puts the new content in place only at commit(), so this has to be asked before
    // then; afterwards the path exists either way.
    const bool created = !QFile::exists(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Settings hold protected passwords and the database's address; a file
    // already there keeps the mode it has.
    if (created && !file.setPermissions(private_files::OwnerOnly))
        return false;
    QByteArray bytes;
    for (const QString& line : lines) {
        // Output is UTF-8 with Windows line ends, so a file read as GBK changes encoding at its
        // first edit.
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    file.write(bytes);
    // commit() also fails when an earlier write() did, so that result needs no check of its own.
    return file.commit();
}

std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// The key and value of a "key=value" line; nothing for comments and others.
std::optional<std::pair<QString, QString>> keyAndValue(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(u';') || t.startsWith(u'#'))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    // Only the first "=" separates: "a=b=c" gives the key "a" and the value "b=c".
    return std::pair{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

bool isKeyLine(const QString& line, const QString& key, QString* value = nullptr)
{
    const auto entry = keyAndValue(line);
    if (!entry || entry->first.compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = entry->second;
    return true;
}

struct Location
{
    qsizetype sectionLine = -1; // index of the "[section]" line
    qsizetype sectionEnd = -1;  // index after the last line of the section
    qsizetype keyLine = -1;
};

// The search ends at the header after the matching section, so where a section name occurs twice
// only the first block counts, and within it the first matching key.
Location locate(const QStringList& lines, const QString& section, const QString& key)
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (inSection) {
                loc.sectionEnd = i;
                return loc;
            }
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                loc.sectionLine = i;
            continue;
        }
        if (inSection && loc.keyLine < 0 && isKeyLine(lines[i], key))
            loc.keyLine = i;
    }
    if (inSection)
        loc.sectionEnd = lines.size();
    return loc;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

std::optional<QString> IniFile::read(const QString& section, const QString& key) const
{
    const QStringList lines = readLines(m_path);
    const Location loc = locate(lines, section, key);
    if (loc.keyLine < 0)
        return std::nullopt;
    QString value;
    isKeyLine(lines[loc.keyLine], key, &value);
    return value;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) const
{
    QStringList lines = readLines(m_path);
    const Location loc = locate(lines, section, key);
    const QString entry = key + u'=' + value;
    if (loc.keyLine >= 0) {
        // Keep the spelling the file already uses for the key.
        const QString& old = lines[loc.keyLine];
        // Indentation and spaces around "=" are dropped: " Port = 1" becomes "Port=2".
        lines[loc.keyLine] = old.left(old.indexOf(u'=')).trimmed() + u'=' + value;
    } else if (loc.sectionLine >= 0) {
        // For the lines "[a]", "x=1", "", "[b]" and a new key in "a", this starts at 3, steps back
        // over the blank line to 2, and the entry lands right after "x=1".
        qsizetype at = loc.sectionEnd;
        while (at > loc.sectionLine + 1 && lines[at - 1].trimmed().isEmpty())
            --at; // keep the blank line that separates sections after the new key
        lines.insert(at, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << entry;
    }
    return writeLines(m_path, lines);
}

// Unlike read(), this also lists repeated sections and keys, each with its own line number.
QList<IniFile::Entry> IniFile::entries(const QByteArray& bytes)
{
    QList<Entry> result;
    QString section;
    int sectionLine = 0;
    const QStringList lines = decodeLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            section = *name;
            sectionLine = int(i + 1);
        } else if (const auto entry = keyAndValue(lines[i])) {
            result.append({section, entry->first, entry->second, int(i + 1), sectionLine});
        }
    }
    return result;
}

bool IniFile::remove(const QString& section, const QString& key) const
{
    QStringList lines = readLines(m_path);
    const Location loc = locate(lines, section, key);
    // An absent key counts as success and the file is not rewritten.
    if (loc.keyLine < 0)
        return true;
    // The section header stays, even when this was its last key.
    lines.removeAt(loc.keyLine);
    return writeLines(m_path, lines);
}
