/*
 * Copies the files compiled in under :/installation, subfolders included, to a folder on disk,
 * making folders on the way and leaving files already there untouched.
 */
#include "setup/installation_files.h"

#include "foundation/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void installInstallationFiles(const QString& folder)
{
    QDirIterator files(QStringLiteral(":/installation"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        // Cuts off the resource prefix: :/installation/a/b.pdf becomes a/b.pdf and so keeps its
        // subfolder under the target.
        const QString relative = source.mid(QStringLiteral(":/installation/").size());
        const QString target = QDir(folder).filePath(relative);
        if (QFile::exists(target))
            continue;
        private_files::makeFolder(QFileInfo(target).absolutePath());
        if (QFile::copy(source, target)) // resources are read-only; the copy need not be
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
    }
}
