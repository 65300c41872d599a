#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "queries/profit_report.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class WindowHost;

/// "利润、现金查询": a child window at the work area's top left, 575 wide,
/// 199 high, 500 with the detail. The figures are ProfitReport's.
class Tbblr : public QWidget
{
    Q_OBJECT
public:
    Tbblr(TDM_CS& dataModule, WindowHost& host, QWidget* parent = nullptr);

    ProfitReport& report() { return m_report; }
    /// The box of a figure by its name ("rkd.total", "sum.cash" …).
    QLineEdit* box(const QString& name) const { return m_boxes.value(name); }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QCheckBox* detail() const { return m_detail; }
    QComboBox* otherMethod() const { return m_method; }
    /// "汇总[&H]".
    void compute();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* addBox(const QString& name);
    void showFigures();
    void showDetail(bool on);
    void showOtherMethod(const QString& method);

    WindowHost& m_host;
    WidgetUserDialogs m_dialogs;
    ProfitReport m_report;
    QHash<QString, QLineEdit*> m_boxes;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_detail = nullptr;
    QGroupBox* m_expenditure = nullptr;
    QGroupBox* m_income = nullptr;
    QComboBox* m_method = nullptr;
    bool m_placed = false;
};
