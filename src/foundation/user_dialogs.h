#pragma once

#include <QString>
#include <QStringList>
#include <optional>

/// How logic talks to the person at the screen. Windows pass a widget-backed
/// implementation; tests pass a scripted one that records every message and
/// answers questions from a script.
class UserDialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { YesNo, YesNoCancel, OkCancel };
    enum class Answer { Yes, No, Cancel, Ok };

    virtual ~UserDialogs() = default;

    /// A modal message with one "OK" button.
    virtual void message(const QString& text, const QString& title, Icon icon) = 0;
    /// The program's standard error box (an unexpected failure, a store error).
    virtual void error(const QString& text) = 0;
    struct Question
    {
        QString text;
        QString title;
        Buttons buttons = Buttons::YesNo;
        Icon icon = Icon::Question;
        /// The button Enter presses; the first one when not given.
        std::optional<Answer> preferred;
    };
    virtual Answer askQuestion(const Question& question) = 0;
    virtual std::optional<QString> askText(const QString& title, const QString& label,
                                           const QString& initial = {}) = 0;
    /// Asks for a password: what is typed is not shown. Lands in askText
    /// where the dialogs have no hidden entry (scripted ones).
    virtual std::optional<QString> askSecret(const QString& title, const QString& label)
    {
        return askText(title, label, QString());
    }
    /// Empty text when the user cancels.
    virtual QString chooseOpenFile(const QString& title, const QString& folder,
                                   const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                                   const QString& filter) = 0;
    virtual QString chooseFolder(const QString& title, const QString& start) = 0;

    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon,
               std::optional<Answer> preferred = std::nullopt)
    {
        return askQuestion({text, title, buttons, icon, preferred});
    }
    void inform(const QString& text, const QString& title) { message(text, title, Icon::None); }
    void warn(const QString& text, const QString& title) { message(text, title, Icon::Warning); }
};
