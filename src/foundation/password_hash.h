#pragma once

#include <QString>

/// Salted Argon2id hashes for employee passwords, short enough for the
/// 50-character password column: "A1$" + base64url(salt) + "$" +
/// base64url(hash), 48 characters.
class PasswordHash
{
public:
    /// A fresh salted hash of \a password. Throws std::runtime_error when
    /// libsodium cannot compute it (out of memory).
    static QString hash(const QString& password);

    /// True exactly when \a stored has the "A1$" form with the right lengths.
    static bool isHashed(const QString& stored);

    /// Checks \a password against a hashed value, or against a legacy clear
    /// value from an older data file (compared as text). An empty stored
    /// value matches only the empty password.
    static bool verify(const QString& password, const QString& stored);

    /// True for values still in legacy clear form; hash them on next login.
    static bool needsRehash(const QString& stored) { return !isHashed(stored); }
};
