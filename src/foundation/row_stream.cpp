#include "foundation/row_stream.h"

#include "foundation/store.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

RowStream::RowStream(const Store& store) : m_store(&store) {}

RowStream::~RowStream()
{
    if (m_store)
        m_store->forgetStream(this);
}

int RowStream::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowStream::variant(int column) const
{
    switch (kind(column)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QVariant(integer(column));
    case Kind::Real:
    case Kind::Numeric:
    case Kind::Text:
        return QString::fromUtf8(bytes(column));
    case Kind::Bool: {
        const QByteArrayView b = bytes(column);
        return QVariant(!b.isEmpty() && (b[0] == 't' || b[0] == '1'));
    }
    case Kind::Date:
        return QDate::fromString(QString::fromLatin1(bytes(column)), Qt::ISODate);
    case Kind::Time:
        return QTime::fromString(QString::fromLatin1(bytes(column)), Qt::ISODateWithMs);
    case Kind::DateTime: {
        QString text = QString::fromLatin1(bytes(column));
        text.replace(u' ', u'T');
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    }
    case Kind::Bytes:
        return bytes(column).toByteArray();
    }
    return {};
}
