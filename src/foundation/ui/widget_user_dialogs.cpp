#include "foundation/ui/widget_user_dialogs.h"

#include "foundation/program_title.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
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
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(caption));
}

} // namespace

void WidgetUserDialogs::message(const QString& text, const QString& title, Icon icon)
{
    QApplication::restoreOverrideCursor();
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, m_owner);
    captionButtons(box);
    box.exec();
}

void WidgetUserDialogs::error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, program::runningTitle(), text, QMessageBox::Ok, m_owner);
    captionButtons(box);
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
    captionButtons(box);
    if (question.preferred) {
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
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> WidgetUserDialogs::askText(const QString& title, const QString& label,
                                                  const QString& initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_owner, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WidgetUserDialogs::askSecret(const QString& title, const QString& label)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_owner, title, label, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString WidgetUserDialogs::chooseOpenFile(const QString& title, const QString& folder,
                                          const QString& filter)
{
    return QFileDialog::getOpenFileName(m_owner, title, folder, filter);
}

QString WidgetUserDialogs::chooseSaveFile(const QString& title, const QString& suggestedPath,
                                          const QString& filter)
{
    return QFileDialog::getSaveFileName(m_owner, title, suggestedPath, filter);
}

QString WidgetUserDialogs::chooseFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(m_owner, title, start);
}
