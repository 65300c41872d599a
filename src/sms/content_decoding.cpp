/*
 * Turns a reply body into plain bytes according to its content encoding, holding the output to a
 * byte limit. decodeContent picks the format, and inflateAll runs zlib over the body chunk by
 * chunk. Both return nothing on failure; the too-large flag is what tells an oversized body from a
 * corrupt one or an unknown encoding.
 */
#include "sms/content_decoding.h"

#include <zlib.h>

namespace {

// windowBits: 15 + 32 reads gzip and zlib streams alike; -15 a raw deflate stream.
std::optional<QByteArray> inflateAll(const QByteArray& body, int windowBits, qsizetype limit,
                                     bool* tooLarge)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = static_cast<uInt>(body.size());
    QByteArray out;
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        // A few bytes on the wire can unpack to gigabytes.
        if (out.size() > limit) {
            // Once inflateInit2 has succeeded, each way out has to release zlib's state.
            inflateEnd(&stream);
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break; // truncated stream
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END proves the stream was complete. A body cut short ends in Z_BUF_ERROR, and
    // what was unpacked so far is dropped.
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& encoding,
                                        qsizetype limit, bool* tooLarge)
{
    const QByteArray e = encoding.trimmed().toLower();
    if (e.isEmpty() || e == "identity") {
        if (body.size() <= limit)
            return body;
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    if (e == "gzip" || e == "x-gzip")
        return inflateAll(body, 15 + 32, limit, tooLarge);
    if (e == "deflate") { // servers send zlib streams and raw ones under this name
        bool zlibTooLarge = false;
        if (auto zlib = inflateAll(body, 15 + 32, limit, &zlibTooLarge))
            return zlib;
        // Too large means the data did unpack as a zlib or gzip stream, so the raw attempt below
        // is kept for input that failed to parse.
        if (zlibTooLarge) {
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        return inflateAll(body, -15, limit, tooLarge);
    }
    return std::nullopt;
}
