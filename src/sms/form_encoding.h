#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

/// One name=value pair of a form body. The value is already in the bytes the
/// receiver expects (UTF-8 or the studio's code page); the body encoding only
/// escapes them.
struct FormField
{
    QByteArray name;
    QByteArray value;
};

/// Escapes every byte for a form body: ASCII letters, digits and "*-._" stay,
/// a space becomes "+", every other byte becomes "%XX" (upper-case hex).
QByteArray percentEncodeFormBytes(QByteArrayView bytes);

/// "name=value&name=value…" in the order given, names and values escaped.
QByteArray encodeFormBody(const QList<FormField>& fields);

/// The text in the studio's code page (GBK), as the program's data is kept.
QByteArray codePageBytes(const QString& text);

/// The text as UTF-8 with the ASCII letters A to Z turned to lower case;
/// every other byte (Chinese text, full-width letters) is left as it is.
QByteArray lowerCaseUtf8(const QString& text);
