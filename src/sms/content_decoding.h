#pragma once

#include <QByteArray>
#include <optional>

/// The body of a reply sent with "Content-Encoding: gzip" or "deflate" (or
/// none), decompressed; nothing when it is not valid for its encoding.
std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& encoding);
