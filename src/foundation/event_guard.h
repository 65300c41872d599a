#pragma once

#include <QString>
#include <exception>
#include <functional>

class UserDialogs;

/// Where events reach their handlers: an exception a handler lets out is
/// shown in the standard error box and goes no further, so the program and
/// the unsaved work in its windows live on.
namespace event_guard {

/// Runs one delivery; when it throws, shows the error and returns false
/// (the event counts as not handled).
bool deliver(const std::function<bool()>& delivery, UserDialogs& dialogs);

/// The text the error box shows for an exception.
QString describe(const std::exception& error);

} // namespace event_guard
