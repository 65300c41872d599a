#pragma once

#include "sms/request_progress.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QProgressDialog;

/// The busy cursor and a small "please wait" dialog with a cancel button
/// while a gateway request is outstanding. The dialog is application modal,
/// so nothing else can be clicked (and no second request started) while the
/// call waits; its cancel button ends the request.
class SmsBusyDialog : public RequestProgress
{
public:
    explicit SmsBusyDialog(QWidget* owner = nullptr) : m_owner(owner) {}
    ~SmsBusyDialog() override;

    void started(const QString& activity, std::function<void()> cancel) override;
    void finished() override;

private:
    QPointer<QWidget> m_owner;
    QPointer<QProgressDialog> m_dialog;
    bool m_cursorSet = false;
};
