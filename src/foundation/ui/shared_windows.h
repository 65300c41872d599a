#pragma once

#include <QPointer>
#include <QWidget>
#include <typeindex>
#include <unordered_map>

/// The windows that other windows show as dialogs (pickers, the progress
/// window, the checkout …): made once at start-up, hidden, and found here
/// by their class.
class SharedWindows
{
public:
    template <class Window> Window* add(Window* window)
    {
        m_windows[std::type_index(typeid(Window))] = window;
        return window;
    }

    /// The window of that class, or nullptr when none was made.
    template <class Window> Window* get() const
    {
        const auto it = m_windows.find(std::type_index(typeid(Window)));
        return it == m_windows.end() ? nullptr : static_cast<Window*>(it->second.data());
    }

private:
    std::unordered_map<std::type_index, QPointer<QWidget>> m_windows;
};
