/*
 * Shows a profit and cash summary for a range of dates in read-only boxes, with an optional detail
 * part that makes the window taller. The constructor registers each box in m_boxes under a name
 * such as "rkd.total", and showFigures() finds it again by the same name, so the keys in both
 * places must agree. A click on the query button reads the two dates, lets the ProfitReport
 * compute and then fills the boxes. The sum for another payment method is fetched separately, when
 * the user picks one.
 */
#include "queries/ui/tbblr.h"

#include "foundation/data_module.h"
#include "foundation/ui/window_host.h"
#include "queries/ui/report_window_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The heights are for the window without and with the two detail groups; the width stays the same.
constexpr int Width = 575;
constexpr int ShortHeight = 199;
constexpr int DetailHeight = 500;

// Both arrays share one index: 0 is the total, 1 the cash, 2 the arrears, 3 the profit. The
// `parts` lists and the values in showFigures() rely on this order, so a change here has to be
// made there too.
const char* const Columns[] = {"总金额", "现金", "欠款", "利润"};
const char* const Parts[] = {"total", "cash", "arrears", "profit"};

} // namespace

Tbblr::Tbblr(TDM_CS& dataModule, WindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_dialogs(this), m_report(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Tbblr"));
    setWindowTitle(ProfitReport::Title);

    auto* top = new QHBoxLayout;
    auto* query = new QToolButton(this);
    query->setObjectName(QStringLiteral("ToolButton_hz"));
    query->setText(QStringLiteral("汇总[&H]"));
    auto* exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("ToolButton_tc"));
    exit->setText(QStringLiteral("退出[&E]"));
    top->addWidget(query);
    top->addWidget(exit);
    top->addSpacing(8);
    const auto range = reportwindow::dateRange(this, top, QStringLiteral("开单日期："));
    m_from = range.from;
    m_to = range.to;
    m_detail = new QCheckBox(QStringLiteral("详细"), this);
    m_detail->setObjectName(QStringLiteral("CheckBox1"));
    top->addWidget(m_detail);
    top->addStretch();

    // One detail group: a row per kind of document, its boxes under the
    // column titles; `parts` says which of the four it has.
    struct Line
    {
        const char* label;
        const char* key;
        QList<int> parts;
        const char* note = nullptr;
    };
    // Builds one group and returns its grid as well, so that the caller can add to it. A line with
    // key "rkd" and parts {0, 1, 2} gets the boxes rkd.total, rkd.cash and rkd.arrears in columns
    // 1 to 3; column 4 stays empty and no rkd.profit exists.
    auto group = [this](const QString& title, const QList<Line>& lines) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        for (int c = 0; c < 4; ++c)
            grid->addWidget(new QLabel(QString::fromUtf8(Columns[c]), box), 0, c + 1,
                            Qt::AlignCenter);
        int row = 1;
        for (const Line& line : lines) {
            grid->addWidget(new QLabel(QString::fromUtf8(line.label), box), row, 0);
            for (int part : line.parts) {
                QLineEdit* edit =
                    addBox(QString::fromLatin1(line.key) + u'.' + QString::fromLatin1(Parts[part]));
                // addBox() makes the box a child of the window; under the group it is shown and
                // hidden together with the group.
                edit->setParent(box);
                grid->addWidget(edit, row, part + 1);
            }
            if (line.note)
                grid->addWidget(new QLabel(QString::fromUtf8(line.note), box), row, 5);
            ++row;
        }
        return std::make_pair(box, grid);
    };
    m_expenditure =
        group(QStringLiteral(" 支出情况 "), {{"采购入库单：", "rkd", {0, 1, 2}},
                                             {"销售退货单：", "xtd", {0, 1, 2, 3}, "（负值）"},
                                             {"费用支出单：", "zcd", {0, 1}},
                                             {"付款单：", "fkd", {1}}})
            .first;
    auto [income, incomeGrid] =
        group(QStringLiteral(" 收入情况 "), {{"采购退货单：", "thd", {0, 1, 2}},
                                             {"照相取件单：", "xsd", {0, 1, 2, 3}},
                                             {"其他收入单：", "srd", {0, 1}},
                                             {"充值：", "czd", {0, 1}},
                                             {"收款单：", "skd", {1}}});
    // The payment method takes column 5 in rows 1 to 3, the column that group() uses for notes.
    // The income lines carry no notes, so the places are free; a note on one of the first three
    // would share a cell with these widgets.
    m_income = income;
    incomeGrid->addWidget(new QLabel(QStringLiteral("照相取件其他方式："), income), 1, 5);
    m_method = new QComboBox(income);
    m_method->setObjectName(QStringLiteral("ComboBox1"));
    m_method->addItems(ProfitReport::paymentMethods());
    // No method is selected at first, so the "other" box stays empty until the user picks one.
    m_method->setCurrentIndex(-1);
    incomeGrid->addWidget(m_method, 2, 5);
    QLineEdit* methodBox = addBox(QStringLiteral("other"));
    methodBox->setParent(income);
    incomeGrid->addWidget(methodBox, 3, 5);

    auto* summary = new QGroupBox(QStringLiteral(" 汇总情况 "), this);
    auto* summaryRow = new QHBoxLayout(summary);
    const QList<std::pair<const char*, const char*>> sums{{"总金额：", "sum.total"},
                                                          {"现金：", "sum.cash"},
                                                          {"欠款：", "sum.arrears"},
                                                          {"利润：", "sum.profit"}};
    for (const auto& [label, key] : sums) {
        summaryRow->addWidget(new QLabel(QString::fromUtf8(label), summary));
        QLineEdit* edit = addBox(QString::fromLatin1(key));
        edit->setParent(summary);
        summaryRow->addWidget(edit);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_expenditure);
    layout->addWidget(m_income);
    layout->addWidget(summary);
    layout->addStretch();

    connect(query, &QToolButton::clicked, this, &Tbblr::compute);
    connect(exit, &QToolButton::clicked, this, &QWidget::close);
    connect(m_detail, &QCheckBox::toggled, this, &Tbblr::showDetail);
    // textActivated comes only from the user's choice, and also when the same entry is picked
    // again, which fetches the sum anew after a change of dates.
    connect(m_method, &QComboBox::textActivated, this, &Tbblr::showOtherMethod);
    // Called directly because the check box already starts unchecked, so toggled would not fire
    // and the groups would stay visible.
    showDetail(false);
}

// Names must be unique: a second insert under the same name would replace the first box in
// m_boxes, and the first would no longer be filled.
QLineEdit* Tbblr::addBox(const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(70);
    m_boxes.insert(name, edit);
    return edit;
}

// When the report returns false, the boxes keep the figures of the previous run. Changing a date
// alone does not recompute either.
void Tbblr::compute()
{
    if (m_report.compute(m_from->date(), m_to->date()))
        showFigures();
}

void Tbblr::showFigures()
{
    const ProfitFigures& f = m_report.figures();
    // The keys are those given to group() in the constructor. The pointers refer to the report's
    // own figures and are used only within this call.
    const QList<std::pair<const char*, const ProfitFigures::Row*>> rows{
        {"rkd", &f.purchaseReceipts}, {"xtd", &f.salesReturns},    {"zcd", &f.expenses},
        {"fkd", &f.paymentVouchers},  {"thd", &f.purchaseReturns}, {"xsd", &f.photoOrders},
        {"srd", &f.otherIncome},      {"czd", &f.topUps},          {"skd", &f.receiptVouchers}};
    for (const auto& [key, row] : rows) {
        const Decimal values[] = {row->total, row->cash, row->arrears, row->profit};
        // All four parts are tried for each row, and box() returns null for those the row does not
        // have. For "fkd" only fkd.cash exists, so the other three values are skipped.
        for (int part = 0; part < 4; ++part)
            if (QLineEdit* edit =
                    box(QString::fromLatin1(key) + u'.' + QString::fromLatin1(Parts[part])))
                edit->setText(ProfitReport::text(values[part]));
    }
    // The four sum boxes are made unconditionally in the constructor, so they are used without a
    // null check.
    box(QStringLiteral("sum.total"))->setText(ProfitReport::text(f.total));
    box(QStringLiteral("sum.cash"))->setText(ProfitReport::text(f.cash));
    box(QStringLiteral("sum.arrears"))->setText(ProfitReport::text(f.arrears));
    box(QStringLiteral("sum.profit"))->setText(ProfitReport::text(f.profit));
}

// Inside an MDI area the frame is resized, otherwise the window itself. During the constructor the
// window normally has no frame yet, so that first call sets its own size.
void Tbblr::showDetail(bool on)
{
    m_expenditure->setVisible(on);
    m_income->setVisible(on);
    const QSize size(Width, on ? DetailHeight : ShortHeight);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->resize(size);
    else
        resize(size);
}

// Uses the dates in the boxes now, which may differ from those of the last compute(). Without a
// result the box keeps its earlier text.
void Tbblr::showOtherMethod(const QString& method)
{
    if (const auto sum = m_report.paymentsBy(method, m_from->date(), m_to->date()))
        box(QStringLiteral("other"))->setText(ProfitReport::text(*sum));
}

// Only the first show sets both dates to today and places the window; later ones keep what the
// user entered. The height follows the check box, since detail() lets a caller tick it before the
// window is shown.
void Tbblr::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    const QDate today = m_report.today();
    m_from->setDate(today);
    m_to->setDate(today);
    reportwindow::placeTopLeft(this,
                               QSize(Width, m_detail->isChecked() ? DetailHeight : ShortHeight));
}

// Enter moves the focus to the next control, whatever modifiers are held; other keys go on to
// QWidget.
void Tbblr::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}
