/*
 * Helpers the single-row document windows call while building themselves and handling keys; none
 * keeps any state.
 */
#include "documents/ui/single_row_window.h"

#include "foundation/ui/window_host.h"

#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QToolButton>

namespace single_row_window {

QToolButton* toolButton(QWidget* parent, const char* text, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setText(QString::fromUtf8(text));
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(64, 28);
    // A click leaves the focus in the box being edited, so that box does not finish editing
    // because of it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void placeChild(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // This replaces the whole set of flags, so the maximize button goes by being left out.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        sub->move(0, 0);
        sub->setFixedSize(550, 325);
    }
}

bool receiptQueryKey(WindowHost& host, QKeyEvent* key)
{
    // The zero of the main key row lacks the keypad modifier and is left to the caller.
    if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier) &&
        (key->modifiers() & Qt::KeypadModifier)) {
        host.runCommand(QStringLiteral("receiptVoucherQuery"));
        return true;
    }
    return false;
}

} // namespace single_row_window
