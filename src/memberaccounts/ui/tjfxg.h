#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "memberaccounts/points_adjustment.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;
class QPushButton;
class TDM_CS;
class WindowHost;

/// "积分修改": the points adjustment of one member, a window kept on top
/// and centred on the screen. Made by the member window when first needed
/// and reused while it is open; closing frees it. Every rule is in
/// PointsAdjustment.
class TJFXG : public QDialog
{
    Q_OBJECT
public:
    TJFXG(TDM_CS& dataModule, WindowHost& mainWindow);

    PointsAdjustment& adjustment() { return m_adjustment; }

    /// Starts an adjustment of the member and shows the window; closes it
    /// when the member cannot be adjusted.
    bool openFor(const QString& memberCode);

    /// The host's side of "积分修改": the window kept in `window` (made when
    /// missing, reused while open) opened for the member; `adjusted` runs
    /// after each confirmed change while `receiver` lives, replacing the
    /// previous caller's.
    static TJFXG* openIn(QPointer<TJFXG>& window, TDM_CS& dataModule, WindowHost& host,
                         const QString& memberCode, QObject* receiver,
                         std::function<void(const QString&)> adjusted);

signals:
    void adjusted(const QString& memberCode);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* box(const QString& name, bool readOnly);
    void showFigures();
    bool takeTyped();
    void confirm();

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    PointsAdjustment m_adjustment;
    QLineEdit* m_date;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_before[3];
    QLineEdit* m_after[3];
    QPushButton* m_confirm;
};
