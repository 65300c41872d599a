#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/member_picker.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class TDM_CS;

/// "客户选择": the member picker, made once at start-up and reused (found
/// with `main.shared().get<Txzkh>()`). A caller registers a receiver for its
/// tag with `dm.pickerCallers()` and calls choose(tag); the chosen member
/// ("BM", "MC", "ZHYE", "SYJF") goes to that receiver before choose()
/// returns. The tags and what each caller fills are listed in MemberPicker.
class Txzkh : public QDialog
{
    Q_OBJECT
public:
    explicit Txzkh(TDM_CS& dataModule, QWidget* parent = nullptr);

    MemberPicker& picker() { return m_picker; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* filterBox() const { return m_filter; }

    /// Shows the picker modally for the caller with this tag, the filter
    /// starting with the search text. True when a member was chosen and
    /// delivered to the caller.
    bool choose(const QString& callerTag, const QString& searchText = {});
    /// Double click, Enter, "+" and "保存[&S]": the current row (or the first
    /// row shown when the current one is filtered out) goes to the caller
    /// and the picker closes.
    void chooseCurrent();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    WidgetUserDialogs m_dialogs;
    MemberPicker m_picker;
    QLineEdit* m_filter;
    DataGrid* m_grid;
    bool m_delivered = false;
};
