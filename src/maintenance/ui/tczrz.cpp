/*
 * Lets the user search the operations log by date range, employee and kind of operation, and shows
 * the hits in a grid. The widget holds only the input boxes; m_log does the work and owns what the
 * grid is bound to. The buttons and query() pass the boxes' values to m_log, while the filter text
 * goes to it separately on every change. The constructor ends with a first query, so the window
 * opens already searched.
 */
#include "maintenance/ui/tczrz.h"

#include "foundation/data_module.h"
#include "foundation/ui/data_grid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

TCZRZ::TCZRZ(TDM_CS& dataModule, QWidget* parent)
    : QWidget(parent), m_dialogs(this), m_log(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("TCZRZ"));
    setWindowTitle(OperationsLog::caption());

    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(72);
        return b;
    };
    // The letter after the ampersand becomes the button's Alt shortcut, here Alt+H, so the letters
    // must differ within this toolbar.
    QToolButton* query = tool("ToolButton_hz", QStringLiteral("查询[&H]"));
    QToolButton* exportRows = tool("ToolButton_dc", QStringLiteral("导出[&O]"));
    QToolButton* print = tool("ToolButton_dy", QStringLiteral("打印[&P]"));
    QToolButton* check = tool("ToolButton_jy", QStringLiteral("校验[&V]"));
    QToolButton* exit = tool("ToolButton_tc", QStringLiteral("退出[&E]"));
    auto* toolbar = new QHBoxLayout;
    for (QToolButton* b : {query, exportRows, print, check, exit})
        toolbar->addWidget(b);
    toolbar->addStretch();

    // The day comes from the data module's clock, not straight from the system. Both date boxes
    // start with it, so the first query asks for that single day.
    const QDate today = dataModule.context().clock.today();
    auto dateBox = [this, today](const char* name) {
        auto* box = new QDateEdit(today, this);
        box->setObjectName(QLatin1String(name));
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        return box;
    };
    m_from = dateBox("DateTimePicker1");
    m_to = dateBox("DateTimePicker2");
    m_employee = new QComboBox(this);
    m_employee->setObjectName(QStringLiteral("ComboBox_yg"));
    m_employee->setEditable(true);
    // The blank entry goes in first because a combo box selects the first item it receives. The
    // window thus starts without an employee chosen.
    m_employee->addItem(QString());
    m_employee->addItems(m_log.employees());
    m_employee->setMinimumWidth(100);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("ComboBox_lx"));
    // Added before the single kinds so that it is the one selected at the start.
    m_kind->addItem(OperationsLog::allKinds());
    m_kind->addItems(audit_trail::kinds());
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("Edit_gl"));

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("日期从："), this));
    conditions->addWidget(m_from);
    conditions->addWidget(new QLabel(QStringLiteral("到："), this));
    conditions->addWidget(m_to);
    conditions->addWidget(new QLabel(QStringLiteral("员工："), this));
    conditions->addWidget(m_employee);
    conditions->addWidget(new QLabel(QStringLiteral("操作："), this));
    conditions->addWidget(m_kind);
    conditions->addWidget(new QLabel(QStringLiteral("过滤："), this));
    conditions->addWidget(m_filter, 1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // Bound once to the object inside m_log. query() hands no rows to the grid, so whatever the
    // grid displays has to come by way of the log.
    m_grid->bind(&m_log.shown());
    m_grid->routeMessagesTo(m_dialogs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(conditions);
    layout->addWidget(m_grid, 1);
    resize(1100, 600);

    // The local button pointer named query hides the method of that name, hence the explicit
    // this-> here and in the last line of the constructor.
    connect(query, &QToolButton::clicked, this, [this] { this->query(); });
    connect(exportRows, &QToolButton::clicked, this, [this] { m_log.exportRows(); });
    connect(print, &QToolButton::clicked, this, [this] { m_log.print(); });
    connect(check, &QToolButton::clicked, this, [this] { m_log.check(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_filter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_log.setFilterText(text); });

    // Has to come after the boxes are filled, since query() reads all four of them.
    this->query();
}

// Returns the log's own answer unchanged. The filter text is not passed, as m_log has received it
// through setFilterText.
bool TCZRZ::query()
{
    return m_log.query(m_from->date(), m_to->date(), m_employee->currentText(),
                       m_kind->currentText());
}

void TCZRZ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Places the window at its first showing only; later showings keep the position and size the
    // user gave it.
    if (m_placed)
        return;
    m_placed = true;
    // Fills the work area, as the other lists do.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) {
            // Leaves a small margin: a viewport of 1000 by 700 gives a frame of 994 by 696.
            // Outside an MDI area the size set in the constructor stands.
            const QSize size = area->viewport()->size();
            sub->setGeometry(QRect(0, 0, size.width() - 6, size.height() - 4));
        }
}
