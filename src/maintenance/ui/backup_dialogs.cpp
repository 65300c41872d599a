/*
 * Runs the file choosers for opening and saving a backup. Both public methods pass their arguments
 * to one helper, which sets up a modal QFileDialog according to the accept mode and returns the
 * chosen path, or an empty string if the user cancels.
 */
#include "maintenance/ui/backup_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString runFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& title,
                      const QString& start, const QString& filter)
{
    QFileDialog dialog(owner, title);
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog1")
                                                         : QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving also takes a name not on disk yet.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(filter);
    if (mode == QFileDialog::AcceptSave) {
        // A save start is a full path: D:/bak/a.bak opens D:/bak with a.bak filled in. An open
        // start is just the folder.
        const QFileInfo suggested(start);
        dialog.setDirectory(suggested.absolutePath());
        dialog.selectFile(suggested.fileName());
    } else {
        dialog.setDirectory(start);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString BackupDialogs::chooseOpenFile(const QString& title, const QString& folder,
                                      const QString& filter)
{
    return runFileDialog(m_owner, QFileDialog::AcceptOpen, title, folder, filter);
}

QString BackupDialogs::chooseSaveFile(const QString& title, const QString& suggestedPath,
                                      const QString& filter)
{
    return runFileDialog(m_owner, QFileDialog::AcceptSave, title, suggestedPath, filter);
}
