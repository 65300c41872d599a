#pragma once

#include "foundation/user_dialogs.h"

#include <QList>
#include <QStringList>

/// Records every message and answers questions from a script, so tests can
/// check the exact texts, titles and icons a user would see.
class ScriptedUserDialogs : public UserDialogs
{
public:
    enum class Kind { Message, Error, Question, TextQuestion, Chooser };
    struct Entry
    {
        Kind kind;
        QString text;
        QString title;
        Icon icon = Icon::None;
    };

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

    /// Answers for ask(), used in order; an unscripted question is a test failure.
    QList<Answer> answers;
    /// Answers for askText() and the choosers (nullopt: cancelled).
    QList<std::optional<QString>> textAnswers;

    QList<Entry> entries;
    /// The button each question offered as its default, in order.
    QList<std::optional<Answer>> preferredAnswers;
    /// The texts of all messages and errors, in order.
    QStringList texts() const;
    const Entry& last() const { return entries.last(); }
    void clear() { entries.clear(); }
};
