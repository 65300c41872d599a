#pragma once

#include "foundation/progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QProgressBar;

/// "工作进度": a small window with one progress bar for long loops. It shows
/// itself when a range is set and closes itself when the position reaches
/// the maximum. Created once and reused.
class ProgressWindow : public QDialog, public Progress
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void setMinimum(int minimum) override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;

    QProgressBar* bar() const { return m_bar; }

private:
    void showProgress();

    QProgressBar* m_bar;
    QElapsedTimer m_painted;
};
