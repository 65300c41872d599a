/*
 * Declares a window that owns its document object by value. Typed text stays in the boxes until
 * takeMember or takeFigures hands it on, and showTopUp writes the document's state back over them.
 */
#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "memberaccounts/member_topup.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class WindowHost;

/// "客户充值单": the member top-up, a fixed 550 × 325 child window; the
/// logic is MemberTopUp's.
class TCZD : public QWidget
{
    Q_OBJECT
public:
    explicit TCZD(WindowHost& host, QWidget* parent = nullptr);

    // The reference is valid as long as the window exists.
    MemberTopUp& topUp() { return m_topUp; }
    /// Writes a number into the number box, which loads it (query windows).
    void openNumber(const QString& number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showTopUp();
    void takeMember();
    void takeFigures();
    void pickMember(const QString& searchText);
    bool shortcutKey(QKeyEvent* key);

    WindowHost& m_host;
    // Must stay above m_topUp: members are built in this order, and m_topUp receives this object
    // in its constructor.
    WidgetUserDialogs m_dialogs;
    MemberTopUp m_topUp;
    // True while showTopUp writes the boxes; change handlers that would pass the values back
    // return early.
    bool m_showing = false;
    bool m_placed = false;

    QLineEdit* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_code = nullptr;
    QToolButton* m_pick = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_balance = nullptr;
    QLineEdit* m_points = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_bonus = nullptr;
    QLineEdit* m_total = nullptr;
    QLineEdit* m_bonusPoints = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_remark = nullptr;
    QPushButton* m_approve = nullptr;
    QPushButton* m_cancel = nullptr;
};
