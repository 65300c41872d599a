// Store::openStream: a SELECT stepped with the engine's own library on the
// connection Qt's driver opened, so that a long list costs what the engine
// costs and not a second copy of every value.
#include "foundation/decimal.h"
#include "foundation/row_stream.h"
#include "foundation/store.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTime>
#include <algorithm>
#include <cmath>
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
        m_types.assign(size_t(columns), 0);
    }

    bool next() override
    {
        if (!m_stmt) {
            if (!m_error.isEmpty())
                throw StoreError(m_error);
            return false;
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            std::fill(m_types.begin(), m_types.end(), 0);
            return true;
        }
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
        switch (type(column)) {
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
        const void* data = type(column) == SQLITE_BLOB
                               ? sqlite3_column_blob(m_stmt, column)
                               : static_cast<const void*>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column));
    }

    qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }

protected:
    // SQLite keeps money as a real. Its text ("%!.15g") parsed to four
    // places is the real rounded to four places whenever the real lies
    // close to a value of four places and is small enough for fifteen
    // digits to hold five places: then the rounding is done on the number,
    // without formatting it. Anything else goes through the text.
    std::optional<Decimal> realDecimal(int column) const override
    {
        const double value = sqlite3_column_double(m_stmt, column);
        if (std::fabs(value) < 1e9) {
            const double units = value * double(Decimal::UnitsPerWhole);
            const double nearest = std::nearbyint(units);
            if (std::fabs(units - nearest) < 0.1)
                return Decimal::fromUnits(qint64(nearest));
        }
        return RowStream::realDecimal(column);
    }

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

    // The current row's type of a column, asked of the engine once (each
    // call of its API takes the connection's lock).
    int type(int column) const
    {
        int8_t& known = m_types[size_t(column)];
        if (known == 0)
            known = int8_t(sqlite3_column_type(m_stmt, column));
        return known;
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
    mutable std::vector<int8_t> m_types; ///< 0 until asked (SQLite's types start at 1)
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

// The rows of a cursor, fetched in blocks: the server plans the statement
// for its first rows, a block arrives as one result (not a result per row),
// from the second block on the next one is asked for while this one is
// read, and a list closed before its end leaves the rest unread. Outside the store's transactions
// the cursors live in a transaction of the streams' own, which the last of
// them ends.
class PgRowStream : public RowStream
{
public:
    PgRowStream(const Store& store, PGconn* conn, int firstRows)
        : RowStream(store), m_conn(conn), m_size(qMax(1, firstRows))
    {
    }
    ~PgRowStream() override
    {
        if (m_live && m_store)
            close();
        for (PGresult* r : m_blocks)
            PQclear(r);
    }

    void send(const QString& sql, const QVariantList& params)
    {
        static quint64 made = 0;
        m_cursor = "qinghe_rows_" + QByteArray::number(++made);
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
        m_ownTransaction = m_store->transactionDepth() == 0;
        const bool begins = m_ownTransaction && !streamTransaction();
        // Compiling a large plan before its first row would cost more than
        // the first rows themselves: a list reads without the JIT compiler.
        const bool setsJit = !streamTransaction();
        const QByteArray declare =
            "DECLARE " + m_cursor + " NO SCROLL CURSOR FOR " + numberedPlaceholders(sql);
        const QByteArray fetch = "FETCH " + QByteArray::number(m_size) + " FROM " + m_cursor;
        // The first block alone (a list closed after its first screen leaves
        // the server nothing to finish), asked for with the cursor and its
        // transaction in one round trip.
        if (!PQenterPipelineMode(m_conn))
            throw StoreError(connectionError());
        std::vector<const char*> sent;
        if (begins)
            sent.push_back("BEGIN");
        if (setsJit)
            sent.push_back("SET LOCAL jit = off");
        bool ok = true;
        for (const char* statement : sent)
            ok = ok &&
                 PQsendQueryParams(m_conn, statement, 0, nullptr, nullptr, nullptr, nullptr, 0);
        ok = ok && PQsendQueryParams(m_conn, declare.constData(), int(params.size()), nullptr,
                                     pointers.data(), nullptr, nullptr, 0);
        ok = ok &&
             PQsendQueryParams(m_conn, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        ok = ok && PQpipelineSync(m_conn);
        PGresult* failure = nullptr;
        PGresult* block = nullptr;
        const size_t answers = sent.size() + 2;
        for (size_t i = 0; ok && i < answers; ++i) {
            PGresult* r = PQgetResult(m_conn);
            while (PGresult* rest = PQgetResult(m_conn)) // the end of this statement's answer
                PQclear(rest);
            const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
            if (i == answers - 1 && status == PGRES_TUPLES_OK) {
                block = r;
                continue;
            }
            if (begins && i == 0 && status == PGRES_COMMAND_OK)
                streamTransaction() = true;
            if (status != PGRES_COMMAND_OK && !failure && status != PGRES_PIPELINE_ABORTED)
                failure = r;
            else
                PQclear(r);
            if (!r)
                ok = false;
        }
        if (ok)
            while (PGresult* r = PQgetResult(m_conn)) { // the sync
                const bool synced = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (synced)
                    break;
            }
        PQexitPipelineMode(m_conn);
        if (!ok || failure) {
            PQclear(block);
            failWith(failure);
            PQclear(failure);
            throw StoreError(m_error);
        }
        m_live = true;
        m_asked = m_size;
        m_size = qMin(LargestBlock, m_size * 4);
        received(block, false);
        if (m_failed)
            throw StoreError(m_error);
    }

    bool next() override
    {
        for (;;) {
            if (!m_blocks.empty() && ++m_row < PQntuples(m_blocks.front()))
                return true;
            if (!m_blocks.empty()) {
                PQclear(m_blocks.front());
                m_blocks.pop_front();
                m_row = -1;
                if (!m_blocks.empty())
                    continue;
            }
            if (!m_inFlight) {
                if (!m_live)
                    break;
                request();
                if (!m_inFlight)
                    break;
            }
            take();
        }
        if (m_failed)
            throw StoreError(m_error);
        return false;
    }

    Kind kind(int column) const override
    {
        const PGresult* r = m_blocks.front();
        if (PQgetisnull(r, m_row, column))
            return Kind::Null;
        switch (PQftype(r, column)) {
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
        const PGresult* r = m_blocks.front();
        return QByteArrayView(PQgetvalue(r, m_row, column), PQgetlength(r, m_row, column));
    }

    qint64 integer(int column) const override
    {
        return QByteArrayView(PQgetvalue(m_blocks.front(), m_row, column)).toLongLong();
    }

    /// Lets the block on its way arrive, so that the connection can take
    /// another statement (another cursor) while this one stays open.
    void land()
    {
        if (m_inFlight)
            take(false);
    }

protected:
    void settle() override
    {
        if (!m_live)
            return;
        land();
        landOthers();
        if (m_live) {
            PGresult* r = PQexec(m_conn, QByteArray("FETCH ALL FROM " + m_cursor).constData());
            received(r, false);
            if (m_live)
                finish();
        }
    }

    void detach() override
    {
        if (m_live)
            close();
        for (PGresult* r : m_blocks)
            PQclear(r);
        m_blocks.clear();
        m_failed = true;
        m_error = NotConnected;
        m_store = nullptr;
    }

private:
    static constexpr int LargestBlock = 16000;

    bool& streamTransaction() const { return streamsOwnTransaction(); }

    QString connectionError() const
    {
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        return why.isEmpty() ? QStringLiteral("未知的数据库错误") : why;
    }

    // A statement of the stream's own; false with the reason kept.
    bool command(const QByteArray& sql)
    {
        PGresult* r = PQexec(m_conn, sql.constData());
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            failWith(r);
        PQclear(r);
        return ok;
    }

    // The statement failed: its reason, and a transaction of the streams'
    // own is given up (the server has aborted it).
    void failWith(const PGresult* r)
    {
        const QString why =
            r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
        m_error = why.isEmpty() ? connectionError() : why;
        m_failed = true;
        m_live = false;
        if (m_ownTransaction && streamTransaction()) {
            streamTransaction() = false;
            PQclear(PQexec(m_conn, "ROLLBACK"));
            endOtherStreams(m_error);
        }
    }

    // Asks for the next block; the answer is read by take().
    void request()
    {
        landOthers();
        if (!PQsendQuery(m_conn,
                         QByteArray("FETCH " + QByteArray::number(m_size) + " FROM " + m_cursor)
                             .constData())) {
            failWith(nullptr);
            return;
        }
        m_asked = m_size;
        m_size = qMin(LargestBlock, m_size * 4);
        m_inFlight = true;
    }

    // The block asked for; with `more`, the next one is asked for at once.
    void take(bool more = true)
    {
        m_inFlight = false;
        PGresult* r = PQgetResult(m_conn);
        while (PGresult* rest = PQgetResult(m_conn))
            PQclear(rest);
        received(r, more);
    }

    void received(PGresult* r, bool more)
    {
        if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
            failWith(r);
            PQclear(r);
            return;
        }
        if (m_names.isEmpty())
            for (int c = 0; c < PQnfields(r); ++c)
                m_names << QString::fromUtf8(PQfname(r, c));
        const bool last = PQntuples(r) < m_asked;
        if (PQntuples(r) > 0)
            m_blocks.push_back(r);
        else
            PQclear(r);
        if (last)
            finish();
        else if (more)
            request();
    }

    // The cursor read to its end or given up: it goes, and with the last
    // cursor the streams' own transaction.
    void finish()
    {
        landOthers();
        m_live = false;
        if (m_ownTransaction && !otherStreamsLive()) {
            streamTransaction() = false;
            command("COMMIT");
        } else {
            command("CLOSE " + m_cursor);
        }
    }

    // A list closed before its end: the block on its way is dropped and the
    // cursor closed, so the server computes nothing more of it.
    void close()
    {
        if (m_inFlight) {
            m_inFlight = false;
            while (PGresult* r = PQgetResult(m_conn))
                PQclear(r);
        }
        finish();
    }

    bool otherStreamsLive() const;
    /// The connection takes one statement at a time: the other lists'
    /// blocks on their way arrive first.
    void landOthers() const;
    void endOtherStreams(const QString& why) const;

    PGconn* m_conn;
    QByteArray m_cursor;
    std::deque<PGresult*> m_blocks; ///< the front one is read, at m_row
    int m_row = -1;
    int m_size;      ///< rows of the next block asked for
    int m_asked = 0; ///< rows of the block on its way
    bool m_inFlight = false;
    bool m_live = false; ///< the cursor is open
    bool m_ownTransaction = false;
    bool m_failed = false;
    QString m_error;

    friend class PgStreams;
};

bool PgRowStream::otherStreamsLive() const
{
    for (RowStream* s : openStreams())
        if (auto* pg = dynamic_cast<PgRowStream*>(s); pg && pg != this && pg->m_live)
            return true;
    return false;
}

void PgRowStream::landOthers() const
{
    for (RowStream* s : openStreams())
        if (auto* pg = dynamic_cast<PgRowStream*>(s); pg && pg != this)
            pg->land();
}

void PgRowStream::endOtherStreams(const QString& why) const
{
    for (RowStream* s : openStreams())
        if (auto* pg = dynamic_cast<PgRowStream*>(s); pg && pg != this && pg->m_live) {
            pg->m_live = false;
            pg->m_inFlight = false;
            pg->m_failed = true;
            pg->m_error = why;
        }
}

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
        *failure =
            QSqlError(QString(), QStringLiteral("参数个数不正确"), QSqlError::StatementError);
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

std::unique_ptr<RowStream> Store::openStream(const QString& sql, const QVariantList& params,
                                             int firstRows) const
{
    // A list opened after the connection was lost starts on a new one, as
    // exec() does; a read may always run again.
    if (m_depth == 0 && QSqlDatabase::contains(m_name) && (m_lost || !database().isOpen()))
        reopen();
    try {
        return openStreamOnce(sql, params, firstRows);
    } catch (const StoreError&) {
        if (m_depth > 0 || !QSqlDatabase::contains(m_name) || !isConnectionLoss(QSqlError()))
            throw;
    }
    reopen();
    return openStreamOnce(sql, params, firstRows);
}

std::unique_ptr<RowStream> Store::openStreamOnce(const QString& sql, const QVariantList& params,
                                                 int firstRows) const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw StoreError(NotConnected);
    // Other lists may go on reading: their cursors stay open beside this one.
    for (RowStream* s : m_streams)
        if (auto* pg = dynamic_cast<PgRowStream*>(s))
            pg->land();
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
    auto stream = std::make_unique<PgRowStream>(*this, conn, firstRows);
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
    const std::vector<RowStream*> streams = m_streams;
    for (RowStream* s : streams)
        s->detach();
    m_streams.clear();
    m_streamTransaction = false;
}

void Store::forgetStream(RowStream* stream) const
{
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}
