#include "foundation/store.h"

#include "foundation/busy_cursor.h"
#include "foundation/connection_failure.h"
#include "foundation/private_files.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString errorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("未知的数据库错误");
    return text;
}

// Lock waits that ran out: PostgreSQL's lock_not_available, SQLite's
// SQLITE_BUSY / SQLITE_LOCKED (with or without their extended codes).
StoreError::Kind kindOf(const QSqlError& error, StoreEngine engine)
{
    const QString code = error.nativeErrorCode();
    if (engine == StoreEngine::Postgresql)
        return code == QLatin1String("55P03") ? StoreError::Kind::LockTimeout
                                              : StoreError::Kind::Other;
    bool ok = false;
    const int primary = code.toInt(&ok) & 0xff;
    return ok && (primary == 5 || primary == 6) ? StoreError::Kind::LockTimeout
                                                : StoreError::Kind::Other;
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qinghe-store-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// SQLite compares a text parameter with a computed number as text, so a
// Decimal goes there as a number; PostgreSQL takes the exact text.
QVariant bindable(const QVariant& value, StoreEngine engine)
{
    if (value.metaType() != QMetaType::fromType<Decimal>())
        return value;
    const Decimal d = value.value<Decimal>();
    if (engine == StoreEngine::Postgresql)
        return d.toString();
    if (d.units() % Decimal::UnitsPerWhole == 0)
        return QVariant::fromValue<qlonglong>(d.units() / Decimal::UnitsPerWhole);
    return d.toString().toDouble();
}

// What the engine said, by its own code: PostgreSQL's SQLSTATE, SQLite's
// result code.
bool isDuplicateKey(const QSqlError& error, StoreEngine engine)
{
    const QString code = error.nativeErrorCode();
    if (engine == StoreEngine::Postgresql)
        return code == QLatin1String("23505");
    bool ok = false;
    const int number = code.toInt(&ok);
    // SQLITE_CONSTRAINT, or its UNIQUE and PRIMARYKEY forms; NOT NULL and
    // CHECK share the primary code.
    return ok && (number & 0xff) == 19 &&
           (number == 2067 || number == 1555 ||
            error.databaseText().contains(QLatin1String("UNIQUE constraint failed")));
}

StoreError storeError(const QSqlError& error, StoreEngine engine)
{
    return StoreError(errorText(error), isDuplicateKey(error, engine) ? StoreError::Kind::DuplicateKey
                                                                      : kindOf(error, engine));
}

// The server ended the session (shutdown, crash restart, a connection not
// to be had): nothing of the statement it answered so ran.
bool isSessionEnded(const QString& sqlState)
{
    return sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") ||
           sqlState == QLatin1String("57P03") || sqlState == QLatin1String("08003") ||
           sqlState == QLatin1String("08006");
}

// A statement that only reads may always run again; one that writes only
// when the server said it had ended the session before running it.
bool onlyReads(const QString& sql)
{
    const QString head = sql.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("PRAGMA")) ||
           head.startsWith(QLatin1String("SET ")) || head.startsWith(QLatin1String("SHOW"));
}

// Inside a transaction the server drops what was not committed; a single
// write may have been done just before the connection went.
StoreError lostWork(bool certainlyNotSaved = true)
{
    return StoreError(certainlyNotSaved
                          ? QStringLiteral("与数据库的连接中断了，刚才的操作没有保存，请重试")
                          : QStringLiteral("与数据库的连接中断了，刚才的操作可能没有保存，"
                                           "请查看后重试"),
                      StoreError::Kind::ConnectionLost);
}

// Data statements are kept prepared; anything else (the connection's
// settings, the tables' shape, transactions) runs as given.
bool keptPrepared(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
        if (text.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

// A statement that changes the tables' shape spoils the kept plans (on
// PostgreSQL a kept SELECT * would refuse to run).
bool changesShape(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const char* verb : {"CREATE", "ALTER", "DROP"})
        if (text.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

bool isIdentifier(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(text).hasMatch();
}

} // namespace

ConnectionSpec ConnectionSpec::sqlite(const QString& file, bool sharedFolder)
{
    ConnectionSpec spec;
    spec.engine = StoreEngine::Sqlite;
    spec.sqliteFile = file;
    spec.sharedFolder = sharedFolder;
    return spec;
}

bool ConnectionSpec::isPostgresUrl(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::optional<ConnectionSpec> ConnectionSpec::fromPostgresUrl(const QString& text, QString* error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    auto fail = [&](const QString& why) -> std::optional<ConnectionSpec> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!url.isValid() || !isPostgresUrl(text))
        return fail(
            QStringLiteral("数据库地址格式不正确：应为 postgresql://用户@主机:端口/数据库"));
    if (!url.password().isEmpty())
        return fail(QStringLiteral("数据库地址中不能包含密码，请去掉地址中的密码，用 "
                                   "qinghe-setup --database-password-stdin 从标准输入给出密码，"
                                   "它会被保存为受保护的安装设置"));
    ConnectionSpec spec;
    spec.engine = StoreEngine::Postgresql;
    spec.host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    spec.port = url.port(5432);
    spec.user = url.userName();
    spec.database = url.path().mid(1);
    spec.schema = QUrlQuery(url).queryItemValue(QStringLiteral("schema"));
    if (spec.database.isEmpty())
        return fail(QStringLiteral("数据库地址中缺少数据库名称"));
    if (!spec.schema.isEmpty() && !isIdentifier(spec.schema))
        return fail(QStringLiteral("数据库地址中的 schema 名称不正确"));
    return spec;
}

QString ConnectionSpec::describe() const
{
    if (engine == StoreEngine::Sqlite)
        return sqliteFile;
    QString text =
        QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    if (!schema.isEmpty())
        text += QStringLiteral("?schema=") + schema;
    return text;
}

StoreError::StoreError(const QString& message, Kind kind)
    : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
{
}

StoreError StoreError::withDetail(const QString& summary, const QString& detail, Kind kind)
{
    const QString text = detail.trimmed();
    if (text.isEmpty())
        return StoreError(summary, kind);
    return StoreError(summary + QStringLiteral("\n\n数据库的信息：") + text, kind);
}

Store::Store() : m_name(nextConnectionName()) {}

Store::~Store()
{
    close();
}

QSqlDatabase Store::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Store::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

void Store::close()
{
    endStreams();
    m_statements.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_depth = 0;
    m_rollbackOnly = false;
    m_lost = false;
}

void Store::open(const ConnectionSpec& spec, OpenMode mode)
{
    close();
    m_spec = spec;
    m_engine = spec.engine;
    if (spec.engine == StoreEngine::Sqlite) {
        const QFileInfo file(spec.sqliteFile);
        if (mode == OpenMode::Prepared && (!file.exists() || !file.isFile()))
            throw StoreError(QStringLiteral("找不到数据文件：%1")
                                 .arg(QDir::toNativeSeparators(spec.sqliteFile)));
        // SQLite would create it readable by everyone; its journal files take its mode.
        if (mode == OpenMode::Create && !file.exists() &&
            !private_files::createEmpty(spec.sqliteFile))
            throw StoreError(QStringLiteral("无法创建数据文件：%1")
                                 .arg(QDir::toNativeSeparators(spec.sqliteFile)));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(spec.sqliteFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QString why = errorText(db.lastError());
            close();
            throw StoreError(why);
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(spec.host);
        db.setPort(spec.port);
        db.setUserName(spec.user);
        db.setDatabaseName(spec.database);
        if (!spec.password.isEmpty())
            db.setPassword(spec.password);
        // The program's name, with the schema of the account set, lets a
        // restore count the other workstations on the same data.
        QString name = QStringLiteral("qinghe");
        if (!spec.schema.isEmpty()) // checked to be a plain identifier
            name += u'.' + spec.schema;
        db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=") + name);
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QString why = errorText(db.lastError());
            db = QSqlDatabase(); // no handle left when the connection is removed
            close();
            throw connectionfailure::openFailure(why, spec);
        }
        db = QSqlDatabase();
        try {
            // Through exec(): a check made once need not be kept prepared.
            if (!spec.schema.isEmpty() &&
                !exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), {spec.schema})
                     .next())
                throw connectionfailure::missingSchema(spec);
            setUpSession();
        } catch (...) {
            close();
            throw;
        }
    }
    // Refuse anything that is not a prepared data file before writing to it.
    if (mode == OpenMode::Prepared) {
        try {
            exec(QStringLiteral("SELECT BM FROM BM_YG WHERE 1 = 0"));
        } catch (const StoreError& e) {
            close();
            throw connectionfailure::notPrepared(spec, e.message());
        }
    }
    if (spec.engine == StoreEngine::Sqlite)
        setUpSession();
}

void Store::setLockWait(int milliseconds)
{
    m_lockWaitMs = qMax(0, milliseconds);
    if (isOpen())
        applyLockWait();
}

void Store::applyLockWait() const
{
    // A number of our own, not outside input.
    if (m_engine == StoreEngine::Postgresql)
        runOrThrow(QStringLiteral("SET lock_timeout = %1").arg(m_lockWaitMs));
    else
        runOrThrow(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_lockWaitMs));
}

// Everything a new connection needs, also after reopening.
void Store::setUpSession() const
{
    if (m_engine == StoreEngine::Sqlite) {
        configureSqlite(m_spec.sharedFolder);
    } else if (!m_spec.schema.isEmpty()) { // checked to be a plain identifier
        runOrThrow(QStringLiteral("SET search_path TO %1, public").arg(m_spec.schema));
    }
    applyLockWait();
}

void Store::configureSqlite(bool sharedFolder) const
{
    runOrThrow(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // WAL needs shared memory between the processes, which a network share
    // does not give; there the classic rollback journal is the safe choice.
    runOrThrow(sharedFolder ? QStringLiteral("PRAGMA journal_mode = DELETE")
                            : QStringLiteral("PRAGMA journal_mode = WAL"));
    // A committed payment must survive a power cut.
    runOrThrow(QStringLiteral("PRAGMA synchronous = FULL"));
}

// Session settings run without the recovery of exec(): they are part of it.
void Store::runOrThrow(const QString& sql) const
{
    QSqlError failure;
    run(sql, {}, &failure, nullptr);
    if (failure.type() != QSqlError::NoError)
        throw storeError(failure, m_engine);
}

QSqlQuery Store::run(const QString& sql, const QVariantList& params, QSqlError* failure,
                     bool* executed) const
{
    settleStreams();
    QSqlDatabase db = database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    bool sent = true;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant& value : params)
            query.addBindValue(bindable(value, m_engine));
        ok = query.exec();
    } else {
        sent = false; // refused while being prepared: it never ran
    }
    *failure = ok ? QSqlError() : query.lastError();
    if (executed)
        *executed = sent;
    return query;
}

bool Store::isConnectionLoss(const QSqlError& error) const
{
    if (m_engine == StoreEngine::Sqlite) {
        // The file or its share went away under the connection: an I/O
        // error, a journal that cannot be opened, or a file that can no
        // longer be written because it was moved away (SQLite's "readonly"
        // for a moved file). A new connection will tell; a file that is
        // really read-only fails again on it.
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
        return ok && (code == 8 || code == 10 || code == 14);
    }
    if (!database().isOpen())
        return true; // the driver found the connection broken
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || isSessionEnded(state))
        return true;
    if (!state.isEmpty())
        return false; // the server answered
    // No answer from the server: the connection is gone when it does not
    // answer a probe either.
    QSqlQuery probe(database());
    if (probe.exec(QStringLiteral("SELECT 1")))
        return false;
    const QString probeState = probe.lastError().nativeErrorCode();
    return probeState.isEmpty() || probeState.startsWith(QLatin1String("08")) ||
           isSessionEnded(probeState);
}

void Store::reopen() const
{
    if (!QSqlDatabase::contains(m_name))
        throw StoreError(QStringLiteral("数据库没有连接"));
    BusyCursor busy;
    // Streams and kept statements belong to the old connection.
    endStreams();
    m_statements.clear();
    QSqlDatabase db = database();
    db.close();
    if (m_engine == StoreEngine::Postgresql && m_passwordSource)
        if (const auto password = m_passwordSource())
            db.setPassword(*password);
    m_lost = true; // until the new connection is set up
    if (m_engine == StoreEngine::Sqlite && !QFileInfo(m_spec.sqliteFile).isFile())
        throw StoreError::withDetail(
            connectionfailure::unreachableText(),
            QStringLiteral("找不到数据文件：%1").arg(QDir::toNativeSeparators(m_spec.sqliteFile)),
            StoreError::Kind::Unreachable);
    if (!db.open()) {
        const QString why = errorText(db.lastError());
        db.close();
        if (m_engine == StoreEngine::Sqlite)
            throw StoreError::withDetail(connectionfailure::unreachableText(), why,
                                         StoreError::Kind::Unreachable);
        throw connectionfailure::openFailure(why, m_spec);
    }
    m_lost = false;
    try {
        setUpSession();
    } catch (const StoreError& e) {
        db.close();
        m_lost = true;
        throw StoreError::withDetail(connectionfailure::unreachableText(), e.message(),
                                     StoreError::Kind::Unreachable);
    }
}

bool Store::recoverConnection(const QSqlError& failure) const
{
    if (!QSqlDatabase::contains(m_name))
        return false;
    if (database().isOpen() && !isConnectionLoss(failure))
        return false;
    if (m_depth > 0) {
        m_lost = true;
        throw lostWork();
    }
    reopen();
    return true;
}

void Store::startOnLiveConnection() const
{
    if (!QSqlDatabase::contains(m_name))
        throw StoreError(QStringLiteral("数据库没有连接"));
    if (m_lost || !database().isOpen()) {
        // Lost before: its transaction is gone, and the next statement after
        // it starts on a new connection.
        if (m_depth > 0)
            throw lostWork();
        reopen();
    }
}

QSqlQuery Store::exec(const QString& sql, const QVariantList& params) const
{
    startOnLiveConnection();
    if (changesShape(sql))
        m_statements.clear();
    QSqlError failure;
    bool executed = true;
    QSqlQuery query = run(sql, params, &failure, &executed);
    if (failure.type() != QSqlError::NoError && isConnectionLoss(failure)) {
        afterLoss(sql, failure, executed);
        query = run(sql, params, &failure, nullptr);
    }
    if (failure.type() != QSqlError::NoError)
        throw storeError(failure, m_engine);
    if (m_depth > 0)
        ++m_statementsInTransaction;
    return query;
}

void Store::afterLoss(const QString& sql, const QSqlError& failure, bool executed) const
{
    // Run again only what cannot have written anything: the first
    // statement of a transaction (the server dropped the transaction
    // with the connection), a read, a statement that failed while being
    // prepared, or one the server refused because it had already ended
    // the session. A SQLite statement that failed is undone whole.
    const bool again = m_depth > 0 ? m_statementsInTransaction == 0
                                   : onlyReads(sql) || !executed || m_engine == StoreEngine::Sqlite ||
                                         isSessionEnded(failure.nativeErrorCode());
    if (!again) {
        m_lost = true;
        if (m_depth > 0)
            throw lostWork();
        reopen(); // so that the message says whether the server is back
        throw lostWork(false);
    }
    reopen();
    if (m_depth > 0 && beginOnConnection().type() != QSqlError::NoError) {
        m_lost = true;
        throw lostWork();
    }
}

void Store::runKept(const QString& sql, const std::function<void(QSqlError*, bool*)>& attempt) const
{
    startOnLiveConnection();
    QSqlError failure;
    bool executed = true;
    attempt(&failure, &executed);
    if (failure.type() != QSqlError::NoError && isConnectionLoss(failure)) {
        afterLoss(sql, failure, executed);
        failure = QSqlError();
        attempt(&failure, &executed);
    }
    if (failure.type() != QSqlError::NoError)
        throw storeError(failure, m_engine);
    if (m_depth > 0)
        ++m_statementsInTransaction;
}

QSqlQuery* Store::preparedRun(const QString& sql, const QVariantList& params, QSqlError* failure,
                              bool* executed) const
{
    settleStreams();
    QSqlQuery* query = m_statements.prepared(database(), sql, failure);
    if (!query) {
        *executed = false; // refused while being prepared: it never ran
        return nullptr;
    }
    for (int i = 0; i < params.size(); ++i)
        query->bindValue(i, bindable(params[i], m_engine));
    if (!query->exec()) {
        *failure = query->lastError();
        m_statements.forget(sql);
        return nullptr;
    }
    return query;
}

int Store::execute(const QString& sql, const QVariantList& params) const
{
    if (!keptPrepared(sql))
        return exec(sql, params).numRowsAffected();
    int rows = 0;
    runKept(sql, [&](QSqlError* failure, bool* executed) {
        if (m_engine == StoreEngine::Sqlite) {
            rows = executeOnSqlite(sql, params, failure, executed);
        } else if (QSqlQuery* query = preparedRun(sql, params, failure, executed)) {
            rows = query->numRowsAffected();
            query->finish();
        }
    });
    return rows;
}

std::optional<QSqlRecord> Store::firstRow(const QString& sql, const QVariantList& params) const
{
    if (!keptPrepared(sql)) {
        QSqlQuery query = exec(sql, params);
        if (!query.next())
            return std::nullopt;
        return query.record();
    }
    std::optional<QSqlRecord> row;
    runKept(sql, [&](QSqlError* failure, bool* executed) {
        if (QSqlQuery* query = preparedRun(sql, params, failure, executed)) {
            if (query->next())
                row = query->record();
            query->finish();
        }
    });
    return row;
}

QVariant Store::scalar(const QString& sql, const QVariantList& params) const
{
    if (!keptPrepared(sql)) {
        QSqlQuery query = exec(sql, params);
        if (!query.next())
            return {};
        return query.value(0);
    }
    QVariant value;
    runKept(sql, [&](QSqlError* failure, bool* executed) {
        if (QSqlQuery* query = preparedRun(sql, params, failure, executed)) {
            if (query->next())
                value = query->value(0);
            query->finish();
        }
    });
    return value;
}

QVariant Store::bindableValue(const QVariant& value) const
{
    return bindable(value, m_engine);
}

QSqlError Store::beginOnConnection() const
{
    QSqlError failure;
    if (m_engine == StoreEngine::Sqlite) {
        // Take the write lock at once: two workstations that both read
        // first and then write would otherwise deadlock on the upgrade.
        run(QStringLiteral("BEGIN IMMEDIATE"), {}, &failure, nullptr);
    } else if (!database().transaction()) {
        failure = database().lastError();
    }
    return failure;
}

void Store::begin()
{
    settleStreams();
    if (m_depth == 0) {
        if (!QSqlDatabase::contains(m_name))
            throw StoreError(QStringLiteral("数据库没有连接"));
        if (m_lost || !database().isOpen())
            reopen();
        if (const QSqlError failure = beginOnConnection(); failure.type() != QSqlError::NoError) {
            // Nothing was written yet: a lost connection is opened again.
            if (!isConnectionLoss(failure))
                throw storeError(failure, m_engine);
            reopen();
            if (const QSqlError again = beginOnConnection(); again.type() != QSqlError::NoError)
                throw storeError(again, m_engine);
        }
        m_rollbackOnly = false;
        m_statementsInTransaction = 0;
    }
    ++m_depth;
}

void Store::commit()
{
    if (m_depth == 0)
        throw StoreError(QStringLiteral("没有进行中的事务"));
    if (--m_depth > 0)
        return;
    settleStreams();
    if (m_rollbackOnly || m_lost) {
        m_depth = 1;
        rollback();
        if (m_lost)
            throw lostWork();
        throw StoreError(QStringLiteral("事务已回滚"));
    }
    QSqlError failure;
    if (m_engine == StoreEngine::Sqlite) {
        run(QStringLiteral("COMMIT"), {}, &failure, nullptr);
    } else if (!database().commit()) {
        failure = database().lastError();
    }
    if (failure.type() == QSqlError::NoError)
        return;
    if (isConnectionLoss(failure)) {
        // The connection went with the commit under way: the server may or
        // may not have finished it.
        m_lost = true;
        m_depth = 1;
        rollback();
        throw lostWork(false);
    }
    m_depth = 1;
    rollback();
    throw storeError(failure, m_engine);
}

void Store::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    if (!isOpen() || m_lost)
        return;
    settleStreams();
    if (m_engine == StoreEngine::Sqlite) {
        QSqlQuery query(database());
        query.exec(QStringLiteral("ROLLBACK")); // fails harmlessly when SQLite already rolled back
    } else {
        database().rollback();
    }
}

Transaction::Transaction(Store& store) : m_store(store)
{
    m_store.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_store.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_store.commit();
}
