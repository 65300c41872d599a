#include "foundation/store.h"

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
        return fail(
            QStringLiteral("数据库地址中不能包含密码，请用 qinghe-setup --database-password "
                           "把密码保存为受保护的安装设置"));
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

StoreError::StoreError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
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
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QString why = errorText(db.lastError());
            close();
            throw StoreError(why);
        }
        try {
            if (!spec.schema.isEmpty()) // checked to be a plain identifier
                exec(QStringLiteral("SET search_path TO %1, public").arg(spec.schema));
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
            throw StoreError(QStringLiteral("不是本系统的数据文件（%1）").arg(e.message()));
        }
    }
    if (spec.engine == StoreEngine::Sqlite)
        configureSqlite(spec.sharedFolder);
}

void Store::configureSqlite(bool sharedFolder)
{
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // WAL needs shared memory between the processes, which a network share
    // does not give; there the classic rollback journal is the safe choice.
    exec(sharedFolder ? QStringLiteral("PRAGMA journal_mode = DELETE")
                      : QStringLiteral("PRAGMA journal_mode = WAL"));
    // A committed payment must survive a power cut.
    exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

QSqlQuery Store::exec(const QString& sql, const QVariantList& params) const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw StoreError(QStringLiteral("数据库没有连接"));
    settleStreams();
    if (changesShape(sql))
        m_statements.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (params.isEmpty()) {
        if (!query.exec(sql))
            throw StoreError(errorText(query.lastError()));
        return query;
    }
    if (!query.prepare(sql))
        throw StoreError(errorText(query.lastError()));
    for (const QVariant& value : params)
        query.addBindValue(bindable(value, m_engine));
    if (!query.exec())
        throw StoreError(errorText(query.lastError()));
    return query;
}

QSqlQuery& Store::run(const QString& sql, const QVariantList& params) const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw StoreError(QStringLiteral("数据库没有连接"));
    settleStreams();
    QSqlError error;
    QSqlQuery* query = m_statements.prepared(db, sql, &error);
    if (!query)
        throw StoreError(errorText(error));
    for (int i = 0; i < params.size(); ++i)
        query->bindValue(i, bindable(params[i], m_engine));
    if (!query->exec()) {
        const QString why = errorText(query->lastError());
        m_statements.forget(sql);
        throw StoreError(why);
    }
    return *query;
}

int Store::execute(const QString& sql, const QVariantList& params) const
{
    if (!keptPrepared(sql))
        return exec(sql, params).numRowsAffected();
    if (m_engine == StoreEngine::Sqlite)
        return executeOnSqlite(sql, params);
    QSqlQuery& query = run(sql, params);
    const int rows = query.numRowsAffected();
    query.finish();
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
    QSqlQuery& query = run(sql, params);
    std::optional<QSqlRecord> row;
    if (query.next())
        row = query.record();
    query.finish();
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
    QSqlQuery& query = run(sql, params);
    QVariant value;
    if (query.next())
        value = query.value(0);
    query.finish();
    return value;
}

QVariant Store::bindableValue(const QVariant& value) const
{
    return bindable(value, m_engine);
}

void Store::begin()
{
    settleStreams();
    if (m_depth == 0) {
        if (m_engine == StoreEngine::Sqlite) {
            // Take the write lock at once: two workstations that both read
            // first and then write would otherwise deadlock on the upgrade.
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        } else if (!database().transaction()) {
            throw StoreError(errorText(database().lastError()));
        }
        m_rollbackOnly = false;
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
    if (m_rollbackOnly) {
        m_depth = 1;
        rollback();
        throw StoreError(QStringLiteral("事务已回滚"));
    }
    if (m_engine == StoreEngine::Sqlite) {
        try {
            exec(QStringLiteral("COMMIT"));
        } catch (...) {
            m_depth = 1;
            rollback();
            throw;
        }
    } else if (!database().commit()) {
        const QString why = errorText(database().lastError());
        database().rollback();
        throw StoreError(why);
    }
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
    if (!isOpen())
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
