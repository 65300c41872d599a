/*
 * Collects the old password, the new one and its repetition, and passes the three texts to
 * PasswordChange. No comparison is made here; m_change receives the raw texts and reports through
 * m_dialogs. The click handler itself neither closes the dialog nor empties the boxes.
 */
#include "maintenance/ui/tggmm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tggmm::Tggmm(TDM_CS& dataModule, QWidget* parent)
    : QDialog(parent), m_dialogs(this), m_change(dataModule, m_dialogs)
{
    setObjectName(QStringLiteral("Tggmm"));
    setWindowTitle(m_change.caption());
    auto makeBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEchoMode(QLineEdit::Password);
        // The box cuts typed or pasted text at this length, so a longer password does not reach
        // confirm().
        box->setMaxLength(PasswordChange::maxLength);
        box->setMinimumWidth(180);
        return box;
    };
    m_old = makeBox("Edit_ymm");
    m_new = makeBox("Edit_xmm");
    m_repeat = makeBox("Edit_cxsr");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原 密 码："), m_old);
    form->addRow(QStringLiteral("新 密 码："), m_new);
    form->addRow(QStringLiteral("重新输入："), m_repeat);

    auto* confirm = new QPushButton(QStringLiteral("确 定"), this);
    confirm->setObjectName(QStringLiteral("BitBtn_qd"));
    auto* exit = new QPushButton(QStringLiteral("退 出"), this);
    exit->setObjectName(QStringLiteral("BitBtn_tc"));
    // Without this, Enter in one of the boxes would press a button; the change now needs a
    // deliberate click or the space bar.
    confirm->setAutoDefault(false);
    exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(confirm, &QPushButton::clicked, this,
            [this] { m_change.confirm(m_old->text(), m_new->text(), m_repeat->text()); });
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
    if (parent) // centred on the main window
        move(parent->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
}
