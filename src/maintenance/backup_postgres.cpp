#include "maintenance/backup_postgres.h"

#include "foundation/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimeZone>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

QString tool(const char* name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        throw StoreError(
            QStringLiteral("找不到 %1，请安装 postgresql-client").arg(QString::fromLatin1(name)));
    return path;
}

// The connection options shared by both tools; --no-password makes a tool
// fail instead of waiting for a prompt nobody sees.
QStringList connectionArguments(const ConnectionSpec& spec)
{
    return {QStringLiteral("--host"),       spec.host,
            QStringLiteral("--port"),       QString::number(spec.port),
            QStringLiteral("--username"),   spec.user,
            QStringLiteral("--no-password")};
}

/// Runs one tool with the password in a private password file.
class ToolRun
{
public:
    explicit ToolRun(const ConnectionSpec& spec)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PGPASSWORD"));
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
        // A table held by another workstation's open transaction must not
        // freeze the program for good.
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=30000"));
        if (!spec.password.isEmpty()) {
            m_passfile = std::make_unique<QTemporaryFile>(); // created with owner-only rights
            if (!m_passfile->open())
                throw StoreError(
                    QStringLiteral("无法创建临时密码文件：%1").arg(m_passfile->errorString()));
            m_passfile->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            m_passfile->write(PostgresBackup::passfileLine(spec).toUtf8() + '\n');
            m_passfile->flush();
            env.insert(QStringLiteral("PGPASSFILE"), m_passfile->fileName());
        }
        m_process.setProcessEnvironment(env);
    }

    /// Standard output of the tool; throws with its error text when it fails.
    QByteArray run(const QString& program, const QStringList& arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted())
            throw StoreError(
                QStringLiteral("无法启动 %1：%2").arg(program, m_process.errorString()));
        // Output is read as it comes so that a long listing never fills the pipe.
        QByteArray out;
        while (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(200))
            out += m_process.readAllStandardOutput();
        out += m_process.readAllStandardOutput();
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
            QString why = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
            if (why.isEmpty())
                why = QStringLiteral("%1 失败（%2）")
                          .arg(QFileInfo(program).fileName())
                          .arg(m_process.exitCode());
            throw StoreError(why);
        }
        return out;
    }

private:
    std::unique_ptr<QTemporaryFile> m_passfile;
    QProcess m_process;
};

QString escapePassfileField(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u':', QStringLiteral("\\:"));
    return text;
}

void replaceFile(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFileInfo(from).filesystemAbsoluteFilePath(),
                            QFileInfo(to).filesystemAbsoluteFilePath(), ec);
    if (ec) {
        QFile::remove(from);
        throw StoreError(QString::fromLocal8Bit(ec.message().c_str()));
    }
}

} // namespace

QString PostgresBackup::schemaOf(const ConnectionSpec& spec)
{
    return spec.schema.isEmpty() ? QStringLiteral("public") : spec.schema;
}

QString PostgresBackup::passfileLine(const ConnectionSpec& spec)
{
    return QStringList{escapePassfileField(spec.host), QString::number(spec.port),
                       escapePassfileField(spec.database), escapePassfileField(spec.user),
                       escapePassfileField(spec.password)}
        .join(u':');
}

std::optional<QDateTime> PostgresBackup::createdAt(const QString& file)
{
    QString listing;
    try {
        ToolRun list{ConnectionSpec()}; // listing a dump needs no connection
        listing = QString::fromUtf8(list.run(tool("pg_restore"), {QStringLiteral("--list"), file}));
    } catch (const StoreError&) {
        return std::nullopt;
    }
    static const QRegularExpression created(
        QStringLiteral(
            "^; Archive created at (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})(?: (\\S+))?"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = created.match(listing);
    if (!match.hasMatch())
        return std::nullopt;
    const QString zone = match.captured(2);
    // The dump names the time in the zone of the workstation that made it:
    // UTC, or the studio's own zone, which is this workstation's.
    const bool utc = zone == QLatin1String("UTC") || zone == QLatin1String("GMT");
    QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return std::nullopt;
    if (utc) {
        at.setTimeZone(QTimeZone::utc());
        at = at.toLocalTime();
    }
    return at;
}

void PostgresBackup::dump(const ConnectionSpec& spec, const QString& file)
{
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    // pg_dump writes into the file it is given and keeps its mode.
    if (!private_files::createEmpty(partial))
        throw StoreError(QStringLiteral("无法创建 %1").arg(QDir::toNativeSeparators(partial)));
    ToolRun run(spec);
    QStringList args = connectionArguments(spec);
    args << QStringLiteral("--format=custom") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-acl") << QStringLiteral("--schema") << schemaOf(spec)
         << QStringLiteral("--file") << partial << QStringLiteral("--dbname") << spec.database;
    try {
        run.run(tool("pg_dump"), args);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    replaceFile(partial, file);
}

void PostgresBackup::restore(const ConnectionSpec& spec, const QString& file)
{
    const QString schema = schemaOf(spec);
    ToolRun list(spec);
    const QString contents =
        QString::fromUtf8(list.run(tool("pg_restore"), {QStringLiteral("--list"), file}));

    // A dump of another schema would be restored beside ours and change
    // nothing here: refuse it instead of reporting success.
    const QRegularExpression ourTable(
        QStringLiteral("^\\d+; \\d+ \\d+ TABLE %1 bm_yg ").arg(QRegularExpression::escape(schema)),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    if (!ourTable.match(contents).hasMatch())
        throw StoreError(QStringLiteral("备份文件中没有本帐套的数据"));

    // The schema itself stays: it may hold what is not ours (the citext
    // extension in public), and dropping it would fail the whole restore.
    static const QRegularExpression schemaEntry(
        QStringLiteral("^\\d+; \\d+ \\d+ (SCHEMA|COMMENT - SCHEMA) "));
    QStringList entries;
    for (const QString& line : contents.split(u'\n'))
        if (!schemaEntry.match(line).hasMatch())
            entries << line;
    QTemporaryFile listFile;
    if (!listFile.open())
        throw StoreError(QStringLiteral("无法创建临时文件：%1").arg(listFile.errorString()));
    listFile.write(entries.join(u'\n').toUtf8());
    listFile.flush();

    QStringList args = connectionArguments(spec);
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists")
         << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
         << QStringLiteral("--no-owner") << QStringLiteral("--no-acl")
         << QStringLiteral("--use-list") << listFile.fileName() << QStringLiteral("--dbname")
         << spec.database << file;
    ToolRun restore(spec);
    restore.run(tool("pg_restore"), args);
}
