#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "maintenance/system_settings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDM_CS;

/// "系统设置": the workstation's flags, the cash drawer and the referral
/// points. A child window of the main window's work area; it frees itself
/// when closed and drops unsaved changes without asking.
class TBMSZ : public QWidget
{
    Q_OBJECT
public:
    explicit TBMSZ(TDM_CS& dataModule, QWidget* parent = nullptr);

    /// The values as the controls show them now.
    SystemSettings::Values shownValues() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(const SystemSettings::Values& values);
    void leaveReferrerPoints();
    void save();
    void testDrawer();
    void closeWindow();

    WidgetUserDialogs m_dialogs;
    SystemSettings m_settings;

    QToolButton* m_save;
    QToolButton* m_exit;
    QTabWidget* m_pages;
    std::array<QCheckBox*, SystemSettings::flagCount> m_flags{};
    QLineEdit* m_referrerPoints;
    QComboBox* m_port;
    QComboBox* m_baud;
    QComboBox* m_command;
    QLineEdit* m_variant;
    QPushButton* m_testDrawer;
};
