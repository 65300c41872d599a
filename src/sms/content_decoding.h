#pragma once

#include <QByteArray>
#include <optional>

/// The body of a reply sent with "Content-Encoding: gzip" or "deflate" (or
/// none), decompressed; nothing when it is not valid for its encoding, or
/// when it would come to more than \a limit bytes (then \a tooLarge is set).
std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& encoding,
                                        qsizetype limit, bool* tooLarge = nullptr);
