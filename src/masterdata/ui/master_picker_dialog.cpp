/*
 * Shows the rows of a MasterPicker in a dialog and has the picker deliver the one chosen. build()
 * must run before the dialog is used, as it sets the picker and grid that the other methods rely
 * on. Each caller's show empties the filter box and opens the picker anew, so one dialog can serve
 * several picks. A double click, the choose button and the choosing keys all end in choose()
 * followed by accept(), while the exit button rejects without a delivery.
 */
#include "masterdata/ui/master_picker_dialog.h"

#include "foundation/ui/data_grid.h"
#include "masterdata/master_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

MasterPickerDialog::MasterPickerDialog(QWidget* parent) : QDialog(parent), m_dialogs(this) {}

void MasterPickerDialog::build(MasterPicker* picker, const Layout& layout)
{
    m_picker = picker;
    // Stored before the grid is set up, because the Enter setting and eventFilter() depend on it.
    m_keysChoose = layout.keysChoose;
    setObjectName(layout.objectName);
    setWindowTitle(layout.title);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto tool = [this, toolBar](const QString& name, const QString& text,
                                QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(name);
        button->setText(text);
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->addWidget(button);
        return button;
    };
    if (layout.chooseButton) {
        QToolButton* choose = tool(QStringLiteral("ToolButton_bc"), QStringLiteral("保存[&S]"),
                                   QStyle::SP_DialogApplyButton);
        connect(choose, &QToolButton::clicked, this, &MasterPickerDialog::chooseCurrent);
    }
    QToolButton* exit = tool(QStringLiteral("ToolButton_tc"), QStringLiteral("退出[&E]"),
                             QStyle::SP_DialogCloseButton);
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&picker->shown());
    m_grid->routeMessagesTo(m_dialogs);
    // Enter either chooses or moves to the next cell, so the one switches the other off.
    m_grid->setEnterMovesToNextCell(!m_keysChoose);
    // Lets eventFilter() see the grid's keys before the grid handles them.
    m_grid->installEventFilter(this);
    connect(m_grid, &DataGrid::rowActivated, this, [this](int row) {
        if (row < 0)
            return;
        m_picker->choose(row);
        accept();
    });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 4, 0);
    if (layout.filterBox) {
        auto* label = new QLabel(QStringLiteral("过滤："), this);
        label->setObjectName(QStringLiteral("Label_gl"));
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(QStringLiteral("Edit_gl"));
        m_filter->setFixedWidth(160);
        label->setBuddy(m_filter);
        row->addWidget(label);
        row->addWidget(m_filter);
        connect(m_filter, &QLineEdit::textChanged, picker, &MasterPicker::setFilterText);
        m_filter->installEventFilter(this);
    }
    if (layout.navigator)
        row->addWidget(new RowNavigator(m_grid, layout.navigator, this));
    row->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 4);
    outer->setSpacing(2);
    outer->addWidget(toolBar);
    // The row is left out when it would hold neither the filter box nor the navigator.
    if (layout.filterBox || layout.navigator)
        outer->addLayout(row);
    outer->addWidget(m_grid, 1);
    resize(layout.size);
}

void MasterPickerDialog::setCallerTag(const QString& tag)
{
    m_picker->setCallerTag(tag);
}

// The tag is set before exec() because the choice is delivered while the dialog is still running.
// When true comes back, choose() has already been called.
bool MasterPickerDialog::pick(const QString& callerTag)
{
    setCallerTag(callerTag);
    return exec() == QDialog::Accepted;
}

void MasterPickerDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // shown again by the window system (restored), not by a caller
    if (m_filter) {
        // Without the blocker, clearing a leftover text would call setFilterText() just before
        // open().
        const QSignalBlocker quiet(m_filter);
        m_filter->clear();
    }
    m_picker->open();
    m_grid->setFocus();
}

void MasterPickerDialog::chooseCurrent()
{
    // This row counts in the unfiltered model. If row 7 is current but the filter shows only rows
    // 3 and 9, shownRowOf(7) is negative and sourceRowOf(0) gives 3.
    int row = m_picker->rows().currentRow();
    // A current row that the filter hides gives way to the first one shown.
    if (row < 0 || m_picker->shown().shownRowOf(row) < 0)
        row = m_picker->shown().rowCount() > 0 ? m_picker->shown().sourceRowOf(0) : -1;
    // With nothing shown the dialog stays open, and no choice is delivered.
    if (row < 0)
        return;
    m_picker->choose(row);
    accept();
}

bool MasterPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_keysChoose) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Plus chooses only from the grid, so it can still be typed in the filter box, where Enter
        // chooses instead. Without a filter box m_filter is null and matches no watched object.
        if ((watched == m_grid && key->key() == Qt::Key_Plus) || (watched == m_filter && enter)) {
            chooseCurrent();
            // The key ends here; otherwise it would go on to the grid or the filter box after the
            // dialog was accepted.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
