/*
 * Lets the user pick a package, fill its lines from a product grid and save them. Both grids show
 * models that belong to m_contents, and the toolbar, the navigator and activated product rows call
 * it. The package names are loaded once, just after the first show; from then on choosePackage()
 * switches packages and puts the combo box back when m_contents refuses.
 */
#include "masterdata/ui/tbm_tx.h"

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/row_navigator.h"
#include "foundation/ui/window_host.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TBM_TX::TBM_TX(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent)
    : QWidget(parent), m_main(mainWindow), m_dialogs(this), m_contents(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBM_TX"));
    setWindowTitle(QStringLiteral("套系明细"));

    m_lines = new DataGrid(this);
    m_lines->setObjectName(QStringLiteral("DBGridEh1"));
    m_lines->bind(&m_contents.shownLines());
    m_lines->routeMessagesTo(m_dialogs);
    m_products = new DataGrid(this);
    m_products->setObjectName(QStringLiteral("DBGridEh2"));
    m_products->bind(&m_contents.shownProducts());
    m_products->routeMessagesTo(m_dialogs);

    auto* toolbar = new QHBoxLayout;
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(80, 28);
        return b;
    };
    QToolButton* save = button("ToolButton_bc", QStringLiteral("保存[&S]"));
    QToolButton* exit = button("ToolButton_tc", QStringLiteral("退出[&E]"));
    toolbar->addWidget(save);
    toolbar->addWidget(exit);
    toolbar->addSpacing(16);
    toolbar->addWidget(new QLabel(QStringLiteral("套系名称："), this));
    m_package = new QComboBox(this);
    m_package->setObjectName(QStringLiteral("ComboBox_txmc"));
    m_package->setPlaceholderText(QStringLiteral("请选择套系"));
    m_package->setMinimumWidth(180);
    toolbar->addWidget(m_package);
    auto* hint = new QLabel(QStringLiteral("注：每个套系选择好后请点击保存！"), this);
    hint->setObjectName(QStringLiteral("Label_ts"));
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    toolbar->addWidget(hint);
    auto* navigator = new RowNavigator(m_lines, RowNavigator::Insert | RowNavigator::Delete, this);
    toolbar->addWidget(navigator);
    toolbar->addStretch();

    auto* linesBox = new QGroupBox(QStringLiteral("套系明细"), this);
    linesBox->setObjectName(QStringLiteral("GroupBox_txmx"));
    (new QVBoxLayout(linesBox))->addWidget(m_lines);
    auto* productsBox = new QGroupBox(QStringLiteral("商品资料（双击选择）"), this);
    productsBox->setObjectName(QStringLiteral("GroupBox_spzl"));
    (new QVBoxLayout(productsBox))->addWidget(m_products);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(linesBox);
    splitter->addWidget(productsBox);
    splitter->setSizes({500, 500});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(splitter, 1);
    resize(1000, 600);

    connect(save, &QToolButton::clicked, this, [this] { m_contents.save(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    // textActivated fires on the user's choice but not on setCurrentIndex(), so putting the box
    // back in choosePackage() does not call that method again.
    connect(m_package, &QComboBox::textActivated, this, &TBM_TX::choosePackage);
    // The result is tested against 0, since 0 is a valid first row; a negative one leaves the
    // scroll position alone.
    connect(m_products, &DataGrid::rowActivated, this, [this](int row) {
        if (m_contents.addProduct(row) >= 0)
            m_lines->scrollToBottom();
    });
    connect(navigator, &RowNavigator::insertRequested, this, [this] {
        if (m_contents.insertLine() >= 0)
            m_lines->setFocus();
    });
    connect(navigator, &RowNavigator::deleteRequested, this,
            [this] { m_contents.deleteCurrentLine(); });
}

// m_shown makes sizing and loading happen once; a second run would add the package names to the
// box again. The frame takes the size of the work area's viewport if there is a work area.
void TBM_TX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = m_main.workArea())
            frame->resize(area->viewport()->size());
    // After the window is up, so that the message (no package yet) stands over it.
    QTimer::singleShot(0, this, [this] {
        // The timer has this window as its context object, so the call is dropped if the window is
        // destroyed first. If open() returns false, no names are added.
        if (m_contents.open())
            m_package->addItems(m_contents.packageNames());
        // Index -1 selects nothing, so the placeholder shows and the user has to choose a package.
        m_package->setCurrentIndex(-1);
    });
}

// If the name still held by m_contents is not in the box, findText() returns -1 and the
// placeholder comes back.
void TBM_TX::choosePackage(const QString& name)
{
    if (m_contents.choosePackage(name))
        return;
    // The choice did not go through: the box shows the package still shown.
    m_package->setCurrentIndex(m_package->findText(m_contents.packageName()));
}

// No question is asked here: discard() runs and the event is accepted, so lines have to be saved
// before leaving.
void TBM_TX::closeEvent(QCloseEvent* event)
{
    m_contents.discard();
    event->accept();
}
