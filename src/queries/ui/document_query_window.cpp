/*
 * Builds the window around one DocumentQuery, which holds the dates, choices, filter and rows
 * while the widgets only show and edit them. Edits flow from the boxes into the query through
 * signals, and rowsReplaced flows back and binds the grid again. The constructor wires everything
 * up; the first show event then places the window and calls showing(), which prepares the dates
 * and rights. showing() and runQuery() are virtual, so a subclass can change how the window starts
 * and what the run button does while it keeps the same query and grid.
 */
#include "queries/ui/document_query_window.h"

#include "foundation/data_module.h"
#include "foundation/ui/data_grid.h"
#include "foundation/ui/window_host.h"
#include "reports/ui/tgg_dj.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

// m_query is built with m_dialogs, so m_dialogs has to stay declared before it in the class:
// members are initialised in declaration order, whatever the order of this list.
DocumentQueryWindow::DocumentQueryWindow(WindowHost& host, const QueryMember& member,
                                         DocumentOpener opener, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_query(host.dataModule(), m_dialogs, member)
{
    setObjectName(member.className);
    setWindowTitle(member.title);
    m_query.setOpener(std::move(opener));
    build();
}

QToolButton* DocumentQueryWindow::toolButton(const char* name, const QString& text)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(72, 30);
    return b;
}

void DocumentQueryWindow::build()
{
    const QueryMember& member = m_query.member();

    m_toolbar = new QWidget(this);
    auto* tools = new QHBoxLayout(m_toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    QToolButton* run = toolButton("ToolButton_hz", QStringLiteral("汇总[&H]"));
    QToolButton* exportRows = toolButton("ToolButton_dc", QStringLiteral("导出[&O]"));
    QToolButton* design = toolButton("ToolButton_sj", QStringLiteral("设计[&J]"));
    QToolButton* print = toolButton("ToolButton_dy", QStringLiteral("打印[&P]"));
    QToolButton* exit = toolButton("ToolButton_tc", QStringLiteral("退出[&E]"));
    // The buttons start as children of the window. Adding them to this layout moves them under
    // m_toolbar, so hiding the toolbar hides them too.
    for (QToolButton* b : {run, exportRows, design, print, exit})
        tools->addWidget(b);
    tools->addStretch();

    m_conditions = new QWidget(this);
    auto* conditions = new QHBoxLayout(m_conditions);
    conditions->setContentsMargins(0, 0, 0, 0);
    // With a single date basis there is nothing to choose: no box is made and m_basis stays null.
    if (member.dateBases.size() > 1) {
        m_basis = new QComboBox(m_conditions);
        m_basis->setObjectName(QStringLiteral("ComboBox_rq"));
        for (const DateBasis& basis : member.dateBases)
            m_basis->addItem(basis.text);
        conditions->addWidget(m_basis);
        // Connected after the items are added, because the first addItem() moves the index from -1
        // to 0 and would already call setDateBasis(0).
        connect(m_basis, &QComboBox::currentIndexChanged, this,
                [this](int index) { m_query.setDateBasis(index); });
    }
    conditions->addWidget(new QLabel(QStringLiteral("开单日期："), m_conditions));
    m_from = new QDateEdit(m_conditions);
    m_from->setObjectName(QStringLiteral("DateTimePicker1"));
    m_to = new QDateEdit(m_conditions);
    m_to->setObjectName(QStringLiteral("DateTimePicker2"));
    // Both boxes must exist before either is connected, since a change of one sends the dates of
    // both. Their own starting dates are not sent to the query.
    for (QDateEdit* box : {m_from, m_to}) {
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        connect(box, &QDateEdit::dateChanged, this,
                [this] { m_query.setDates(m_from->date(), m_to->date()); });
    }
    conditions->addWidget(m_from);
    conditions->addWidget(new QLabel(QStringLiteral("至"), m_conditions));
    conditions->addWidget(m_to);
    // i is the index in member.boxes, not the place in the bar, and setChoice() gets that index.
    // With boxes named A, Bfs and C this loop makes 0 and 2, and the loop of the filter bar makes
    // 1.
    for (int i = 0; i < member.boxes.size(); ++i) {
        const QueryBox& spec = member.boxes[i];
        // The payment methods sit in the filter bar.
        if (spec.name.endsWith(QLatin1String("fs")))
            continue;
        conditions->addSpacing(12);
        conditions->addWidget(new QLabel(spec.label, m_conditions));
        auto* box = new QComboBox(m_conditions);
        box->setObjectName(spec.name);
        for (const QueryChoice& c : spec.choices)
            box->addItem(c.text);
        // The query's present choice is shown before the signal is connected, so it is not written
        // back as if the user had picked it.
        box->setCurrentIndex(m_query.choice(i));
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, i](int index) { m_query.setChoice(i, index); });
        conditions->addWidget(box);
    }
    conditions->addStretch();

    m_filters = new QWidget(this);
    auto* filters = new QHBoxLayout(m_filters);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("过滤："), m_filters));
    if (member.filters.size() > 1) {
        auto* field = new QComboBox(m_filters);
        field->setObjectName(QStringLiteral("ComboBox_gl"));
        for (const FilterChoice& c : member.filters)
            field->addItem(c.text);
        connect(field, &QComboBox::currentIndexChanged, this,
                [this](int index) { m_query.setFilterChoice(index); });
        filters->addWidget(field);
    }
    m_filterText = new QLineEdit(m_filters);
    m_filterText->setObjectName(QStringLiteral("Edit1"));
    filters->addWidget(m_filterText, 1);
    connect(m_filterText, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_query.setFilterText(text); });
    for (int i = 0; i < member.boxes.size(); ++i) {
        const QueryBox& spec = member.boxes[i];
        if (!spec.name.endsWith(QLatin1String("fs")))
            continue;
        filters->addSpacing(12);
        filters->addWidget(new QLabel(spec.label, m_filters));
        auto* box = new QComboBox(m_filters);
        box->setObjectName(spec.name);
        for (const QueryChoice& c : spec.choices)
            box->addItem(c.text);
        box->setCurrentIndex(m_query.choice(i));
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, i](int index) { m_query.setChoice(i, index); });
        filters->addWidget(box);
    }

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setToolTip(QStringLiteral("双击可打开对应单据"));
    m_grid->bind(&m_query.shown(), &m_query.footer());
    m_grid->routeMessagesTo(m_dialogs);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->addWidget(m_toolbar);
    m_layout->addWidget(m_conditions);
    m_layout->addWidget(m_filters);
    m_layout->addWidget(m_grid, 1);
    resize(1000, 600);

    // The call is virtual, so a click reaches a subclass's runQuery() although the connection is
    // made while the base is being constructed.
    connect(run, &QToolButton::clicked, this, [this] { runQuery(); });
    connect(exportRows, &QToolButton::clicked, this, [this] { m_query.exportRows(); });
    connect(design, &QToolButton::clicked, this, [this] {
        m_host.templateSettings().showFor({m_query.member().templateCode}, m_query.reportData());
    });
    connect(print, &QToolButton::clicked, this, [this] { m_query.print(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(&m_query, &DocumentQuery::rowsReplaced, this,
            [this] { m_grid->bind(&m_query.shown(), &m_query.footer()); });
    connect(m_grid, &DataGrid::rowActivated, this, [this](int row) { m_query.openRow(row); });
}

// Index 1 is the place right after the toolbar, which keeps its slot in the layout even when
// hidden. A second inserted bar would land above the first.
void DocumentQueryWindow::insertBar(QWidget* bar)
{
    m_layout->insertWidget(1, bar);
}

void DocumentQueryWindow::showDates()
{
    // Without the blockers, setting m_from would fire dateChanged while m_to still shows its old
    // date. With boxes at the 1st and 2nd and a query for the 10th to the 20th, the query would be
    // handed the 10th to the 2nd before its end date is read below.
    const QSignalBlocker fromBlocker(m_from);
    const QSignalBlocker toBlocker(m_to);
    m_from->setDate(m_query.fromDate());
    m_to->setDate(m_query.toDate());
}

void DocumentQueryWindow::showing()
{
    m_query.setDatesToToday();
    showDates();
    m_query.applyRights();
}

void DocumentQueryWindow::runQuery()
{
    m_query.run();
}

// Placement and showing() belong to the first show only; later show events, such as a restore
// after minimising, keep the user's size and dates. Calling showing() from here rather than from
// the constructor means that a subclass's override finds its own members already built.
void DocumentQueryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The top-left corner of the work area, its size less 4 pixels each way.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = m_host.workArea()) {
            const QSize size = area->viewport()->size();
            sub->setGeometry(QRect(0, 0, size.width() - 4, size.height() - 4));
        }
    showing();
}

// The keypad's Enter carries KeypadModifier, so that bit is masked out before the test for no
// modifiers. Enter with Shift, Ctrl or Alt goes to QWidget instead.
void DocumentQueryWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter in the boxes goes on to the next control.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
