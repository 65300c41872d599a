#pragma once

#include <QString>

class UserDialogs;

/// The day boxes of the reminders, which take whole numbers from 1 to a
/// maximum and are checked on every change of their text.
namespace dayrange {

/// What the box must do after its text changed.
struct Check
{
    /// The text the box shows afterwards: the typed one when it is valid, else "1".
    QString text;
    /// The typed number was out of range: the focus goes back into the box.
    bool refocus = false;
};

/// Checks a typed text against 1 … `maximum`. A text that is no whole number
/// (an empty box included) says "请输入1至M之间的整数！"; a whole number out
/// of range says "输入天数有误！" with that text on a second line. Both reset
/// the box to "1".
Check check(const QString& text, int maximum, UserDialogs& dialogs);

/// The number of a box that has passed check(), or 1.
int days(const QString& text);

} // namespace dayrange
