#include "maintenance/ui/backup_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon boxIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::Icon::Information:
        return QMessageBox::Information;
    case UserDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case UserDialogs::Icon::Critical:
        return QMessageBox::Critical;
    case UserDialogs::Icon::Question:
        return QMessageBox::Question;
    case UserDialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString runFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& title,
                      const QString& start, const QString& filter)
{
    QFileDialog dialog(owner, title);
    dialog.setObjectName(mode == QFileDialog::AcceptSave ? QStringLiteral("SaveDialog1")
                                                         : QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(filter);
    if (mode == QFileDialog::AcceptSave) {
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

UserDialogs::Answer BackupDialogs::ask(const QString& text, const QString& title, Buttons buttons,
                                       Icon icon)
{
    if (buttons != Buttons::YesNo)
        return WidgetUserDialogs::ask(text, title, buttons, icon);
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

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
