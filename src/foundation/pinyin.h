#pragma once

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

/// Looks up a Chinese character that the built-in table does not know (for
/// example in the character table of the database) and returns the first
/// letter of its pinyin, or nullopt when it is unknown too.
using PinyinFallback = std::function<std::optional<QChar>(QChar character)>;

/// Upper-case pinyin initial of a first-level GB2312 character, from the code
/// ranges of that level. Nullopt for anything else: symbols, second-level
/// characters, GBK-only characters, characters GB2312 cannot encode.
std::optional<QChar> pinyinInitialFromTable(QChar character);

/// Pinyin initial of one Chinese character: the table first, then the
/// fallback (if set). ASCII is not a Chinese character and gives nullopt;
/// so does half of a surrogate pair. A lower-case letter from the fallback
/// is returned in upper case.
std::optional<QChar> PinyinInitial(QChar character, const PinyinFallback& fallback);

/// Search initials of a name: ASCII is copied unchanged, every other
/// character is replaced by its pinyin initial or dropped when it has none.
/// Characters outside the BMP (emoji) are dropped.
QString PinyinInitials(const QString& text, const PinyinFallback& fallback = {});
