#pragma once
// A window's control by its object name, warning when it is missing so that
// a failing test says which control it looked for.

#include <QString>
#include <QWidget>

namespace testsupport {

template <class T> T* child(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("missing %s", name);
    return w;
}

} // namespace testsupport
