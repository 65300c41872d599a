#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/member_levels.h"

#include <QWidget>

class DataGrid;
class RowNavigator;
class TDM_CS;

/// "会员级别": the member levels, a child window of 500 by 300 pixels.
/// Every rule is in MemberLevels.
class TBM_KHJB : public QWidget
{
    Q_OBJECT
public:
    explicit TBM_KHJB(TDM_CS& dataModule, QWidget* parent = nullptr);

    MemberLevels& levels() { return m_levels; }
    DataGrid* grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WidgetUserDialogs m_dialogs;
    MemberLevels m_levels;
    DataGrid* m_grid;
    RowNavigator* m_navigator;
    bool m_shown = false;
};
