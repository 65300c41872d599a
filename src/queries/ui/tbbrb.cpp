/*
 * Shows eleven cash figures for a date range in read-only boxes and hands calculation and printing
 * to m_report. The constructor files each box in m_boxes under its number, and compute() later
 * finds it by that number to write the value. The commands read the two date editors at the moment
 * they run, and those receive today's date only at the first showEvent().
 */
#include "queries/ui/tbbrb.h"

#include "foundation/ui/window_host.h"
#include "queries/ui/report_window_parts.h"
#include "reports/ui/report_designer_window.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

Tbbrb::Tbbrb(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_report(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Tbbrb"));
    setWindowTitle(CashDailyReport::Title);

    auto* toolbar = new QHBoxLayout;
    auto tool = [this, toolbar](const char* name, const char* text) {
        return reportwindow::toolButton(this, toolbar, name, text);
    };
    QToolButton* query = tool("ToolButton_hz", "汇总[&H]");
    QToolButton* design = tool("ToolButton_sj", "设计[&J]");
    QToolButton* print = tool("ToolButton_dy", "打印[&P]");
    QToolButton* exit = tool("ToolButton_tc", "退出[&E]");
    toolbar->addStretch();

    auto* dates = new QHBoxLayout;
    const auto range = reportwindow::dateRange(this, dates, QStringLiteral("收款日期："));
    m_from = range.from;
    m_to = range.to;
    dates->addStretch();

    // Two columns: purchases beside sales, receipts, payments and top-ups
    // beside other income and expenses, the two incomes at the bottom.
    const struct
    {
        int number;
        const char* label;
        int row;
        int column;
    } boxes[] = {
        {1, "采购入库单：", 0, 0},   {2, "采购退货单：", 1, 0},   {3, "销售出库单：", 0, 1},
        {4, "销售退货单：", 1, 1},   {5, "收款单：", 2, 0},       {6, "付款单：", 3, 0},
        {11, "充值单：", 4, 0},      {7, "其他收入单：", 2, 1},   {8, "其它支出单：", 3, 1},
        {9, "本日现金收入：", 5, 0}, {10, "本日收入合计：", 5, 1}};
    auto* grid = new QGridLayout;
    for (const auto& b : boxes) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(b.number));
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        m_boxes.insert(b.number, edit);
        // Each column of the table takes two grid columns, label then box: number 6 (column 0)
        // uses grid columns 0 and 1, number 8 (column 1) uses 2 and 3 of the same row.
        grid->addWidget(new QLabel(QString::fromUtf8(b.label), this), b.row, b.column * 2);
        grid->addWidget(edit, b.row, b.column * 2 + 1);
    }

    reportwindow::layOutFigures(this, toolbar, dates, grid);

    connect(query, &QToolButton::clicked, this, &Tbbrb::compute);
    connect(design, &QToolButton::clicked, this, &Tbbrb::design);
    connect(print, &QToolButton::clicked, this, &Tbbrb::print);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
}

void Tbbrb::compute()
{
    // On false nothing is written, so the boxes keep their earlier contents.
    if (!m_report.compute(m_from->date(), m_to->date()))
        return;
    const CashFigures& f = m_report.figures();
    const std::pair<int, Decimal> values[] = {
        {1, f.purchaseReceipts}, {2, f.purchaseReturns}, {3, f.sales},       {4, f.salesReturns},
        {5, f.receiptVouchers},  {6, f.paymentVouchers}, {7, f.otherIncome}, {8, f.otherExpenses},
        {9, f.cashIncome},       {10, f.totalIncome},    {11, f.topUps}};
    // A number without a box would give a null pointer here, so this list and the constructor's
    // table must hold the same numbers.
    for (const auto& [number, value] : values)
        m_boxes.value(number)->setText(CashDailyReport::text(value));
}

void Tbbrb::design()
{
    // Passes the dates now in the editors, which may differ from those of the last compute().
    ReportDesignerWindow::design(m_report.templatePath(),
                                 m_report.reportData(m_from->date(), m_to->date()), m_dialogs,
                                 this);
}

void Tbbrb::print()
{
    m_report.print(m_from->date(), m_to->date());
}

void Tbbrb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A hidden window gets this event again when shown; the flag keeps the chosen dates and the
    // window's position from being reset.
    if (m_placed)
        return;
    m_placed = true;
    const QDate today = m_report.today();
    m_from->setDate(today);
    m_to->setDate(today);
    reportwindow::placeTopLeft(this, reportwindow::FiguresSize);
}

void Tbbrb::keyPressEvent(QKeyEvent* event)
{
    // Enter on the main keys and on the keypad are different key codes. Both move to the next
    // control, and the event goes no further.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
