/*
 * Builds the member list window around one Members object, which holds the rows and does the work.
 * Buttons, filter box and navigator pass the user's requests to it, and countsChanged brings the
 * figures back to the count box. The window itself looks after the layout, the grid's cursor and
 * focus, and the helper windows it gets from the main window. Closing asks Members first and can
 * be refused.
 */
#include "masterdata/ui/tbm_kh.h"

#include "foundation/data_module.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/progress_window.h"
#include "foundation/ui/row_navigator.h"
#include "foundation/ui/shared_windows.h"
#include "foundation/ui/window_host.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TBM_KH::TBM_KH(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent)
    : QWidget(parent), m_dm(dataModule), m_main(mainWindow), m_dialogs(this),
      m_members(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TBM_KH"));
    setWindowTitle(Members::Title);

    auto* toolbar = new QHBoxLayout;
    QToolButton* save = toolButton(QStringLiteral("ToolButton_bc"), QStringLiteral("保存[&S]"));
    QToolButton* exportRows =
        toolButton(QStringLiteral("ToolButton_dc"), QStringLiteral("导出[&O]"));
    QToolButton* exit = toolButton(QStringLiteral("ToolButton_tc"), QStringLiteral("退出[&E]"));
    QToolButton* initials = toolButton(QStringLiteral("ToolButton_jp"), QStringLiteral("简拼[&J]"));
    QToolButton* points = toolButton(QStringLiteral("ToolButton_jfxg"), QStringLiteral("积分修改"));
    for (QToolButton* b : {save, exportRows, exit, initials, points})
        toolbar->addWidget(b);
    toolbar->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the filtered rows, so the filter box needs to speak only to m_members and
    // never to the grid.
    m_grid->bind(&m_members.shown());
    m_grid->routeMessagesTo(m_dialogs);
    m_navigator = new RowNavigator(m_grid, RowNavigator::All, this);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Edit_gl"));
    m_filter->setMaximumWidth(180);
    filterRow->addWidget(m_filter);
    filterRow->addSpacing(8);
    filterRow->addWidget(m_navigator);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("客户数量："), this));
    m_count = new QComboBox(this);
    m_count->setObjectName(QStringLiteral("ComboBox_khsl"));
    // An editable box can show a text that is not among its entries: the total stands in the line
    // while the list below holds the counts by level. The line is read-only, so nobody can type
    // over the total.
    m_count->setEditable(true);
    m_count->lineEdit()->setReadOnly(true);
    m_count->setMinimumWidth(130);
    filterRow->addWidget(m_count);
    filterRow->addSpacing(12);
    filterRow->addWidget(new QLabel(QStringLiteral("最近"), this));
    m_days = new QLineEdit(QStringLiteral("0"), this);
    m_days->setObjectName(QStringLiteral("Edit_ts"));
    m_days->setMaximumWidth(50);
    filterRow->addWidget(m_days);
    filterRow->addWidget(new QLabel(QStringLiteral("天内办卡会员"), this));
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("Button_cx"));
    filterRow->addWidget(query);
    filterRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(filterRow);
    layout->addWidget(m_grid, 1);
    resize(1000, 560);

    connect(save, &QToolButton::clicked, this, [this] { m_members.save(); });
    connect(exportRows, &QToolButton::clicked, this, [this] { m_members.exportRows(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(initials, &QToolButton::clicked, this, &TBM_KH::makeInitials);
    connect(points, &QToolButton::clicked, this, &TBM_KH::adjustPoints);
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_members.setFilterText(text); });
    connect(query, &QPushButton::clicked, this, &TBM_KH::query);
    // Enter in the days box does the same as the query button.
    connect(m_days, &QLineEdit::returnPressed, this, &TBM_KH::query);
    connect(m_navigator, &RowNavigator::insertRequested, this, &TBM_KH::insertMember);
    connect(m_navigator, &RowNavigator::deleteRequested, this,
            [this] { m_members.deleteCurrent(); });
    connect(&m_members, &Members::countsChanged, this, &TBM_KH::showCounts);

    // Last, so that the grid is bound and countsChanged connected when the rows arrive.
    m_members.open();
}

QWidget* TBM_KH::pointsAdjustment() const
{
    return m_adjustment.data();
}

QToolButton* TBM_KH::toolButton(const QString& name, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(80, 28);
    return b;
}

// Size and focus are set on the first showing only; later ones keep what the user has arranged.
// Without a frame or a work area the size from the constructor remains.
void TBM_KH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The member list takes the whole work area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = m_main.workArea())
            sub->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
    m_grid->setFocus();
}

void TBM_KH::closeEvent(QCloseEvent* event)
{
    // A refusal keeps the window open with its rows as they are.
    if (!m_members.confirmClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// The order matters. Adding entries to an empty box selects the first of them, so the selection is
// taken back with -1, and since that also empties the line, the total is written last.
void TBM_KH::showCounts()
{
    m_count->clear();
    m_count->addItems(m_members.levelCounts());
    m_count->setCurrentIndex(-1);
    m_count->setEditText(m_members.memberCountText());
}

// The text goes on exactly as typed, so an empty or non-numeric entry is left to queryRecent() to
// deal with.
void TBM_KH::query()
{
    m_members.queryRecent(m_days->text());
}

// Relies on the appended row being the current one by the time the grid is asked for its index.
// The cursor then moves along that row to the BM column; without a current cell it stays put.
void TBM_KH::insertMember()
{
    m_members.appendMember();
    m_grid->setFocus();
    // The code of a new row is the first thing typed.
    const QModelIndex at = m_grid->currentIndex();
    if (at.isValid())
        m_grid->setCurrentIndex(
            at.sibling(at.row(), m_members.rows().fieldIndex(QStringLiteral("BM"))));
}

void TBM_KH::makeInitials()
{
    ProgressWindow* shared = m_main.shared().get<ProgressWindow>();
    // Stands in when there is no shared progress window. It lives until the end of this method, so
    // the reference passed on stays valid for the whole run.
    ProgressWindow local(this);
    m_members.makeInitials(shared ? static_cast<Progress&>(*shared) : local);
}

// Without a member code nothing is opened. Otherwise the adjustment window is remembered for
// pointsAdjustment(), and its callback reloads the list at the member it names, so the new points
// show up with the cursor on that member.
void TBM_KH::adjustPoints()
{
    const auto code = m_members.pointsAdjustmentMember();
    if (!code)
        return;
    m_adjustment = m_main.openPointsAdjustment(
        *code, this, [this](const QString& member) { m_members.reloadAt(member); });
}
