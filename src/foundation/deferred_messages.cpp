/*
 * Queues messages and errors as closures in one list, so both kinds replay in call order, while
 * calls that need an answer go straight to the target. Nothing is replayed on destruction, so the
 * owner must call show() while the target still exists.
 */
#include "foundation/deferred_messages.h"

#include <utility>

void DeferredMessages::message(const QString& text, const QString& title, Icon icon)
{
    // The capture copies the strings, since the caller's references may be gone by show().
    m_pending.append([=, this] { m_target.message(text, title, icon); });
}

void DeferredMessages::error(const QString& text)
{
    m_pending.append([=, this] { m_target.error(text); });
}

UserDialogs::Answer DeferredMessages::askQuestion(const Question& question)
{
    // May appear before messages queued earlier.
    return m_target.askQuestion(question);
}

std::optional<QString> DeferredMessages::askText(const QString& title, const QString& label,
                                                 const QString& initial)
{
    return m_target.askText(title, label, initial);
}

QString DeferredMessages::chooseOpenFile(const QString& title, const QString& folder,
                                         const QString& filter)
{
    return m_target.chooseOpenFile(title, folder, filter);
}

QString DeferredMessages::chooseSaveFile(const QString& title, const QString& suggestedPath,
                                         const QString& filter)
{
    return m_target.chooseSaveFile(title, suggestedPath, filter);
}

QString DeferredMessages::chooseFolder(const QString& title, const QString& start)
{
    return m_target.chooseFolder(title, start);
}

void DeferredMessages::show()
{
    // Emptying the member first keeps the loop valid if a shown box leads to another message,
    // which then waits for the next show().
    const auto pending = std::exchange(m_pending, {});
    for (const auto& shown : pending)
        shown();
}
