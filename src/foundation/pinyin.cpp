#include "foundation/pinyin.h"

#include <QByteArray>
#include <QStringEncoder>
#include <array>

namespace {

struct InitialRange
{
    int last; // inclusive upper end; each range starts after the previous one
    char letter;
};

constexpr int firstLevelStart = 45217;

// First-level GB2312 characters are ordered by pinyin, so each initial covers
// one run of codes. 0 marks the run that has no letter of its own.
constexpr std::array<InitialRange, 24> initialRanges{{
    {45252, 'A'}, {45760, 'B'}, {46317, 'C'}, {46825, 'D'}, {47009, 'E'}, {47296, 'F'},
    {47613, 'G'}, {48118, 'H'}, {49061, 'J'}, {49323, 'K'}, {49895, 'L'}, {50370, 'M'},
    {50613, 'N'}, {50621, 'O'}, {50905, 'P'}, {51386, 'Q'}, {51445, 'R'}, {52217, 'S'},
    {52697, 'T'}, {52979, 'W'}, {53640, 'X'}, {53688, 0},   {54480, 'Y'}, {55289, 'Z'},
}};

bool inGb2312Area(unsigned char byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

// The GB2312 code b1 * 256 + b2, or nullopt when the character has none.
std::optional<int> gb2312Code(QChar character)
{
    // A fresh encoder per character: the error flag is sticky, and opening
    // one is cheap (well under a microsecond). GBK agrees with GB2312 on the
    // GB2312 area, so it serves where only GBK is available.
    QStringEncoder encoder("GB2312");
    if (!encoder.isValid())
        encoder = QStringEncoder("GBK");
    if (!encoder.isValid())
        return std::nullopt;
    const QByteArray bytes = encoder.encode(QStringView(&character, 1));
    // Unencodable characters come out as a substitute that is itself a valid
    // code, so the error flag is the only reliable sign.
    if (encoder.hasError() || bytes.size() != 2)
        return std::nullopt;
    const auto b1 = static_cast<unsigned char>(bytes[0]);
    const auto b2 = static_cast<unsigned char>(bytes[1]);
    if (!inGb2312Area(b1) || !inGb2312Area(b2))
        return std::nullopt;
    return b1 * 256 + b2;
}

} // namespace

std::optional<QChar> pinyinInitialFromTable(QChar character)
{
    if (character.unicode() < 0x80 || character.isSurrogate())
        return std::nullopt;
    const std::optional<int> code = gb2312Code(character);
    if (!code || *code < firstLevelStart)
        return std::nullopt;
    for (const InitialRange& range : initialRanges) {
        if (*code <= range.last) {
            if (range.letter == 0)
                return std::nullopt;
            return QChar(QLatin1Char(range.letter));
        }
    }
    return std::nullopt;
}

std::optional<QChar> PinyinInitial(QChar character, const PinyinFallback& fallback)
{
    if (character.unicode() < 0x80 || character.isSurrogate())
        return std::nullopt;
    if (const std::optional<QChar> letter = pinyinInitialFromTable(character))
        return letter;
    if (!fallback)
        return std::nullopt;
    std::optional<QChar> letter = fallback(character);
    // Initials are upper case everywhere; the character table may not be.
    if (letter && letter->unicode() >= u'a' && letter->unicode() <= u'z')
        letter = letter->toUpper();
    return letter;
}

QString PinyinInitials(const QString& text, const PinyinFallback& fallback)
{
    QString initials;
    initials.reserve(text.size());
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            initials.append(character);
            continue;
        }
        if (const std::optional<QChar> letter = PinyinInitial(character, fallback))
            initials.append(*letter);
    }
    return initials;
}
