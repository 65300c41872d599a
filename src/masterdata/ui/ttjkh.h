#pragma once

#include "foundation/ui/widget_user_dialogs.h"
#include "masterdata/quick_add_member.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class TDM_CS;
class WindowHost;

/// "添加会员": the quick add member dialog, made once at start-up and
/// reused (`main.shared().get<TTJKH>()`); kept on top and centred on the
/// main window. Every rule is in QuickAddMember.
///
/// How the photo order takes the new member: it calls addMember(), which
/// shows the dialog modally; when that returns true, addedMemberCode() is
/// the code of the member just stored, which the photo order writes into
/// its member code `KHBM` before running its member lookup (exact search).
/// memberAdded() carries the same code for windows that prefer a signal.
///
/// The referrer's "..." opens the member picker with the caller tag
/// "TTJKH"; the dialog takes the referrer's code and name from it.
class TTJKH : public QDialog
{
    Q_OBJECT
public:
    static inline const QString CallerTag = QStringLiteral("TTJKH");

    TTJKH(TDM_CS& dataModule, WindowHost& mainWindow);

    QuickAddMember& logic() { return m_logic; }

    /// Shows the dialog modally from its starting state; true when a member
    /// was stored.
    bool addMember();
    QString addedMemberCode() const { return m_added; }

    /// The boxes as they stand, and back.
    NewMemberEntry entry() const;
    void showEntry(const NewMemberEntry& entry);

signals:
    void memberAdded(const QString& code);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit(const QString& name);
    QDateEdit* dateBox(const QString& name, bool optional);
    void codeLeft();
    void pickReferrer();
    void confirm();

    WindowHost& m_main;
    WidgetUserDialogs m_dialogs;
    QuickAddMember m_logic;
    QString m_added;
    bool m_checkingCode = false;

    QLineEdit* m_code;
    QLineEdit* m_name;
    QComboBox* m_priceTier;
    QLineEdit* m_multiplier;
    QLineEdit* m_card;
    QComboBox* m_sex;
    QLineEdit* m_age;
    QLineEdit* m_mobile;
    QLineEdit* m_otherPhone;
    QDateEdit* m_birthday;
    QRadioButton* m_solar;
    QRadioButton* m_lunar;
    QDateEdit* m_wedding;
    QLineEdit* m_idType;
    QLineEdit* m_idNumber;
    QLineEdit* m_qq;
    QLineEdit* m_address;
    QLineEdit* m_remark;
    QDateEdit* m_joined;
    QLineEdit* m_referrerCode;
    QLineEdit* m_referrerName;
    QLineEdit* m_points;
    QCheckBox* m_autoUpgrade;
};
