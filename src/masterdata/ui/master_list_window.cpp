/*
 * Builds the toolbar, filter row and grid around a MasterTableList and forwards the user's actions
 * to it. A subclass calls build() once before the window is shown, since the show, close and
 * insert handlers use the list and grid it sets. Saving, exporting, inserting, deleting and
 * closing first run commitEdit(), so the list sees a value still being typed. The first show
 * inside an MDI frame also sizes that frame.
 */
#include "masterdata/ui/master_list_window.h"

#include "foundation/ui/data_grid.h"
#include "masterdata/master_table_list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

MasterListWindow::MasterListWindow(QWidget* parent) : QWidget(parent), m_dialogs(this)
{
    // Each closed window is deleted, so pointers to it must not be kept beyond an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
}

QToolButton* MasterListWindow::toolButton(const QString& name, const QString& text, int icon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

void MasterListWindow::build(MasterTableList* list, const Layout& layout)
{
    m_list = list;
    m_layout = layout;
    setObjectName(layout.objectName);
    setWindowTitle(layout.title);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    QToolButton* save = toolButton(QStringLiteral("ToolButton_bc"), QStringLiteral("保存[&S]"),
                                   QStyle::SP_DialogSaveButton);
    toolBar->addWidget(save);
    QToolButton* exportButton = nullptr;
    if (layout.exportButton) {
        exportButton = toolButton(QStringLiteral("ToolButton_dc"), QStringLiteral("导出[&O]"),
                                  QStyle::SP_FileDialogDetailedView);
        toolBar->addWidget(exportButton);
    }
    QToolButton* exit = toolButton(QStringLiteral("ToolButton_tc"), QStringLiteral("退出[&E]"),
                                   QStyle::SP_DialogCloseButton);
    toolBar->addWidget(exit);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid shows the filtered model, so its row numbers differ from those of the list's rows()
    // once a filter hides something.
    m_grid->bind(&list->shown());
    m_grid->routeMessagesTo(m_dialogs);

    m_filterRow = new QHBoxLayout;
    m_filterRow->setContentsMargins(4, 0, 4, 0);
    if (layout.filterBox) {
        auto* label = new QLabel(QStringLiteral("过滤："), this);
        label->setObjectName(QStringLiteral("Label_gl"));
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(QStringLiteral("Edit_gl"));
        m_filter->setFixedWidth(160);
        label->setBuddy(m_filter);
        m_filterRow->addWidget(label);
        m_filterRow->addWidget(m_filter);
        connect(m_filter, &QLineEdit::textChanged, list, &MasterTableList::setFilterText);
    }
    m_navigator = new RowNavigator(m_grid, layout.navigator, this);
    m_filterRow->addWidget(m_navigator);
    m_filterRow->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addWidget(toolBar);
    outer->addLayout(m_filterRow);
    outer->addWidget(m_grid, 1);

    connect(save, &QToolButton::clicked, this, [this] {
        // A tool button takes no focus when clicked, so the click alone would leave the cell
        // editor open and its value out of the save.
        commitEdit();
        m_list->save();
    });
    if (exportButton)
        connect(exportButton, &QToolButton::clicked, this, [this] {
            commitEdit();
            m_list->exportRows(windowTitle());
        });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_navigator, &RowNavigator::insertRequested, this, &MasterListWindow::insertRow);
    connect(m_navigator, &RowNavigator::deleteRequested, this, [this] {
        commitEdit();
        m_list->deleteCurrentRow();
    });

    // Sizes the widget itself, which counts when it has no MDI frame; showEvent() sizes the frame.
    if (!layout.size.isEmpty())
        resize(layout.size);
    // Comes last, when the grid, filter and message routing are in place.
    list->open();
}

void MasterListWindow::commitEdit()
{
    // The cell's editor loses the focus and hands its value over.
    QWidget* focus = QApplication::focusWidget();
    // Acts only when a child of the grid, such as a cell editor, has the focus. A focus in the
    // filter box or elsewhere stays where it is.
    if (focus && focus != m_grid && m_grid->isAncestorOf(focus))
        m_grid->setFocus();
}

void MasterListWindow::insertRow()
{
    commitEdit();
    const int row = m_list->insertRow();
    // A negative row means that no row was added, so the cursor stays put.
    if (row < 0)
        return;
    m_grid->setFocus();
    // insertRow() returns a row of the unfiltered list, while the grid needs its position among
    // the shown rows.
    const int shown = m_list->shown().shownRowOf(row);
    // Puts the cursor in the first column that is not hidden, ready for typing.
    for (int c = 0; c < m_list->rows().columnCount(); ++c)
        if (!m_grid->isColumnHidden(c)) {
            m_grid->setCurrentIndex(m_list->shown().index(shown, c));
            break;
        }
}

void MasterListWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_sized)
        return;
    m_grid->setFocus();
    // Once, as the window opens: its own size (the frame's, as the Parts
    // give window sizes), or the whole work area.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Leaves m_sized false, so a later show inside an MDI area still sets the size.
    if (!frame || !frame->mdiArea())
        return;
    // From here on, hiding and showing again keeps the size the user gave the window.
    m_sized = true;
    if (m_layout.size.isEmpty())
        frame->resize(frame->mdiArea()->viewport()->size());
    else
        frame->resize(m_layout.size);
}

void MasterListWindow::closeEvent(QCloseEvent* event)
{
    // Has to come before confirmClose(), which could otherwise miss the value in an open editor.
    // An ignored event keeps the window and its pending changes.
    commitEdit();
    if (!m_list->confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MasterListWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter in the boxes goes on to the next control; the grid keeps its own Enter.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
