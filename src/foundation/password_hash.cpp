/*
 * Turns passwords into salted Argon2id strings and checks a password against such a string or an
 * older clear value. hash() draws a salt, derives 16 bytes and joins both as base64 text. verify()
 * goes the other way: parse() recovers the salt, derive() repeats the computation with it, and the
 * results are compared in constant time. Whatever parse() does not accept is treated as clear
 * text, so its checks also decide which comparison is used.
 */
#include "foundation/password_hash.h"

#include "foundation/sodium_support.h"
#include <optional>

#include <sodium.h>
#include <stdexcept>

// "A1" pins these parameters: stored hashes carry no cost settings, so a
// change here needs a new prefix, not a silent edit.
static constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
static constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// If libsodium's interactive limits ever differed, existing "A1" hashes would no longer verify;
// the build stops here instead.
static_assert(kOpsLimit == 2 && kMemLimit == 64 * 1024 * 1024);
static_assert(crypto_pwhash_SALTBYTES == 16);

static constexpr qsizetype kHashBytes = 16;
static constexpr qsizetype kEncodedPart = 22; // base64 of 16 bytes without padding
static const QLatin1StringView kPrefix("A1$");
static constexpr qsizetype kEncodedSize = 3 + kEncodedPart + 1 + kEncodedPart;

namespace {
struct StoredHash
{
    QByteArray salt;
    QByteArray hash;
};
} // namespace

static std::optional<StoredHash> parse(const QString& stored)
{
    // The layout is 3 + 22 + 1 + 22 = 48 characters, with the second "$" at index 25 and the hash
    // from index 26. Checking the size first keeps at() within the string.
    if (stored.size() != kEncodedSize || !stored.startsWith(kPrefix) ||
        stored.at(kPrefix.size() + kEncodedPart) != u'$')
        return std::nullopt;
    const QStringView view(stored);
    auto salt = sodium_support::decodeCanonical(view.mid(kPrefix.size(), kEncodedPart));
    auto hash = sodium_support::decodeCanonical(view.mid(kPrefix.size() + kEncodedPart + 1));
    if (!salt || !hash || salt->size() != qsizetype(crypto_pwhash_SALTBYTES) ||
        hash->size() != kHashBytes)
        return std::nullopt;
    return StoredHash{std::move(*salt), std::move(*hash)};
}

// Argon2id of the UTF-8 password; false only when libsodium runs out of memory.
static bool derive(const QString& password, const QByteArray& salt, unsigned char* out)
{
    QByteArray utf8 = password.toUtf8();
    const int rc = crypto_pwhash(out, kHashBytes, utf8.constData(), quint64(utf8.size()),
                                 reinterpret_cast<const unsigned char*>(salt.constData()),
                                 kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return rc == 0;
}

// The salt is new on each call, so the same password gives a different string every time; compare
// through verify(), not by text.
QString PasswordHash::hash(const QString& password)
{
    sodium_support::require();
    QByteArray salt(qsizetype(crypto_pwhash_SALTBYTES), Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (!derive(password, salt, reinterpret_cast<unsigned char*>(out.data())))
        throw std::runtime_error("cannot compute the password hash");
    return kPrefix + QString::fromLatin1(salt.toBase64(sodium_support::base64Options)) + u'$' +
           QString::fromLatin1(out.toBase64(sodium_support::base64Options));
}

bool PasswordHash::isHashed(const QString& stored)
{
    return parse(stored).has_value();
}

bool PasswordHash::verify(const QString& password, const QString& stored)
{
    if (const auto parts = parse(stored)) {
        // A libsodium that cannot be initialised counts as a failed check, so callers get false
        // and no exception.
        try {
            sodium_support::require();
        } catch (const std::runtime_error&) {
            return false;
        }
        unsigned char out[kHashBytes];
        const bool ok = derive(password, parts->salt, out) &&
                        sodium_memcmp(out, parts->hash.constData(), kHashBytes) == 0;
        sodium_memzero(out, sizeof out);
        return ok;
    }

    // Legacy clear value: same length first, then every byte in constant time.
    QByteArray given = password.toUtf8();
    QByteArray kept = stored.toUtf8();
    bool same = given.size() == kept.size();
    // Two empty values already match by length and have no bytes to compare.
    if (same && !given.isEmpty())
        same = sodium_memcmp(given.constData(), kept.constData(), size_t(given.size())) == 0;
    sodium_memzero(given.data(), size_t(given.size()));
    sodium_memzero(kept.data(), size_t(kept.size()));
    return same;
}
