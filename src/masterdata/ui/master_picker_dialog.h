#pragma once

#include "foundation/ui/row_navigator.h"
#include "foundation/ui/widget_user_dialogs.h"

#include <QDialog>

class DataGrid;
class MasterPicker;
class QLineEdit;
class QToolButton;

/// The frame of the master-data pickers: a toolbar (optionally "保存[&S]",
/// which chooses the current row, and "退出[&E]"), optionally the "过滤："
/// box and a navigator, and the read-only grid. Made once at start-up and
/// shown again for each caller: the caller's tag is set first, and each
/// showing reads the rows afresh with an empty filter. A chosen row goes to
/// the caller and the picker closes; Escape closes it without a choice.
class MasterPickerDialog : public QDialog
{
    Q_OBJECT
public:
    struct Layout
    {
        QString objectName;
        QString title;
        QSize size;
        bool filterBox = false;
        bool chooseButton = false;
        RowNavigator::Buttons navigator;
        /// Besides double-click: Enter and "+" in the grid choose too.
        bool keysChoose = false;
    };

    void setCallerTag(const QString& tag);
    /// Sets the tag and shows the picker modally until it closes; true when
    /// a row was chosen.
    bool pick(const QString& callerTag);

    DataGrid* grid() const { return m_grid; }
    QLineEdit* filterBox() const { return m_filter; }

protected:
    explicit MasterPickerDialog(QWidget* parent = nullptr);

    UserDialogs& dialogs() { return m_dialogs; }
    void build(MasterPicker* picker, const Layout& layout);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseCurrent();

    WidgetUserDialogs m_dialogs;
    MasterPicker* m_picker = nullptr;
    DataGrid* m_grid = nullptr;
    QLineEdit* m_filter = nullptr;
    bool m_keysChoose = false;
};
