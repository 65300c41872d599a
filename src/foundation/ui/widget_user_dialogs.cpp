/*
 * Shows messages and questions as modal Qt dialogs and turns Qt's results into the toolkit-free
 * types of UserDialogs. Message boxes are built on the stack, pass through showPlainText() for
 * text format and captions, and then run. Both text questions share runInputDialog(), which
 * differs only in echo mode and initial text. The file and folder choosers hand Qt's own result
 * straight back, an empty string on cancel.
 */
#include "foundation/ui/widget_user_dialogs.h"

#include "foundation/program_title.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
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

// The buttons carry Chinese captions whatever translations are installed.
void captionButtons(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"},
        {QMessageBox::Cancel, "取消"}};
    // button() gives null for a button the box does not have, so one table serves every
    // combination: a Yes/No box takes two of the four captions.
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(caption));
}

// Every box and label of these dialogs shows its text as it is: much of it
// comes from outside (a gateway's reply, a file, the database's error), and
// "<html>oops</html>" must not turn into "oops", nor a link or a picture.
void showPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    captionButtons(box);
}

// QInputDialog offers no text format of its own, so its labels are looked up as children. Call
// this after setLabelText(), since the label is made on demand and one not yet made would be
// missed.
void showPlainText(QInputDialog& dialog)
{
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

// Cancel gives nullopt, while an accepted empty field gives an empty string, so callers can tell
// the two apart.
std::optional<QString> runInputDialog(QWidget* owner, const QString& title, const QString& label,
                                      QLineEdit::EchoMode echo, const QString& initial)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(initial);
    showPlainText(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

void WidgetUserDialogs::message(const QString& text, const QString& title, Icon icon)
{
    // Takes one override cursor off Qt's stack, so that a busy cursor does not stay over a box
    // that waits for a click. It does nothing when none is set.
    QApplication::restoreOverrideCursor();
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, m_owner);
    showPlainText(box);
    box.exec();
}

void WidgetUserDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, program::runningTitle(), text, QMessageBox::Ok, m_owner);
    showPlainText(box);
    box.exec();
}

UserDialogs::Answer WidgetUserDialogs::askQuestion(const Question& question)
{
    QMessageBox::StandardButtons standard;
    switch (question.buttons) {
    case Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case Buttons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    }
    QApplication::restoreOverrideCursor();
    QMessageBox box(boxIcon(question.icon), question.title, question.text, standard, m_owner);
    showPlainText(box);
    if (question.preferred) {
        // The array follows the order of UserDialogs::Answer, whose value is the index: Answer::No
        // is 1 and picks QMessageBox::No. A change to the order of that enum must be made here
        // too.
        const QMessageBox::StandardButton preferred[] = {QMessageBox::Yes, QMessageBox::No,
                                                         QMessageBox::Cancel, QMessageBox::Ok};
        box.setDefaultButton(preferred[int(*question.preferred)]);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    // Every result other than Yes, No or Ok counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> WidgetUserDialogs::askText(const QString& title, const QString& label,
                                                  const QString& initial)
{
    return runInputDialog(m_owner, title, label, QLineEdit::Normal, initial);
}

std::optional<QString> WidgetUserDialogs::askSecret(const QString& title, const QString& label)
{
    // Overrides the fallback to askText(), which would show the typed characters. The field starts
    // empty.
    return runInputDialog(m_owner, title, label, QLineEdit::Password, QString());
}

QString WidgetUserDialogs::chooseOpenFile(const QString& title, const QString& folder,
                                          const QString& filter)
{
    return QFileDialog::getOpenFileName(m_owner, title, folder, filter);
}

QString WidgetUserDialogs::chooseSaveFile(const QString& title, const QString& suggestedPath,
                                          const QString& filter)
{
    // Qt itself asks before an existing file is chosen, as no option here turns that off.
    return QFileDialog::getSaveFileName(m_owner, title, suggestedPath, filter);
}

QString WidgetUserDialogs::chooseFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(m_owner, title, start);
}
