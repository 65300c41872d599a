#include "sms/ui/sms_busy_dialog.h"

#include <QApplication>
#include <QProgressDialog>

SmsBusyDialog::~SmsBusyDialog()
{
    finished();
}

void SmsBusyDialog::started(const QString& activity, std::function<void()> cancel)
{
    finished();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_cursorSet = true;

    auto* dialog = new QProgressDialog(activity, QStringLiteral("取消"), 0, 0, m_owner);
    dialog->setObjectName(QStringLiteral("SmsBusyDialog"));
    dialog->setWindowTitle(QStringLiteral("请稍候"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    // The button, Escape and the window's close box all end the request; a
    // hidden dialog would leave the program waiting with nothing to show.
    auto cancelRequest = [cancel = std::move(cancel)] {
        if (cancel)
            cancel();
    };
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, cancelRequest);
    QObject::connect(dialog, &QDialog::rejected, dialog, cancelRequest);
    m_dialog = dialog;
    dialog->show();
}

void SmsBusyDialog::finished()
{
    if (m_dialog) {
        // Deleted later: finished() may run inside the dialog's own cancel.
        m_dialog->disconnect();
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}
