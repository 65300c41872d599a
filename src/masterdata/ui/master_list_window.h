#pragma once

#include "foundation/ui/row_navigator.h"
#include "foundation/ui/widget_user_dialogs.h"

#include <QWidget>

class DataGrid;
class MasterTableList;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

/// The frame of the plain master-data list windows: the toolbar ("保存[&S]",
/// optionally "导出[&O]", "退出[&E]"), a row with the "过滤：" box and the
/// navigator, and the grid of the list. Every rule is in the list's logic;
/// this class forwards clicks and keys and asks it before closing.
class MasterListWindow : public QWidget
{
    Q_OBJECT
public:
    struct Layout
    {
        QString objectName;
        QString title;
        bool exportButton = false;
        bool filterBox = false;
        RowNavigator::Buttons navigator = RowNavigator::All;
        /// The window's size, or empty to fill the main window's work area.
        QSize size;
    };

    DataGrid* grid() const { return m_grid; }
    RowNavigator* navigator() const { return m_navigator; }
    QLineEdit* filterBox() const { return m_filter; }

protected:
    explicit MasterListWindow(QWidget* parent = nullptr);

    UserDialogs& dialogs() { return m_dialogs; }
    /// Builds the controls over the list (which the subclass owns) and reads its rows.
    void build(MasterTableList* list, const Layout& layout);
    /// The row of the filter box and navigator, for a subclass's own boxes.
    QHBoxLayout* filterRow() const { return m_filterRow; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* toolButton(const QString& name, const QString& text, int icon);
    /// A cell still being typed in belongs to the row before it is written.
    void commitEdit();
    void insertRow();

    WidgetUserDialogs m_dialogs;
    MasterTableList* m_list = nullptr;
    Layout m_layout;
    DataGrid* m_grid = nullptr;
    RowNavigator* m_navigator = nullptr;
    QLineEdit* m_filter = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    bool m_sized = false;
};
