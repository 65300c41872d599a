#pragma once

#include "foundation/ui/widget_user_dialogs.h"

#include <QPointer>

/// The dialogs of "账套备份", "账套恢复" and "压缩修复": the file choosers
/// show their filter's label ("保存为 (*.bak)") over every file and do not
/// ask before overwriting (the copy gets ".bak" added anyway, and copies
/// overwrite older ones of that name).
class BackupDialogs : public WidgetUserDialogs
{
public:
    explicit BackupDialogs(QWidget* owner = nullptr) : WidgetUserDialogs(owner), m_owner(owner) {}

    QString chooseOpenFile(const QString& title, const QString& folder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override;

private:
    QPointer<QWidget> m_owner;
};
