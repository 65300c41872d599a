#pragma once

#include "foundation/user_dialogs.h"

#include <QPointer>
#include <QWidget>

/// UserDialogs shown as modal message boxes and choosers owned by a window.
/// Texts are always shown as plain text, never as rich text.
class WidgetUserDialogs : public UserDialogs
{
public:
    explicit WidgetUserDialogs(QWidget* owner = nullptr) : m_owner(owner) {}

    void message(const QString& text, const QString& title, Icon icon) override;
    void error(const QString& text) override;
    Answer askQuestion(const Question& question) override;
    std::optional<QString> askText(const QString& title, const QString& label,
                                   const QString& initial) override;
    std::optional<QString> askSecret(const QString& title, const QString& label) override;
    QString chooseOpenFile(const QString& title, const QString& folder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& start) override;

private:
    QPointer<QWidget> m_owner;
};
