#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "queries/cash_daily_report.h"

#include <QHash>
#include <QWidget>

class QDateEdit;
class QLineEdit;
class WindowHost;

/// "现金日报表": a 658 × 430 child window at the work area's top left. The
/// figures and the print are CashDailyReport's.
class Tbbrb : public QWidget
{
    Q_OBJECT
public:
    Tbbrb(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    CashDailyReport& report() { return m_report; }
    /// The box of a figure by its number (1 … 11).
    QLineEdit* box(int number) const { return m_boxes.value(number); }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    /// "汇总[&H]", "设计[&J]", "打印[&P]".
    void compute();
    void design();
    void print();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowHost& m_host;
    WidgetUserDialogs m_dialogs;
    CashDailyReport m_report;
    QHash<int, QLineEdit*> m_boxes;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    bool m_placed = false;
};
