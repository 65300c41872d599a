/*
 * Offers the products for a document line in a modal window, with a category tree beside a grid
 * and a text filter. execFor() calls prepareFor(), which loads the data and sets up the controls
 * for the current user, and then runs the modal loop. The tree and the filter box narrow the
 * picker's list, and a double click or "+" hands the current row to the picker. Saving, exporting,
 * inserting and deleting are open to administrators only. Closing without a choice goes through
 * the picker's question in done().
 */
#include "masterdata/ui/txzsp.h"

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"
#include "foundation/ui/window_host.h"
#include "masterdata/ui/category_tree_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TXZSP::TXZSP(TDM_CS& dataModule, WindowHost& mainWindow)
    : QDialog(mainWindow.hostWidget()), m_main(mainWindow), m_dialogs(this),
      m_picker(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TXZSP"));
    setWindowTitle(QStringLiteral("商品选择"));
    setModal(true);

    auto* toolbar = new QHBoxLayout;
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(80, 28);
        return b;
    };
    QToolButton* exit = button("ToolButton_tc", QStringLiteral("退出[&E]"));
    m_export = button("ToolButton_dc", QStringLiteral("导出[&O]"));
    m_save = button("ToolButton_bc", QStringLiteral("保存[&S]"));
    for (QToolButton* b : {exit, m_export, m_save})
        toolbar->addWidget(b);
    toolbar->addSpacing(16);
    toolbar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Edit_gl"));
    m_filter->setMaximumWidth(180);
    toolbar->addWidget(m_filter);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_picker.list().shown());
    m_grid->routeMessagesTo(m_dialogs);
    // A double click chooses, also in the administrator's editable grid.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked);
    m_grid->installEventFilter(this);
    m_navigator = new RowNavigator(m_grid, RowNavigator::All, this);
    toolbar->addWidget(m_navigator);
    toolbar->addStretch();

    m_tree = new CategoryTreeView(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(splitter, 1);
    resize(1000, 600);

    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_save, &QToolButton::clicked, this, [this] { m_picker.save(); });
    connect(m_export, &QToolButton::clicked, this, [this] { m_picker.exportRows(); });
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_picker.list().setFilterText(text); });
    connect(m_tree, &CategoryTreeView::categoryChosen, this, &TXZSP::chooseCategory);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { chooseCurrent(); });
    // A negative result means that no row was inserted, so the focus stays where it is.
    connect(m_navigator, &RowNavigator::insertRequested, this, [this] {
        if (m_picker.list().insertProduct() >= 0)
            m_grid->setFocus();
    });
    connect(m_navigator, &RowNavigator::deleteRequested, this,
            [this] { m_picker.list().deleteCurrent(); });
}

void TXZSP::prepareFor(const QString& callerTag)
{
    m_picker.setCallerTag(callerTag);
    // The change signal of the box also empties the list's text filter, before the new rows are
    // prepared.
    m_filter->clear();
    // A failed load is reported, but the dialog is still set up and can be shown and closed.
    try {
        m_picker.prepare();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    // Read after prepare(), so that the tree shows the categories of this opening.
    m_tree->setCategories(m_picker.list().categories());
    const bool admin = m_picker.isAdministrator();
    m_save->setEnabled(admin);
    m_export->setEnabled(admin);
    m_navigator->setEditingEnabled(admin);
    // Covers the work area of the main window; the viewport's corner has to be mapped because
    // move() takes screen coordinates for a top-level window. Without a work area the size and
    // place stay as they are.
    if (QMdiArea* area = m_main.workArea()) {
        resize(area->viewport()->size());
        move(area->viewport()->mapToGlobal(QPoint(0, 0)));
    }
}

int TXZSP::execFor(const QString& callerTag)
{
    prepareFor(callerTag);
    m_grid->setFocus();
    return exec();
}

// The root is passed as no category at all, which differs from a category with an empty code. If
// the list refuses the change or the store fails, taken stays false and the tree goes back to its
// former choice, so that tree and list agree.
void TXZSP::chooseCategory(bool root, const QString& code)
{
    bool taken = false;
    try {
        taken = m_picker.list().selectCategory(root ? std::nullopt : std::optional<QString>(code));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    if (!taken)
        m_tree->revertChoice();
}

// Without a current row nothing happens. When the picker turns the row down, the dialog stays open
// for another choice.
void TXZSP::chooseCurrent()
{
    const int row = m_grid->currentSourceRow();
    if (row < 0)
        return;
    m_choosing = true;
    const bool chosen = m_picker.choose(row);
    m_choosing = false;
    if (chosen)
        accept();
}

// Returning without the base call keeps the modal loop running, so a refused close leaves the
// dialog on screen with its filter untouched.
void TXZSP::done(int result)
{
    // A choice has written the rows already; any other close asks about them.
    if (result != QDialog::Accepted && !m_picker.confirmClose())
        return;
    m_filter->clear();
    QDialog::done(result);
}

// "+" is consumed here; passed on, it could open a cell editor, since typing starts editing in
// this grid.
bool TXZSP::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed into an open cell editor go to the editor, not here.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Plus) {
            chooseCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
