/*
 * Builds a dialog around a ReportPageView, with a bar for paging, zoom, printing and PDF export.
 * Buttons and keys only ask the view for a page; the view clamps the request and answers with
 * pageChanged, from which updateControls() refreshes the label and buttons. Printing and export
 * work from the window's own m_report, not from the view.
 */
#include "reports/ui/report_preview_window.h"

#include "reports/engine/report_renderer.h"
#include "reports/ui/report_page_view.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the button, and the object name lets findChild() reach it.
QToolButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumHeight(28);
    return b;
}

} // namespace

ReportPreviewWindow::ReportPreviewWindow(const PreparedReport& report, QWidget* parent)
    : QDialog(parent, Qt::Window), m_report(report), m_dialogs(this),
      m_view(new ReportPageView(this))
{
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    setWindowTitle(report.title.isEmpty() ? QStringLiteral("打印预览")
                                          : QStringLiteral("打印预览 - ") + report.title);
    resize(980, 760);

    QToolButton* print = button(QStringLiteral("打印[&P]"), QStringLiteral("Button_print"), this);
    QToolButton* pdf = button(QStringLiteral("导出PDF"), QStringLiteral("Button_pdf"), this);
    m_first = button(QStringLiteral("首页"), QStringLiteral("Button_first"), this);
    m_previous = button(QStringLiteral("上一页"), QStringLiteral("Button_previous"), this);
    m_next = button(QStringLiteral("下一页"), QStringLiteral("Button_next"), this);
    m_last = button(QStringLiteral("末页"), QStringLiteral("Button_last"), this);
    QToolButton* close = button(QStringLiteral("关闭[&E]"), QStringLiteral("Button_close"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("Label_page"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("ComboBox_zoom"));
    // Negative data mark the two fit modes, which no real zoom factor can collide with; the
    // percentages below are stored as factors, 75 as 0.75.
    m_zoom->addItem(QStringLiteral("页宽"), -1.0);
    m_zoom->addItem(QStringLiteral("整页"), -2.0);
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);

    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(print), static_cast<QWidget*>(pdf)})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(m_zoom);
    bar->addSpacing(16);
    for (QToolButton* b : {m_first, m_previous})
        bar->addWidget(b);
    bar->addWidget(m_pageLabel);
    for (QToolButton* b : {m_next, m_last})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(print, &QToolButton::clicked, this, &ReportPreviewWindow::print);
    connect(pdf, &QToolButton::clicked, this, &ReportPreviewWindow::exportPdf);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_first, &QToolButton::clicked, this, [this] { m_view->setPage(0); });
    connect(m_previous, &QToolButton::clicked, this,
            [this] { m_view->setPage(m_view->page() - 1); });
    // No range check is needed here or in the other paging slots, because setPage() clamps. For an
    // empty report "last" asks for -1 and gets 0.
    connect(m_next, &QToolButton::clicked, this, [this] { m_view->setPage(m_view->page() + 1); });
    connect(m_last, &QToolButton::clicked, this,
            [this] { m_view->setPage(m_view->pageCount() - 1); });
    // Connected after the items are added, so filling the box does not trigger it. The first item,
    // page width, matches the fit the view starts with.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] {
        const double z = m_zoom->currentData().toDouble();
        // Exact comparison of doubles works here because the value is the same literal that was
        // stored with the item, not a computed one.
        if (z == -1.0)
            m_view->setFit(ReportPageView::Fit::Width);
        else if (z == -2.0)
            m_view->setFit(ReportPageView::Fit::Page);
        else
            m_view->setZoom(z);
    });
    // Must be connected before setReport(), whose signal then already reaches the controls.
    connect(m_view, &ReportPageView::pageChanged, this, &ReportPreviewWindow::updateControls);
    m_view->setReport(report);
    updateControls();
}

// Derives the label and the button states from the view alone, so it can be called at any time.
// The view counts from 0 and the label from 1: index 0 of three pages reads 1 / 3, with only next
// and last enabled. With no pages the index is 0 and 1 < 0 fails, so all four buttons are
// disabled.
void ReportPreviewWindow::updateControls()
{
    const int count = m_view->pageCount();
    const int page = m_view->page();
    m_pageLabel->setText(count == 0
                             ? QStringLiteral("第 0 页 / 共 0 页")
                             : QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(count));
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
    m_last->setEnabled(page + 1 < count);
}

void ReportPreviewWindow::exportPdf()
{
    // Suggests a file in the home directory named after the report title, or a general name when
    // the title is empty.
    const QString suggested =
        QDir::home().filePath((m_report.title.isEmpty() ? QStringLiteral("报表") : m_report.title) +
                              QStringLiteral(".pdf"));
    const QString path = m_dialogs.chooseSaveFile(QStringLiteral("导出PDF"), suggested,
                                                  QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    QString why;
    if (!reportrender::writePdf(m_report, path, &why))
        m_dialogs.message(QStringLiteral("导出失败：%1").arg(why), QStringLiteral("提示"),
                          UserDialogs::Icon::Warning);
}

void ReportPreviewWindow::print()
{
    // Without a choice from the dialog nothing is printed and m_printed keeps its value.
    if (const auto choice = printeroutput::choosePrinter(m_report, this))
        printTo(*choice);
}

bool ReportPreviewWindow::printTo(const printeroutput::PrintChoice& choice)
{
    QString why;
    if (printeroutput::print(m_report, choice, &why)) {
        // Set only on success and not cleared again, so printed() stays true even if a later
        // attempt from this window fails.
        m_printed = true;
        return true;
    }
    m_dialogs.message(QStringLiteral("没有打印：") + why, QStringLiteral("提示"),
                      UserDialogs::Icon::Warning);
    return false;
}

// Paging keys return here and do not reach QDialog. Home and End turn pages only with Ctrl;
// without it they go on to the base class, as do all other keys, including Escape, which closes
// the dialog.
void ReportPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        m_view->setPage(m_view->page() + 1);
        return;
    case Qt::Key_PageUp:
        m_view->setPage(m_view->page() - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            m_view->setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            m_view->setPage(m_view->pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}
