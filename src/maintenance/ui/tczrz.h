/*
 * Declares a widget that gathers search conditions and leaves querying, filtering, exporting and
 * printing to the OperationsLog it owns.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/operations_log.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;

/// "操作日志": the administrator's view of the operations log.
class TCZRZ : public QWidget
{
    Q_OBJECT
public:
    explicit TCZRZ(TDM_CS& dataModule, QWidget* parent = nullptr);

    OperationsLog& log() { return m_log; }
    /// "查询[&H]" with the boxes' values.
    bool query();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
    // Must stay declared before m_log, whose constructor receives it, because members are built in
    // declaration order.
    WidgetUserDialogs m_dialogs;
    OperationsLog m_log;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_employee;
    QComboBox* m_kind;
    QLineEdit* m_filter;
    DataGrid* m_grid;
};
