/*
 * Plays the user's part in tests: each dialog call is noted in entries, and calls that need a
 * reply take the next one from the front of a list. Questions draw on answers. Text prompts and
 * choosers share textAnswers, so their replies must be scripted in the order of the calls.
 */
#include "support/scripted_user_dialogs.h"

#include <QTest>

void ScriptedUserDialogs::message(const QString& text, const QString& title, Icon icon)
{
    entries.append({Kind::Message, text, title, icon});
}

void ScriptedUserDialogs::error(const QString& text)
{
    entries.append({Kind::Error, text, QString(), Icon::Critical});
}

UserDialogs::Answer ScriptedUserDialogs::askQuestion(const Question& question)
{
    entries.append({Kind::Question, question.text, question.title, question.icon});
    preferredAnswers.append(question.preferred);
    if (answers.isEmpty()) {
        // qFail() records the failure but returns, so the code under test still needs an answer to
        // go on with.
        QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + question.text), __FILE__,
                     __LINE__);
        return Answer::Cancel;
    }
    return answers.takeFirst();
}

std::optional<QString> ScriptedUserDialogs::askText(const QString& title, const QString& label,
                                                    const QString&)
{
    entries.append({Kind::TextQuestion, label, title, Icon::None});
    // Unlike askQuestion(), an empty script counts as cancelled here and fails nothing.
    return textAnswers.isEmpty() ? std::nullopt : textAnswers.takeFirst();
}

QString ScriptedUserDialogs::chooseOpenFile(const QString& title, const QString&, const QString&)
{
    entries.append({Kind::Chooser, QString(), title, Icon::None});
    // A scripted nullopt and an empty script both give an empty path.
    return textAnswers.isEmpty() ? QString() : textAnswers.takeFirst().value_or(QString());
}

QString ScriptedUserDialogs::chooseSaveFile(const QString& title, const QString&, const QString&)
{
    return chooseOpenFile(title, {}, {});
}

QString ScriptedUserDialogs::chooseFolder(const QString& title, const QString&)
{
    return chooseOpenFile(title, {}, {});
}

QStringList ScriptedUserDialogs::texts() const
{
    QStringList list;
    for (const Entry& e : entries)
        if (e.kind == Kind::Message || e.kind == Kind::Error)
            list << e.text;
    return list;
}
