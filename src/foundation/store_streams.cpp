// Store::openStream: a SELECT stepped with the engine's own library on the
// connection Qt's driver opened, so that a long list costs what the engine
// costs and not a second copy of every value.
#include "foundation/row_stream.h"
#include "foundation/store.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <deque>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {

const QString NotConnected = QStringLiteral("数据库没有连接");

// The driver's handle names its type by the engine's struct ("sqlite3*",
// "pg_conn*" behind libpq's PGconn typedef).
template <typename Handle>
Handle* driverHandle(const QSqlDatabase& db, std::initializer_list<const char*> typeNames)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid())
        return nullptr;
    if (std::none_of(typeNames.begin(), typeNames.end(),
                     [&](const char* name) { return qstrcmp(handle.typeName(), name) == 0; }))
        return nullptr;
    return *static_cast<Handle* const*>(handle.constData());
}

// --- SQLite ---------------------------------------------------------------------

// Bound as the Qt driver binds them, so that both ways compare alike.
int bindSqlite(sqlite3_stmt* stmt, int at, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, at);
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return sqlite3_bind_blob(stmt, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, at, value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, at, value.toDouble());
    default: {
        QString text;
        if (value.metaType().id() == QMetaType::QDateTime)
            text = value.toDateTime().toString(Qt::ISODateWithMs);
        else if (value.metaType().id() == QMetaType::QTime)
            text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        else
            text = value.toString();
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

class SqliteRowStream : public RowStream
{
public:
    SqliteRowStream(const Store& store, sqlite3* db) : RowStream(store), m_db(db) {}
    ~SqliteRowStream() override { sqlite3_finalize(m_stmt); }

    void prepare(const QString& sql, const QVariantList& params)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            fail();
        if (!m_stmt)
            throw StoreError(QStringLiteral("空的查询语句"));
        if (sqlite3_bind_parameter_count(m_stmt) != params.size())
            throw StoreError(QStringLiteral("参数个数不正确"));
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params[i]);
        const int columns = sqlite3_column_count(m_stmt);
        for (int c = 0; c < columns; ++c)
            m_names << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
    }

    bool next() override
    {
        if (!m_stmt) {
            if (!m_error.isEmpty())
                throw StoreError(m_error);
            return false;
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            return false;
        }
        fail();
        return false;
    }

    Kind kind(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_TEXT:
            return Kind::Text;
        case SQLITE_BLOB:
            return Kind::Bytes;
        default:
            return Kind::Null;
        }
    }

    QByteArrayView bytes(int column) const override
    {
        const void* data = sqlite3_column_type(m_stmt, column) == SQLITE_BLOB
                               ? sqlite3_column_blob(m_stmt, column)
                               : static_cast<const void*>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
    }

    qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }

protected:
    void detach() override
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_error = NotConnected;
        m_store = nullptr;
    }

private:
    [[noreturn]] void fail()
    {
        QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_error = why.isEmpty() ? QStringLiteral("未知的数据库错误") : why;
        throw StoreError(m_error);
    }

    void bind(int at, const QVariant& value)
    {
        if (bindSqlite(m_stmt, at, value) != SQLITE_OK)
            fail();
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};

// --- PostgreSQL -------------------------------------------------------------------

// "?" placeholders become $1, $2 …; quoted texts, names and comments keep theirs.
QByteArray numberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() - 1 : end;
            out += QStringView(sql).mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? sql.size() - 1 : end;
            out += QStringView(sql).mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'?') {
            out += u'$' + QString::number(++number);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

QByteArray pgText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QByteArray:
        return "\\x" + value.toByteArray().toHex();
    default:
        return value.toString().toUtf8();
    }
}

class PgRowStream : public RowStream
{
public:
    PgRowStream(const Store& store, PGconn* conn) : RowStream(store), m_conn(conn) {}
    ~PgRowStream() override
    {
        PQclear(m_row);
        for (PGresult* r : m_kept)
            PQclear(r);
        if (m_live) {
            // A list closed before its end: outside a transaction the server
            // may stop sending; inside one a cancel would spoil it.
            if (m_store && m_store->transactionDepth() == 0)
                if (PGcancel* cancel = PQgetCancel(m_conn)) {
                    char why[256];
                    PQcancel(cancel, why, sizeof why);
                    PQfreeCancel(cancel);
                }
            while (PGresult* r = PQgetResult(m_conn))
                PQclear(r);
        }
    }

    void send(const QString& sql, const QVariantList& params)
    {
        const QByteArray text = numberedPlaceholders(sql);
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        values.reserve(size_t(params.size()));
        for (const QVariant& p : params) {
            if (p.isNull()) {
                values.emplace_back();
                pointers.push_back(nullptr);
            } else {
                values.push_back(pgText(p));
                pointers.push_back(values.back().constData());
            }
        }
        if (!PQsendQueryParams(m_conn, text.constData(), int(params.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0))
            throw StoreError(connectionError());
        m_live = true;
        PQsetSingleRowMode(m_conn);
        m_ahead = pull();
        if (m_failed)
            throw StoreError(m_error);
    }

    bool next() override
    {
        PQclear(m_row);
        m_row = nullptr;
        if (m_ahead) {
            m_row = m_ahead;
            m_ahead = nullptr;
        } else if (!m_kept.empty()) {
            m_row = m_kept.front();
            m_kept.pop_front();
        } else if (m_live) {
            m_row = pull();
        }
        if (!m_row && m_failed)
            throw StoreError(m_error);
        return m_row != nullptr;
    }

    Kind kind(int column) const override
    {
        if (PQgetisnull(m_row, 0, column))
            return Kind::Null;
        switch (PQftype(m_row, column)) {
        case 16: // bool
            return Kind::Bool;
        case 20: // int8
        case 21: // int2
        case 23: // int4
        case 26: // oid
            return Kind::Integer;
        case 700: // float4
        case 701: // float8
            return Kind::Real;
        case 1700: // numeric
            return Kind::Numeric;
        case 1082:
            return Kind::Date;
        case 1083:
            return Kind::Time;
        case 1114:
        case 1184:
            return Kind::DateTime;
        default:
            return Kind::Text;
        }
    }

    QByteArrayView bytes(int column) const override
    {
        return QByteArrayView(PQgetvalue(m_row, 0, column), PQgetlength(m_row, 0, column));
    }

    qint64 integer(int column) const override
    {
        return QByteArrayView(PQgetvalue(m_row, 0, column)).toLongLong();
    }

protected:
    void settle() override
    {
        while (m_live)
            if (PGresult* r = pull())
                m_kept.push_back(r);
    }

    void detach() override
    {
        settle();
        for (PGresult* r : m_kept)
            PQclear(r);
        m_kept.clear();
        PQclear(m_ahead);
        m_ahead = nullptr;
        m_failed = true;
        m_error = NotConnected;
        m_store = nullptr;
    }

private:
    QString connectionError() const
    {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        return why.isEmpty() ? QStringLiteral("未知的数据库错误") : why;
    }

    // The next row of the result, or nullptr at its end (or failure).
    PGresult* pull()
    {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            m_live = false;
            return nullptr;
        }
        if (m_names.isEmpty())
            for (int c = 0; c < PQnfields(r); ++c)
                m_names << QString::fromUtf8(PQfname(r, c));
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE)
            return r;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const QString why = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
            m_error = why.isEmpty() ? connectionError() : why;
            m_failed = true;
        }
        PQclear(r);
        while (PGresult* rest = PQgetResult(m_conn))
            PQclear(rest);
        m_live = false;
        return nullptr;
    }

    PGconn* m_conn;
    PGresult* m_row = nullptr;
    PGresult* m_ahead = nullptr;
    std::deque<PGresult*> m_kept;
    bool m_live = false;
    bool m_failed = false;
    QString m_error;
};

} // namespace

int Store::executeOnSqlite(const QString& sql, const QVariantList& params, QSqlError* failure,
                           bool* executed) const
{
    QSqlDatabase db = database();
    sqlite3* handle = driverHandle<sqlite3>(db, {"sqlite3*"});
    if (!handle) {
        *failure = QSqlError(NotConnected, QString(), QSqlError::ConnectionError);
        *executed = false;
        return 0;
    }
    settleStreams();
    // Errors as Qt's driver would give them, with SQLite's extended code, so
    // that the store tells duplicates, lock waits and a lost file apart.
    auto fail = [&](bool forget) {
        const int code = sqlite3_extended_errcode(handle);
        const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
        if (forget)
            m_statements.forget(sql); // finalizes it
        *failure = QSqlError(QString(), why.isEmpty() ? QStringLiteral("未知的数据库错误") : why,
                             QSqlError::StatementError, QString::number(code));
        return 0;
    };
    QString why;
    sqlite3_stmt* stmt = m_statements.sqlitePrepared(handle, sql, &why);
    if (!stmt) {
        *executed = false;
        return fail(false);
    }
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        sqlite3_reset(stmt);
        *failure = QSqlError(QString(), QStringLiteral("参数个数不正确"), QSqlError::StatementError);
        *executed = false;
        return 0;
    }
    for (int i = 0; i < params.size(); ++i)
        if (bindSqlite(stmt, i + 1, bindableValue(params[i])) != SQLITE_OK)
            return fail(true);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        return fail(true);
    const int changes = sqlite3_changes(handle);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return changes;
}

std::unique_ptr<RowStream> Store::openStream(const QString& sql, const QVariantList& params) const
{
    // A list opened after the connection was lost starts on a new one, as
    // exec() does; a read may always run again.
    if (m_depth == 0 && QSqlDatabase::contains(m_name) && (m_lost || !database().isOpen()))
        reopen();
    try {
        return openStreamOnce(sql, params);
    } catch (const StoreError&) {
        if (m_depth > 0 || !QSqlDatabase::contains(m_name) || !isConnectionLoss(QSqlError()))
            throw;
    }
    reopen();
    return openStreamOnce(sql, params);
}

std::unique_ptr<RowStream> Store::openStreamOnce(const QString& sql, const QVariantList& params) const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw StoreError(NotConnected);
    settleStreams();
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant& p : params)
        bound << bindableValue(p);
    if (m_engine == StoreEngine::Sqlite) {
        sqlite3* handle = driverHandle<sqlite3>(db, {"sqlite3*"});
        if (!handle)
            throw StoreError(NotConnected);
        auto stream = std::make_unique<SqliteRowStream>(*this, handle);
        stream->prepare(sql, bound);
        m_streams.push_back(stream.get());
        return stream;
    }
    PGconn* conn = driverHandle<PGconn>(db, {"pg_conn*", "PGconn*"});
    if (!conn)
        throw StoreError(NotConnected);
    // A result the driver still streams for one of its own queries keeps
    // the connection busy; any statement through the driver ends it.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
    auto stream = std::make_unique<PgRowStream>(*this, conn);
    stream->send(sql, bound);
    m_streams.push_back(stream.get());
    return stream;
}

void Store::settleStreams() const
{
    if (m_engine != StoreEngine::Postgresql)
        return;
    for (RowStream* s : m_streams)
        s->settle();
}

void Store::endStreams() const
{
    const std::vector<RowStream*> streams = std::move(m_streams);
    m_streams.clear();
    for (RowStream* s : streams)
        s->detach();
}

void Store::forgetStream(RowStream* stream) const
{
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}
