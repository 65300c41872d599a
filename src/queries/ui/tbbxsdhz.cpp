/*
 * Runs a sales summary for a date range and shows it in a grid, with an optional bar chart beside
 * it. The grid is bound once to the rows of m_summary, and query() reloads them and redraws the
 * chart when it succeeds. The two combo boxes pass their text straight to m_summary without
 * touching the chart. The chart is drawn even while hidden, so the check box only has to switch
 * its visibility.
 */
#include "queries/ui/tbbxsdhz.h"

#include "foundation/ui/data_grid.h"
#include "foundation/ui/window_host.h"
#include "queries/ui/report_window_parts.h"
#include "reports/ui/tgg_dj.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

Tbbxsdhz::Tbbxsdhz(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_summary(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Tbbxsdhz"));
    setWindowTitle(SalesSummary::Title);

    auto* toolbar = new QHBoxLayout;
    auto tool = [this, toolbar](const char* name, const char* text) {
        return reportwindow::toolButton(this, toolbar, name, text);
    };
    QToolButton* query = tool("ToolButton_hz", "汇总[&H]");
    QToolButton* exportRows = tool("ToolButton_dc", "导出[&O]");
    QToolButton* design = tool("ToolButton_sj", "设计[&J]");
    QToolButton* print = tool("ToolButton_dy", "打印[&P]");
    QToolButton* exit = tool("ToolButton_tc", "退出[&E]");
    toolbar->addStretch();

    auto* conditions = new QHBoxLayout;
    const auto range = reportwindow::dateRange(this, conditions, QStringLiteral("开单日期："));
    m_from = range.from;
    m_to = range.to;
    conditions->addSpacing(12);
    conditions->addWidget(new QLabel(QStringLiteral("汇总方式："), this));
    m_grouping = new QComboBox(this);
    m_grouping->setObjectName(QStringLiteral("ComboBox1"));
    // Filling an empty combo box selects its first entry. The change signals are connected further
    // down, so m_summary is not told of this first selection, here or for the second box.
    m_grouping->addItems(SalesSummary::groupings());
    conditions->addWidget(m_grouping);
    conditions->addSpacing(12);
    conditions->addWidget(new QLabel(QStringLiteral("汇总哪些单据："), this));
    m_documents = new QComboBox(this);
    m_documents->setObjectName(QStringLiteral("ComboBox2"));
    m_documents->addItems(SalesSummary::documentChoices());
    conditions->addWidget(m_documents);
    conditions->addSpacing(12);
    m_showChart = new QCheckBox(QStringLiteral("显示图表"), this);
    m_showChart->setObjectName(QStringLiteral("CheckBox1"));
    conditions->addWidget(m_showChart);
    conditions->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->bind(&m_summary.shown());
    m_grid->routeMessagesTo(m_dialogs);

    auto* chart = new QChart;
    chart->legend()->hide();
    m_chartView = new QChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("DBChart1"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // Matches the check box, which starts unchecked; from then on toggled() keeps the two in step.
    m_chartView->setVisible(false);

    auto* body = new QHBoxLayout;
    // Equal stretch gives grid and chart half the width each. While the chart is hidden it takes
    // no room and the grid has the whole row.
    body->addWidget(m_grid, 1);
    body->addWidget(m_chartView, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(toolbar);
    layout->addLayout(conditions);
    layout->addLayout(body, 1);
    resize(1000, 560);

    connect(query, &QToolButton::clicked, this, &Tbbxsdhz::query);
    connect(exportRows, &QToolButton::clicked, this, [this] { m_summary.exportRows(); });
    connect(design, &QToolButton::clicked, this, [this] {
        m_host.templateSettings().showFor({SalesSummary::TemplateCode}, m_summary.reportData());
    });
    connect(print, &QToolButton::clicked, this, [this] { m_summary.print(); });
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_grouping, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_summary.setGrouping(text); });
    connect(m_documents, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { m_summary.setDocuments(text); });
    connect(m_showChart, &QCheckBox::toggled, m_chartView, &QWidget::setVisible);
    // Gives the chart its title and axes before the first query; this needs m_chartView and
    // m_summary to be ready.
    drawChart();
}

void Tbbxsdhz::query()
{
    // A query that returns false leaves the previous chart standing.
    if (m_summary.query(m_from->date(), m_to->date()))
        drawChart();
}

void Tbbxsdhz::drawChart()
{
    QChart* chart = m_chartView->chart();
    // The chart object is reused, so the old series and axes must go first, or each query would
    // add another set on top. axes() returns its list by value, which lets the loop remove axes
    // while walking it.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(m_summary.chartTitle());

    // One red bar per group, its amount written on it; the chart is flat.
    auto* amounts = new QBarSet(QStringLiteral("总金额"));
    amounts->setColor(Qt::red);
    amounts->setBorderColor(Qt::red);
    amounts->setLabelColor(Qt::black);
    QStringList labels;
    // Both limits start at zero, so the axis includes the base line even when the amounts are all
    // positive or all negative.
    double highest = 0;
    double lowest = 0;
    for (const auto& [label, amount] : m_summary.bars()) {
        // The axis takes no empty or repeated category.
        QString category = label.isEmpty() ? QStringLiteral(" ") : label;
        // Spaces are added until the text is unique: a second "A" becomes "A " and a third gets
        // two spaces. A dropped category would shift the later bars under the wrong labels, as
        // bars and categories are matched by position.
        while (labels.contains(category))
            category += u' ';
        labels << category;
        // The chart's scale is floating point; the figures stay exact in the grid.
        const double value = amount.toString().toDouble();
        amounts->append(value);
        highest = qMax(highest, value);
        lowest = qMin(lowest, value);
    }
    auto* series = new QBarSeries;
    series->append(amounts);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // Counts significant digits. With Qt's default of six, an amount such as 1234567.89 would be
    // shortened on its bar.
    series->setLabelsPrecision(12);
    // The series and each axis must belong to the chart before attachAxis() can join them, hence
    // the order of the calls from here on.
    chart->addSeries(series);

    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // Leaves 15 % of room for the labels beyond the bar ends: amounts of 200 and -40 give an axis
    // from -46 to 230. With no amount above zero the top is 1, so an empty chart runs from 0 to 1
    // and not over an empty range.
    values->setRange(lowest * 1.15, highest > 0 ? highest * 1.15 : 1);
    values->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

void Tbbxsdhz::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Today's dates and the full size are set at the first show only; later shows keep what the
    // user has chosen.
    if (m_placed)
        return;
    m_placed = true;
    const QDate today = m_summary.today();
    m_from->setDate(today);
    m_to->setDate(today);
    reportwindow::fillWorkArea(this, m_host);
}

void Tbbxsdhz::keyPressEvent(QKeyEvent* event)
{
    // Enter on either part of the keyboard moves the focus on and is not passed to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
