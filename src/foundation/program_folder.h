#pragma once

#include <QString>

/// The installation folder: the program's own folder, or the folder named
/// by QINGHE_HOME (tests and the setup tool point it elsewhere). Default.ini,
/// data/, PrintFormat/, backup/ and the pictures live here.
class ProgramFolder
{
public:
    explicit ProgramFolder(QString root);
    /// QINGHE_HOME when set, else the folder of the running executable.
    static ProgramFolder locate();

    const QString& path() const { return m_root; }
    QString filePath(const QString& relative) const;

    QString defaultIni() const { return filePath(QStringLiteral("Default.ini")); }
    QString installationIni() const { return filePath(QStringLiteral("Installation.ini")); }
    QString dataFolder() const { return filePath(QStringLiteral("data")); }
    QString defaultDataFile() const { return filePath(QStringLiteral("data/data.db")); }
    QString printFormatFolder() const { return filePath(QStringLiteral("PrintFormat")); }
    QString backupFolder() const { return filePath(QStringLiteral("backup")); }
    QString picturesFolder() const { return filePath(QStringLiteral("图片")); }
    QString loginPicture() const { return filePath(QStringLiteral("log.jpg")); }

private:
    QString m_root;
};
