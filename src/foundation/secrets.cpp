/*
 * Encrypts short texts with libsodium's secretbox under a key held in a file, and turns them back.
 * protect() reads the key, or makes one first, and packs nonce, tag and ciphertext into one buffer
 * that becomes prefixed base64; unprotect() takes the same layout apart. The key is read from disk
 * again on each call, so the object keeps just the path. Failure to get a key throws in protect(),
 * while unprotect() reports it as nullopt.
 */
#include "foundation/secrets.h"

#include "foundation/sodium_support.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cstring>

#include <sodium.h>
#include <stdexcept>

static const QLatin1StringView kPrefix("SB1:");

// Turns the exception of require() into false, so that unprotect() can answer nullopt where
// protect() lets the exception reach its caller.
static bool sodiumReady()
{
    try {
        sodium_support::require();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

namespace {
// Holds key material and wipes it on every way out.
struct SecretKey
{
    unsigned char bytes[crypto_secretbox_KEYBYTES];
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
};
} // namespace

// A key file of any other size than a secretbox key is treated as unreadable.
static bool readKey(const QString& path, SecretKey& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte longer than a key, so that an oversized file shows: with 32-byte keys, a longer
    // file reads as 33 bytes and fails the size test below.
    char buffer[crypto_secretbox_KEYBYTES + 1];
    const qint64 got = file.read(buffer, sizeof buffer);
    const bool ok = got == qint64(crypto_secretbox_KEYBYTES);
    if (ok)
        memcpy(key.bytes, buffer, crypto_secretbox_KEYBYTES);
    sodium_memzero(buffer, sizeof buffer);
    return ok;
}

static void createKey(const QString& path, SecretKey& key)
{
    const QDir dir = QFileInfo(path).absoluteDir();
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath()))
            throw std::runtime_error("cannot create the folder for the secret key");
        QFile::setPermissions(dir.absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    randombytes_buf(key.bytes, sizeof key.bytes);
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed or
    // short write leaves an earlier key file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the secret key file");
    // The temporary file must be private before the key goes into it.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        file.cancelWriting();
        throw std::runtime_error("cannot restrict the secret key file");
    }
    const qint64 written = file.write(reinterpret_cast<const char*>(key.bytes), sizeof key.bytes);
    if (written != qint64(sizeof key.bytes) || !file.commit())
        throw std::runtime_error("cannot write the secret key file");
}

SecretStore::SecretStore(QString keyFilePath) : m_keyFilePath(std::move(keyFilePath)) {}

QString SecretStore::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qinghe/secret.key");
}

QString SecretStore::protect(const QString& secret)
{
    sodium_support::require();
    SecretKey key;
    if (!readKey(m_keyFilePath, key))
        createKey(m_keyFilePath, key);

    QByteArray plain = secret.toUtf8();
    // Nonce (24 bytes), tag (16), then ciphertext as long as the plain text: a 10-byte secret
    // takes 50 bytes. The calls below fill the whole buffer.
    QByteArray box(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                       plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // The nonce must be fresh for each message, since reuse under one key breaks secretbox's
    // secrecy. It also makes equal secrets give different texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce, key.bytes);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return kPrefix + QString::fromLatin1(box.toBase64(sodium_support::base64Options));
}

std::optional<QString> SecretStore::unprotect(const QString& stored) const
{
    if (!isProtected(stored) || !sodiumReady())
        return std::nullopt;
    const auto box = sodium_support::decodeCanonical(QStringView(stored).mid(kPrefix.size()));
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the size of the plain buffer below from going negative. Exactly 40 bytes pass: that is
    // an encrypted empty text.
    if (!box || box->size() < overhead)
        return std::nullopt;

    SecretKey key;
    if (!readKey(m_keyFilePath, key))
        return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(box->constData());
    QByteArray plain(box->size() - overhead, Qt::Uninitialized);
    // The tag is checked here, so a changed byte or another key gives a nonzero result and leaves
    // the returned optional empty.
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
        quint64(box->size()) - crypto_secretbox_NONCEBYTES, nonce, key.bytes);
    std::optional<QString> result;
    if (rc == 0)
        result = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return result;
}

bool SecretStore::isProtected(const QString& stored)
{
    return stored.startsWith(kPrefix);
}
