#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

/// Answers the message boxes a window shows, in order, by pressing the
/// given buttons; records the texts it saw. For GUI tests of windows that
/// use the real message boxes.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(20);
    }

    QStringList seen;
    /// Any modal window that is not a message box, or one left after the
    /// answers ran out, is closed and noted here.
    QStringList unexpected;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || m_answers.isEmpty()) {
            unexpected << (box ? box->text() : modal->metaObject()->className());
            modal->close();
            return;
        }
        seen << box->text();
        if (QAbstractButton* button = box->button(m_answers.takeFirst()))
            button->click();
        else
            box->close();
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};
