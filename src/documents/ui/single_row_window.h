#pragma once

class QKeyEvent;
class QToolButton;
class QWidget;
class WindowHost;

/// The pieces the single-row document windows (top-up, income and expense)
/// share: their toolbar buttons, their place in the main window and the
/// receipt query key.
namespace single_row_window {

/// A text-only toolbar button that never takes the focus.
QToolButton* toolButton(QWidget* parent, const char* text, const char* name);
/// Fixes the window's MDI child at 550 × 325 at the top left, with minimize
/// but no maximize; nothing when the window is not in one.
void placeChild(QWidget* window);
/// Ctrl + keypad 0 opens the receipt query; true when the key was it.
bool receiptQueryKey(WindowHost& host, QKeyEvent* key);

} // namespace single_row_window
