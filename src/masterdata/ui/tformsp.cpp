/*
 * Builds the product window and passes what the user does to m_list, which does the work on the
 * rows. Results come back as signals: shownCountChanged fills the count box and
 * pasteAvailableChanged switches the paste button. A choice in the category tree is offered to
 * m_list and undone in the tree if it is not taken. The picture and progress windows are looked up
 * among the main window's shared windows, and the code copes with either being absent.
 */
#include "masterdata/ui/tformsp.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/progress_window.h"
#include "foundation/ui/row_navigator.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"
#include "masterdata/product_picture.h"
#include "masterdata/ui/category_tree_view.h"
#include "masterdata/ui/tbm_tp.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// Signals are connected before m_list.open(), so changes it reports while loading already reach
// the widgets. m_dialogs has to be declared before m_list, whose constructor receives it.
TFormSP::TFormSP(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent)
    : QWidget(parent), m_main(mainWindow), m_dialogs(this),
      m_list(dataModule, m_dialogs, ProductList::Layout::ProductWindow)
{
    setObjectName(QStringLiteral("TFormSP"));
    setWindowTitle(QStringLiteral("商品资料"));

    auto* toolbar = new QHBoxLayout;
    QToolButton* exit = toolButton("ToolButton_tc", QStringLiteral("退出[&E]"));
    QToolButton* exportButton = toolButton("ToolButton_dc", QStringLiteral("导出[&O]"));
    QToolButton* save = toolButton("ToolButton_bc", QStringLiteral("保存[&S]"));
    QToolButton* initials = toolButton("ToolButton_jp", QStringLiteral("简拼[&J]"));
    QToolButton* print = toolButton("ToolButton_dy", QStringLiteral("打印[&P]"));
    for (QToolButton* b : {exit, exportButton, save, initials, print})
        toolbar->addWidget(b);
    toolbar->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_list.shown());
    m_grid->routeMessagesTo(m_dialogs);
    // Without this policy customContextMenuRequested is not emitted and the picture menu would not
    // open.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("过滤："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Edit_gl"));
    m_filter->setMaximumWidth(180);
    second->addWidget(m_filter);
    second->addSpacing(12);
    second->addWidget(new QLabel(QStringLiteral("共有"), this));
    m_count = new QLineEdit(this);
    m_count->setObjectName(QStringLiteral("Edit_sl"));
    m_count->setReadOnly(true);
    m_count->setMaximumWidth(70);
    second->addWidget(m_count);
    second->addWidget(new QLabel(QStringLiteral("行商品"), this));
    second->addSpacing(12);
    m_copy = new QPushButton(QStringLiteral("整行复制"), this);
    m_copy->setObjectName(QStringLiteral("BitBtn_zhfz"));
    m_paste = new QPushButton(QStringLiteral("整行粘贴"), this);
    m_paste->setObjectName(QStringLiteral("BitBtn_zhzt"));
    // Starts disabled and follows pasteAvailableChanged, so pasting is not offered until m_list
    // reports that it is possible.
    m_paste->setEnabled(false);
    second->addWidget(m_copy);
    second->addWidget(m_paste);
    m_navigator = new RowNavigator(m_grid, RowNavigator::All, this);
    second->addWidget(m_navigator);
    auto* clear = new QPushButton(QStringLiteral("清空商品资料（注：清空前请先备注！）"), this);
    clear->setObjectName(QStringLiteral("BitBtn_qk"));
    second->addWidget(clear);
    second->addStretch();

    m_tree = new CategoryTreeView(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    // The grid, at index 1, takes the extra width when the window grows, while the tree tends to
    // keep its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(second);
    layout->addWidget(splitter, 1);
    resize(1000, 600);

    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(exportButton, &QToolButton::clicked, this,
            [this] { m_list.exportRows(windowTitle()); });
    connect(save, &QToolButton::clicked, this, [this] { m_list.save(); });
    connect(initials, &QToolButton::clicked, this, &TFormSP::regenerateInitials);
    connect(print, &QToolButton::clicked, this, [this] { m_list.print(windowTitle()); });
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_list.setFilterText(text); });
    connect(&m_list, &ProductList::shownCountChanged, this,
            [this](int n) { m_count->setText(QString::number(n)); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_list.copyCurrentRow(); });
    connect(&m_list, &ProductList::pasteAvailableChanged, m_paste, &QWidget::setEnabled);
    connect(m_paste, &QPushButton::clicked, this, [this] { m_list.pasteIntoCurrentRow(); });
    connect(m_navigator, &RowNavigator::insertRequested, this, &TFormSP::insertProduct);
    connect(m_navigator, &RowNavigator::deleteRequested, this, [this] { m_list.deleteCurrent(); });
    connect(clear, &QPushButton::clicked, this, [this] { m_list.clearAll(); });
    connect(m_tree, &CategoryTreeView::categoryChosen, this, &TFormSP::chooseCategory);
    auto* gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* picture = gridMenu->addAction(QStringLiteral("显示预览图"));
    picture->setObjectName(QStringLiteral("N_xsylt"));
    connect(picture, &QAction::triggered, this, &TFormSP::showPicture);
    // A scroll area reports this position in viewport coordinates, so the viewport does the
    // mapping; mapping from the grid would shift the menu by the viewport's offset.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this, gridMenu](const QPoint& at) {
        gridMenu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    // The lookup happens once, here. If it gives no picture window, a picture stored later does
    // not refresh this list.
    if (TBM_TP* pictures = m_main.shared().get<TBM_TP>())
        connect(&pictures->picture(), &ProductPicture::stored, this,
                [this] { m_list.refreshKeepingPosition(); });

    // A StoreError becomes a message instead of leaving the constructor, so the window still
    // appears. The tree and the count are then filled from whatever m_list holds.
    try {
        m_list.open();
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    m_tree->setCategories(m_list.categories());
    m_count->setText(QString::number(m_list.shownCount()));
}

QToolButton* TFormSP::toolButton(const char* name, const QString& caption)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(80, 28);
    return b;
}

// m_sized keeps the sizing to the first show, so a later resize by the user is kept. Outside an
// MDI frame, or without a work area, nothing is resized.
void TFormSP::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_sized)
        return;
    m_sized = true;
    // The window fills the work area of the main window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = m_main.workArea())
            frame->resize(area->viewport()->size());
}

// The exit button also ends up here through close(). A false from confirmClose() keeps the window
// open.
void TFormSP::closeEvent(QCloseEvent* event)
{
    if (!m_list.confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// The root is passed as nullopt and another node as its code, so even an empty code stays
// different from the root. taken remains false both on a refusal and on a StoreError, and either
// way the tree's choice is reverted, so that it does not mark a category that was not taken.
void TFormSP::chooseCategory(bool root, const QString& code)
{
    bool taken = false;
    try {
        taken = m_list.selectCategory(root ? std::nullopt : std::optional<QString>(code));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
    if (!taken)
        m_tree->revertChoice();
}

void TFormSP::insertProduct()
{
    if (m_list.insertProduct() >= 0)
        m_grid->setFocus();
}

// Prefers the shared progress window and falls back to a local one. The local window is destroyed
// when this method returns, so m_list must be done with it by then.
void TFormSP::regenerateInitials()
{
    ProgressWindow* shared = m_main.shared().get<ProgressWindow>();
    ProgressWindow local(this);
    m_list.regenerateInitials(shared ? static_cast<Progress&>(*shared) : local);
}

// Without a current product code there is nothing to look up. showFor() is modal, so this returns
// once the picture window is closed.
void TFormSP::showPicture()
{
    const QString code = m_list.currentCode();
    if (code.isEmpty())
        return;
    if (TBM_TP* pictures = m_main.shared().get<TBM_TP>())
        pictures->showFor(code);
}
