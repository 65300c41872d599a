#pragma once

// Small pieces shared by the secret store and the password hashes.

#include <QByteArray>
#include <QStringView>
#include <optional>

namespace sodium_support {

/// The base64 form both use: URL-safe, without padding.
inline constexpr auto base64Options =
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

/// sodium_init() once; throws std::runtime_error when libsodium cannot start.
void require();

/// Accepts only the exact text toBase64(base64Options) would give, so no two
/// texts decode to the same bytes and a changed character never goes unnoticed.
std::optional<QByteArray> decodeCanonical(QStringView text);

} // namespace sodium_support
