#pragma once

#include "foundation/user_dialogs.h"

#include <QString>
#include <exception>

/// Where events reach their handlers: an exception a handler lets out is
/// shown in the standard error box and goes no further, so the program and
/// the unsaved work in its windows live on.
namespace event_guard {

/// The text the error box shows for an exception.
QString describe(const std::exception& error);
/// The text for a thrown value that is no exception class.
QString unknownError();

/// Runs one delivery; when it throws, hands the error's text to `report`
/// and returns false (the event counts as not handled). A template, so
/// that the delivery of every event costs no allocation.
template <class Delivery, class Report> bool guarded(Delivery&& delivery, Report&& report)
{
    try {
        return delivery();
    } catch (const std::exception& error) {
        report(describe(error));
    } catch (...) {
        report(unknownError());
    }
    return false;
}

/// As above, with the error shown by the dialogs' standard error box.
template <class Delivery> bool deliver(Delivery&& delivery, UserDialogs& dialogs)
{
    return guarded(delivery, [&dialogs](const QString& text) { dialogs.error(text); });
}

} // namespace event_guard
