#include "sms/form_encoding.h"

#include <QStringEncoder>

QByteArray percentEncodeFormBytes(QByteArrayView bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' ||
            byte == '_') {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        }
    }
    return out;
}

QByteArray encodeFormBody(const QList<FormField>& fields)
{
    QByteArray body;
    for (const FormField& field : fields) {
        if (!body.isEmpty())
            body.append('&');
        body.append(percentEncodeFormBytes(field.name));
        body.append('=');
        body.append(percentEncodeFormBytes(field.value));
    }
    return body;
}

QByteArray codePageBytes(const QString& text)
{
    // GB18030 writes every GBK character with the same bytes; it serves
    // where the converter library lacks the GBK name.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        encoder = QStringEncoder("GB18030");
    return encoder.encode(text);
}

QByteArray lowerCaseUtf8(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Bytes of multi-byte UTF-8 sequences are all 0x80 and above, so only
    // real ASCII letters are touched.
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}
