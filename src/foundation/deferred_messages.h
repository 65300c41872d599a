#pragma once

#include "foundation/user_dialogs.h"

#include <QList>
#include <functional>

/// Messages held back until show(): what a step inside a transaction wants
/// to say waits for the transaction's end, since a message box left open
/// would hold the rows (or the whole SQLite file) and make every other
/// workstation's wait run out. Questions and choosers cannot wait and go
/// through at once.
class DeferredMessages : public UserDialogs
{
public:
    explicit DeferredMessages(UserDialogs& target) : m_target(target) {}

    void message(const QString& text, const QString& title, Icon icon) override;
    void error(const QString& text) override;
    Answer askQuestion(const Question& question) override;
    std::optional<QString> askText(const QString& title, const QString& label,
                                   const QString& initial) override;
    QString chooseOpenFile(const QString& title, const QString& folder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& start) override;

    /// The held messages, in their order; then there are none.
    void show();

private:
    UserDialogs& m_target;
    QList<std::function<void()>> m_pending;
};
