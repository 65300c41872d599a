/*
 * Checks a typed member code at once but shows its messages later. The check talks to a
 * HeldMessages object in place of the real dialogs, and a queued call replays what was collected.
 * The verdict is returned directly and does not wait for that replay.
 */
#include "masterdata/member_code_check.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

#include <QMetaObject>
#include <QObject>

namespace {

// Keeps the messages of the check for the event loop.
class HeldMessages : public UserDialogs
{
public:
    struct Held
    {
        QString text, title;
        Icon icon;
    };
    QList<Held> held;

    void message(const QString& text, const QString& title, Icon icon) override
    {
        held.append({text, title, icon});
    }
    // The empty title together with the Critical icon marks an entry as an error() call, which the
    // replay relies on.
    void error(const QString& text) override { held.append({text, QString(), Icon::Critical}); }
    // Nobody can be asked during the check, so questions get No and the text and file prompts
    // return nothing.
    Answer askQuestion(const Question&) override { return Answer::No; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
};

} // namespace

namespace membercodes {

bool acceptTypedCode(TDM_CS& dm, UserDialogs& dialogs, QObject* context, const QString& typed)
{
    const QString code = typed.trimmed();
    HeldMessages held;
    bool taken = true;
    if (code.isEmpty()) {
        held.warn(QStringLiteral("编码不能为空！"), QStringLiteral("提示"));
        taken = false;
    } else {
        try {
            // CodeExists answers true for a code already in use, hence the negation; its message
            // lands in held.
            taken = !dm.CodeExists(QStringLiteral("BM_KH"), code, held);
        } catch (const StoreError& e) {
            held.error(e.message());
            // When the store cannot be asked, the code counts as refused, since it may already
            // exist.
            taken = false;
        }
    }
    // The list is copied into the lambda because held is gone once this function returns. dialogs
    // is captured by reference and must outlive the queued call; destroying context drops the
    // call.
    if (!held.held.isEmpty())
        QMetaObject::invokeMethod(
            context,
            [&dialogs, messages = held.held] {
                for (const auto& m : messages) {
                    if (m.icon == UserDialogs::Icon::Critical && m.title.isEmpty())
                        dialogs.error(m.text);
                    else
                        dialogs.message(m.text, m.title, m.icon);
                }
            },
            Qt::QueuedConnection);
    return taken;
}

} // namespace membercodes
