#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/members.h"

#include <QPointer>
#include <QWidget>

class DataGrid;
class RowNavigator;
class QComboBox;
class QLineEdit;
class QToolButton;
class TDM_CS;
class WindowHost;

/// "会员资料": the member list, a child window that fills the main window's
/// work area. Every rule is in Members.
class TBM_KH : public QWidget
{
    Q_OBJECT
public:
    TBM_KH(TDM_CS& dataModule, WindowHost& mainWindow, QWidget* parent = nullptr);

    Members& members() { return m_members; }
    DataGrid* grid() const { return m_grid; }
    /// The points adjustment dialog while it is open.
    QWidget* pointsAdjustment() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* toolButton(const QString& name, const QString& text);
    void showCounts();
    void query();
    void insertMember();
    void makeInitials();
    void adjustPoints();

    TDM_CS& m_dm;
    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    Members m_members;
    DataGrid* m_grid;
    RowNavigator* m_navigator;
    QLineEdit* m_filter;
    QComboBox* m_count;
    QLineEdit* m_days;
    QPointer<QWidget> m_adjustment;
    bool m_shown = false;
};
