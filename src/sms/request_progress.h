#pragma once

#include <QString>
#include <functional>

/// Shows that a network request is outstanding, so that a synchronous call
/// of up to ten minutes does not leave the program looking dead, and lets
/// the user give up. Windows pass a busy dialog (sms/ui/sms_busy_dialog.h);
/// tests pass their own.
class RequestProgress
{
public:
    virtual ~RequestProgress() = default;

    /// A request has gone out. Calling \a cancel (from the event loop, while
    /// the request runs) ends it; the call then fails as cancelled.
    virtual void started(const QString& activity, std::function<void()> cancel) = 0;
    /// The request has ended, whatever the outcome. \a cancel is invalid now.
    virtual void finished() = 0;
};
