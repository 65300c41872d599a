/*
 * Starts libsodium once and accepts base64 text only if encoding the decoded bytes gives the same
 * text back.
 */
#include "foundation/sodium_support.h"

#include <sodium.h>
#include <stdexcept>

namespace sodium_support {

void require()
{
    // The first result is kept, so after a failed start each later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

std::optional<QByteArray> decodeCanonical(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return std::nullopt;
    }
    const QByteArray ascii = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(
        ascii, base64Options | QByteArray::AbortOnBase64DecodingErrors);
    // Refuses stray trailing bits: "QR" holds the same byte as "QQ", which is what encoding gives
    // back.
    if (!decoded || decoded.decoded.toBase64(base64Options) != ascii)
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace sodium_support
