/*
 * Declares the sales summary window, which owns its SalesSummary and keeps plain pointers to
 * controls that Qt deletes with the window as their parent.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "queries/sales_summary.h"

#include <QWidget>

class DataGrid;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class WindowHost;

/// "照相取件业绩汇总表": a child window filling the work area, the grid and,
/// while "显示图表" is checked, the bar chart on its right. The rules are
/// SalesSummary's.
class Tbbxsdhz : public QWidget
{
    Q_OBJECT
public:
    Tbbxsdhz(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    SalesSummary& summary() { return m_summary; }
    DataGrid* grid() const { return m_grid; }
    QChartView* chartView() const { return m_chartView; }
    QComboBox* grouping() const { return m_grouping; }
    QComboBox* documents() const { return m_documents; }
    QCheckBox* showChart() const { return m_showChart; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    /// "汇总[&H]".
    void query();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawChart();

    // Held by reference, so the host must outlive the window.
    WindowHost& m_host;
    // Must stay declared before m_summary: members are built in declaration order, and m_summary
    // is handed this object in its constructor.
    WidgetUserDialogs m_dialogs;
    SalesSummary m_summary;
    DataGrid* m_grid = nullptr;
    QChartView* m_chartView = nullptr;
    QComboBox* m_grouping = nullptr;
    QComboBox* m_documents = nullptr;
    QCheckBox* m_showChart = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    // Set by the first showEvent(), so that dates and size are initialised once.
    bool m_placed = false;
};
