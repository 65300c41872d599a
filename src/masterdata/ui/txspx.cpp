/*
 * Shows a list of matching products in a window that stays on top without blocking the caller, and
 * passes the chosen row to the picker. showMatches() stores the caller tag, fills the list,
 * centres the window and gives the grid the focus. An activated row and the "+" key both end in
 * choose(), which closes the window only when the picker accepts the row.
 */
#include "masterdata/ui/txspx.h"

#include "foundation/row_filter_model.h"
#include "foundation/ui/data_grid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

Txspx::Txspx(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_picker(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Txspx"));
    setWindowTitle(QStringLiteral("商品选择"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);

    auto* exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("ToolButton_tc"));
    exit->setText(QStringLiteral("退出[&E]"));
    exit->setToolButtonStyle(Qt::ToolButtonTextOnly);
    exit->setMinimumSize(80, 28);
    auto* note = new QLabel(QStringLiteral("双击或输入+ 可以直接选择商品"), this);
    note->setObjectName(QStringLiteral("Label1"));
    auto* top = new QHBoxLayout;
    top->addWidget(exit);
    top->addSpacing(16);
    top->addWidget(note);
    top->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_picker.shown());
    m_grid->routeMessagesTo(m_dialogs);
    m_grid->setEnterMovesToNextCell(false);
    m_grid->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(900, 420);

    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::rowActivated, this, &Txspx::choose);
}

void Txspx::showMatches(const QString& callerTag, const QString& typed, bool onlyInStock)
{
    m_picker.setCallerTag(callerTag);
    m_picker.showMatches(typed, onlyInStock);
    // The centre of the free screen area minus half the window: an area of 1920 x 1040 at the
    // origin and a window of 900 x 420 give (959, 519) - (449, 209) = (510, 310).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The window may still be up from an earlier search, perhaps behind another one; show() alone
    // would then change nothing.
    show();
    raise();
    activateWindow();
    m_grid->setFocus();
}

void Txspx::choose(int row)
{
    if (m_picker.choose(row))
        accept();
}

bool Txspx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Plus) {
            choose(m_grid->currentSourceRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
