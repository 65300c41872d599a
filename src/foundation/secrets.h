#pragma once

#include <QString>
#include <optional>

/// Keeps short secrets (remembered login, SMS account, database password) in
/// settings files in a reversible but protected form. The key is a random
/// per-user secretbox key in a 0600 file; whoever can read that file can read
/// the secrets, which is the point: nothing is stored in the clear.
class SecretStore
{
public:
    /// Uses (and on first protect() creates) the key in \a keyFilePath.
    explicit SecretStore(QString keyFilePath);

    /// The per-user key file under the generic config folder.
    static QString defaultKeyFilePath();

    QString keyFilePath() const { return m_keyFilePath; }

    /// Encrypts \a secret under the key as "SB1:" + base64url(nonce + box).
    /// Creates the key file if it is missing or has the wrong size (values
    /// protected under a replaced key are lost). Throws std::runtime_error
    /// when no key can be read or stored.
    QString protect(const QString& secret);

    /// The secret behind \a stored, or nullopt when \a stored is not an
    /// intact "SB1:" text made with this key. Never creates the key file.
    std::optional<QString> unprotect(const QString& stored) const;

    /// True when \a stored carries the protected prefix (it may still fail
    /// to unprotect).
    static bool isProtected(const QString& stored);

private:
    QString m_keyFilePath;
};
