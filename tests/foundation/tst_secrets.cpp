/*
 * Exercises SecretStore, which turns a secret into "SB1:" text using a key file, and PasswordHash,
 * which makes and checks "A1$" password hashes. Helper functions take a stored text apart, change
 * one bit or character and put it back together, so that data rows can describe damaged input
 * precisely. The store tests work on real files in a temporary directory and look at the key
 * file's bytes and mode as well as at the returned values. The password tests mostly run tables of
 * stored texts against a fixed known hash, covering old clear-text entries too.
 */
#include "foundation/password_hash.h"
#include "foundation/secrets.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

// Builds a broken text from a valid one; the second store has its own key.
using Mangle = std::function<QString(const QString& valid, SecretStore& other)>;
// Registers the function type with Qt's meta-type system, which test data columns use to store a
// value and fetch it again.
Q_DECLARE_METATYPE(Mangle)

static const QString kSecret = QStringLiteral("短信密码 sms-Pass1");

// Computed with plain libsodium (Argon2id, interactive limits) and basenc, not
// with PasswordHash, so it pins the stored format: password "青禾2024".
static const QString kKnownHash =
    QStringLiteral("A1$OpEHxF7SGLZvIOlzDapEWw$pXbEA4eeZLxwk8N6ctweCA");

// URL-safe alphabet without '=' padding. Decoding and re-encoding must use the same options, or
// withPayload() would alter a text beyond the intended damage.
static constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Listed in base64url order, so a character's position equals its six-bit value; bumpChar()
// depends on that.
static const QString kAlphabet =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

// Drops the four characters of "SB1:" without checking them, so it must only be given text that
// came from protect().
static QByteArray payload(const QString& protectedText)
{
    return QByteArray::fromBase64(protectedText.mid(4).toLatin1(), kBase64);
}

static QString withPayload(const QByteArray& bytes)
{
    return QStringLiteral("SB1:") + QString::fromLatin1(bytes.toBase64(kBase64));
}

// Re-encodes after the flip, so the result is well-formed base64 and only the content is wrong.
// XOR with 1 changes the byte whatever its value was; index must lie inside the payload.
static QString flipByte(const QString& valid, qsizetype index)
{
    QByteArray bytes = payload(valid);
    bytes[index] = char(bytes[index] ^ 0x01);
    return withPayload(bytes);
}

// Replaces one base64 character by its neighbour in the alphabet.
static QString bumpChar(const QString& text, qsizetype index)
{
    QString out = text;
    // XOR with 1 flips the lowest of the six bits: 'F' (5) becomes 'E' (4), 'w' (48) becomes 'x'
    // (49). The character must be in the alphabet, since a failed lookup would give -1 and index
    // out of range.
    const qsizetype at = kAlphabet.indexOf(out.at(index));
    out[index] = kAlphabet.at(at ^ 1);
    return out;
}

static mode_t modeOf(const QString& path)
{
    // The struct keyword is required because the function stat() shares the name.
    struct stat info
    {
    };
    // A failed stat gives 0, which can't match the 0600 or 0700 the tests expect, so a missing
    // file shows up as a mismatch. The mask below removes the file type bits and keeps the
    // permission and special bits.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

static QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lets the test prove the file modes do not come from the caller's umask.
struct UmaskGuard
{
    // umask() sets the new mask and returns the old one, so one call does both. The mask belongs
    // to the whole process, hence the restore in the destructor, which also runs when a failing
    // QVERIFY returns early.
    explicit UmaskGuard(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskGuard() { ::umask(saved); }
    mode_t saved;
};

// Qt Test runs each private slot as a test and calls a matching _data() slot first to supply its
// rows. Every store test makes its own temporary directory, so no key file carries over between
// tests or rows. Because Q_OBJECT sits in a .cpp file, the moc output has to be included after the
// class.
class SecretsTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("hunter2");
        QTest::newRow("chinese") << QStringLiteral("青禾影楼数据库密码");
        // The explicit length 3 keeps the NUL and the 'b'; without it the conversion would stop
        // after 'a'.
        QTest::newRow("embedded nul") << QString::fromUtf8("a\0b", 3);
        QTest::newRow("long") << QStringLiteral("密码pass").repeated(300);
    }
    void roundTrip()
    {
        QFETCH(QString, secret);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString keyPath = dir.filePath(QStringLiteral("secret.key"));

        SecretStore writer(keyPath);
        const QString text = writer.protect(secret);
        QVERIFY(SecretStore::isProtected(text));
        // Every string contains the empty string, so the check would fail for the empty row.
        if (!secret.isEmpty())
            QVERIFY(!text.contains(secret));

        // A later run of the program reads it back through the key file.
        const SecretStore reader(keyPath);
        const auto back = reader.unprotect(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, secret);
    }

    void sameSecretGivesDifferentTexts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SecretStore store(dir.filePath(QStringLiteral("secret.key")));
        const QString first = store.protect(kSecret);
        const QString second = store.protect(kSecret);
        QVERIFY(first != second);
        // A failed unprotect becomes an empty string here, which differs from kSecret, so it ends
        // as a reported mismatch instead of reading an empty optional.
        QCOMPARE(store.unprotect(first).value_or(QString()), kSecret);
        QCOMPARE(store.unprotect(second).value_or(QString()), kSecret);
    }

    void rejectsGarbage_data()
    {
        QTest::addColumn<Mangle>("mangle");
        // The lambdas spell out QString as return type so that each returns a finished string,
        // even if Qt's string builder is switched on and '+' yields an expression referring to
        // temporaries.
        auto row = [](const char* name, Mangle m) { QTest::newRow(name) << m; };
        row("empty", [](const QString&, SecretStore&) -> QString { return QString(); });
        row("prefix only",
            [](const QString&, SecretStore&) -> QString { return QStringLiteral("SB1:"); });
        row("clear text", [](const QString&, SecretStore&) -> QString { return kSecret; });
        row("no prefix", [](const QString& v, SecretStore&) -> QString { return v.mid(4); });
        row("other prefix", [](const QString& v, SecretStore&) -> QString {
            return QStringLiteral("SB2:") + v.mid(4);
        });
        row("lower-case prefix", [](const QString& v, SecretStore&) -> QString {
            return QStringLiteral("sb1:") + v.mid(4);
        });
        // Swaps the character at index 10 and keeps the length, so only the foreign character can
        // give the text away. '+' belongs to standard base64 but not to the URL-safe form.
        row("character outside alphabet", [](const QString& v, SecretStore&) -> QString {
            return v.left(10) + u'+' + v.mid(11);
        });
        row("chinese character inside", [](const QString& v, SecretStore&) -> QString {
            return v.left(10) + u'密' + v.mid(11);
        });
        row("truncated by one character",
            [](const QString& v, SecretStore&) -> QString { return v.chopped(1); });
        row("truncated by one byte", [](const QString& v, SecretStore&) -> QString {
            return withPayload(payload(v).chopped(1));
        });
        // kSecret is 22 bytes in UTF-8 and its payload 62, which leaves 40 for nonce and tag. 39
        // bytes is the longest payload that can't hold both.
        row("shorter than nonce and tag", [](const QString& v, SecretStore&) -> QString {
            return withPayload(payload(v).left(39));
        });
        row("byte appended", [](const QString& v, SecretStore&) -> QString {
            return withPayload(payload(v) + '\0');
        });
        row("flipped nonce byte",
            [](const QString& v, SecretStore&) -> QString { return flipByte(v, 0); });
        row("flipped tag byte",
            [](const QString& v, SecretStore&) -> QString { return flipByte(v, 27); });
        // Index 45 lies past the 40 bytes of nonce and tag, so it hits the sixth ciphertext byte.
        row("flipped ciphertext byte",
            [](const QString& v, SecretStore&) -> QString { return flipByte(v, 45); });
        // Index 20 is base64 character 16 after the prefix, which holds the top six bits of
        // payload byte 12. Unlike the last-character row below, this changes a decoded byte.
        row("changed character",
            [](const QString& v, SecretStore&) -> QString { return bumpChar(v, 20); });
        // The payload of kSecret is 62 bytes, so the last character carries two
        // unused bits: flipping one leaves the bytes alone but changes the text.
        row("non-canonical last character",
            [](const QString& v, SecretStore&) -> QString { return bumpChar(v, v.size() - 1); });
        // This text is entirely well-formed, so only the key can make it fail.
        row("made under another key",
            [](const QString&, SecretStore& other) -> QString { return other.protect(kSecret); });
    }
    void rejectsGarbage()
    {
        QFETCH(Mangle, mangle);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SecretStore store(dir.filePath(QStringLiteral("secret.key")));
        SecretStore other(dir.filePath(QStringLiteral("other.key")));
        const QString valid = store.protect(kSecret);
        // Proves that the key exists and the untouched text is readable, so a later rejection must
        // come from the damage.
        QCOMPARE(store.unprotect(valid).value_or(QString()), kSecret);

        const QString garbage = mangle(valid, other);
        // Guards against a row that changes nothing and would then test the valid text.
        QVERIFY(garbage != valid);
        QVERIFY(!store.unprotect(garbage).has_value());
    }

    void keyFileIsPrivateAndKept()
    {
        // With a mask of 0 the system removes no permission bits, so 0600 and 0700 can only come
        // from the store. The guard needs a name, as an unnamed temporary would restore the mask
        // at once.
        const UmaskGuard umask(0);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Neither level exists yet, so the first protect() has to create the folders as well as
        // the key.
        const QString folder = dir.filePath(QStringLiteral("config/qinghe"));
        const QString keyPath = folder + QStringLiteral("/secret.key");
        SecretStore store(keyPath);

        const QString first = store.protect(kSecret);
        QCOMPARE(modeOf(keyPath), mode_t(0600));
        QCOMPARE(modeOf(folder), mode_t(0700));
        const QByteArray key = contentsOf(keyPath);
        QCOMPARE(key.size(), 32);

        // Later protects reuse the key, so earlier texts stay readable.
        const QString second = store.protect(QStringLiteral("x"));
        QCOMPARE(contentsOf(keyPath), key);
        QCOMPARE(store.unprotect(first).value_or(QString()), kSecret);
        QCOMPARE(store.unprotect(second).value_or(QString()), QStringLiteral("x"));
    }

    void unprotectNeverCreatesKey()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SecretStore other(dir.filePath(QStringLiteral("other.key")));
        const QString text = other.protect(kSecret);

        const QString keyPath = dir.filePath(QStringLiteral("secret.key"));
        // The text is valid under the other key, so unprotect() gets a plausible input and still
        // must not create a key file for it.
        const SecretStore store(keyPath);
        QVERIFY(!store.unprotect(text).has_value());
        QVERIFY(!QFile::exists(keyPath));
    }

    void wrongSizeKeyFile_data()
    {
        QTest::addColumn<int>("sizeChange");
        QTest::newRow("empty file") << -32;
        QTest::newRow("one byte short") << -1;
        QTest::newRow("one byte extra") << 1;
    }
    void wrongSizeKeyFile()
    {
        QFETCH(int, sizeChange);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString keyPath = dir.filePath(QStringLiteral("secret.key"));
        SecretStore store(keyPath);
        const QString old = store.protect(kSecret);

        // Damage the key, keeping its bytes where there are any, and open it up.
        const QByteArray key = contentsOf(keyPath);
        // For a 32-byte key, -32 leaves nothing, -1 leaves the first 31 bytes and 1 appends a 'Z'
        // to make 33.
        const QByteArray damaged =
            sizeChange < 0 ? key.left(32 + sizeChange) : key + QByteArray(sizeChange, 'Z');
        {
            // The inner scope closes the file, so the damaged bytes are on disk before the store
            // reads them.
            QFile file(keyPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(damaged), damaged.size());
        }
        QVERIFY(QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::ReadOther));
        // The same store object made this text, so it must notice the damaged file and not fall
        // back on a key remembered from protect().
        QVERIFY(!store.unprotect(old).has_value());

        const QString fresh = store.protect(QStringLiteral("新密码"));
        QCOMPARE(contentsOf(keyPath).size(), 32);
        // A new key is expected, not a repaired one: cutting the extra byte off the 33-byte file
        // would bring back the old key and fail here. The price is that texts made under the old
        // key stay unreadable, as the last check confirms.
        QVERIFY(contentsOf(keyPath) != key);
        QCOMPARE(modeOf(keyPath), mode_t(0600));
        QCOMPARE(store.unprotect(fresh).value_or(QString()), QStringLiteral("新密码"));
        QVERIFY(!store.unprotect(old).has_value());
    }

    void protectThrowsWhenKeyCannotBeStored()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A plain file where the key folder should be.
        const QString blocker = dir.filePath(QStringLiteral("qinghe"));
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The parent path is a regular file, so creating the key fails even for root, which a
        // permission-based setup would not ensure.
        SecretStore store(blocker + QStringLiteral("/secret.key"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.protect(kSecret));
        // Where protect() throws, unprotect() reports the same unusable key path by returning no
        // value.
        QVERIFY(!store.unprotect(QStringLiteral("SB1:AAAA")).has_value());
    }

    void passwordHashShape()
    {
        const QString password = QStringLiteral("青禾 pass-1");
        const QString first = PasswordHash::hash(password);
        QVERIFY(first.size() <= 50);
        // 3 characters of "A1$", 22 of salt, a '$' and 22 of hash: 16 bytes need 22 base64
        // characters without padding.
        QCOMPARE(first.size(), 48);
        QVERIFY(PasswordHash::isHashed(first));
        QVERIFY(!PasswordHash::needsRehash(first));
        QVERIFY(!first.contains(password));
        QVERIFY(PasswordHash::verify(password, first));
        QVERIFY(!PasswordHash::verify(QStringLiteral("青禾 Pass-1"), first));

        // A fresh salt each time.
        const QString second = PasswordHash::hash(password);
        // Characters 3 to 24 are the salt.
        QVERIFY(second.mid(3, 22) != first.mid(3, 22));
        QVERIFY(second != first);
        QVERIFY(PasswordHash::verify(password, second));
    }

    void passwordVerify_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        const QString right = QStringLiteral("青禾2024");
        QTest::newRow("known hash, right password") << right << kKnownHash << true;
        QTest::newRow("known hash, wrong password")
            << QStringLiteral("青禾2025") << kKnownHash << false;
        // A stored hash must not be compared as clear text, otherwise anyone holding the stored
        // text could log in with it.
        QTest::newRow("known hash given as password") << kKnownHash << kKnownHash << false;
        QTest::newRow("known hash, salt changed") << right << bumpChar(kKnownHash, 8) << false;
        QTest::newRow("known hash, hash changed") << right << bumpChar(kKnownHash, 30) << false;

        QTest::newRow("legacy match")
            << QStringLiteral("secret") << QStringLiteral("secret") << true;
        QTest::newRow("legacy chinese match")
            << QStringLiteral("密码8") << QStringLiteral("密码8") << true;
        QTest::newRow("legacy case differs")
            << QStringLiteral("secret") << QStringLiteral("Secret") << false;
        QTest::newRow("legacy trailing space")
            << QStringLiteral("secret ") << QStringLiteral("secret") << false;
        QTest::newRow("legacy prefix only")
            << QStringLiteral("sec") << QStringLiteral("secret") << false;
        QTest::newRow("legacy longer password")
            << QStringLiteral("secret1") << QStringLiteral("secret") << false;
        QTest::newRow("legacy same length")
            << QStringLiteral("secreT") << QStringLiteral("secret") << false;
        // Has the prefix but not the full shape, so it counts as an old clear-text password and
        // matches itself.
        QTest::newRow("legacy looks hashed but is not")
            << QStringLiteral("A1$short") << QStringLiteral("A1$short") << true;
        QTest::newRow("empty stored, empty password") << QString() << QString() << true;
        QTest::newRow("empty stored, some password") << QStringLiteral("x") << QString() << false;
        QTest::newRow("empty password, legacy stored")
            << QString() << QStringLiteral("secret") << false;
        QTest::newRow("empty password, known hash") << QString() << kKnownHash << false;
    }
    void passwordVerify()
    {
        QFETCH(QString, password);
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QCOMPARE(PasswordHash::verify(password, stored), expected);
    }

    void passwordIsHashed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("known hash") << kKnownHash << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("clear password") << QStringLiteral("secret") << false;
        QTest::newRow("prefix only") << QStringLiteral("A1$") << false;
        QTest::newRow("one character short") << kKnownHash.chopped(1) << false;
        QTest::newRow("one character extra") << kKnownHash + u'A' << false;
        QTest::newRow("trailing space") << kKnownHash + u' ' << false;
        QTest::newRow("lower-case prefix") << QStringLiteral("a1$") + kKnownHash.mid(3) << false;
        QTest::newRow("other version") << QStringLiteral("A2$") + kKnownHash.mid(3) << false;
        QString noSeparator = kKnownHash;
        // Index 25 is the '$' between salt and hash, so the length stays 48 and only the separator
        // is missing.
        noSeparator[25] = u'x';
        QTest::newRow("no separator") << noSeparator << false;
        QString moved = kKnownHash;
        // Moves '$' one place left, giving parts of 21 and 23 characters in an unchanged total
        // length. The order matters: the salt's last character is copied before it is overwritten.
        moved[25] = moved[24];
        moved[24] = u'$';
        QTest::newRow("separator moved") << moved << false;
        QString plus = kKnownHash;
        plus[4] = u'+';
        QTest::newRow("standard alphabet character") << plus << false;
        QString chinese = kKnownHash;
        chinese[30] = u'密';
        QTest::newRow("chinese character") << chinese << false;
        // 16 bytes leave four unused bits in the last character of each part.
        QTest::newRow("non-canonical salt") << bumpChar(kKnownHash, 24) << false;
        // The final 'A' becomes 'B', which sets an unused bit: the decoded bytes stay the same,
        // yet the text must be refused. Index 24 does the same to the salt, turning 'w' into 'x'.
        QTest::newRow("non-canonical hash") << bumpChar(kKnownHash, 47) << false;
    }
    void passwordIsHashed()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QCOMPARE(PasswordHash::isHashed(stored), expected);
        // Whatever isn't a well-formed hash needs rehashing, including the empty text and the
        // "A2$" form.
        QCOMPARE(PasswordHash::needsRehash(stored), !expected);
    }
};

QINGHE_TEST(SecretsTest)
#include "tst_secrets.moc"
