/*
 * Shows the progress of a loop that blocks the interface thread. setMinimum and setPosition open
 * the window when needed, and reaching the maximum hides it, so the maximum should be set before
 * positions are reported.
 */
#include "foundation/ui/progress_window.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QStringLiteral("工作进度"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setTextVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    resize(360, 70);
}

void ProgressWindow::setMinimum(int minimum)
{
    m_bar->setMinimum(minimum);
    m_bar->setValue(minimum);
    showProgress();
}

void ProgressWindow::setMaximum(int maximum)
{
    m_bar->setMaximum(maximum);
}

void ProgressWindow::setPosition(int position)
{
    // With a maximum of 10, position 12 is shown as 10 and closes the window.
    m_bar->setValue(qMin(position, m_bar->maximum()));
    if (position >= m_bar->maximum()) {
        hide();
        return;
    }
    showProgress();
}

void ProgressWindow::showProgress()
{
    if (!isVisible()) {
        show();
        raise();
        // An invalid timer makes the check below paint a newly shown window at once instead of
        // waiting 50 ms.
        m_painted.invalidate();
    }
    // The loop reporting here runs on the interface thread: let the bar
    // paint now and then, but take no input meanwhile.
    if (!m_painted.isValid() || m_painted.elapsed() > 50) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_painted.start();
    }
}
