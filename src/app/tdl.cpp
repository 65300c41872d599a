/*
 * Builds the login dialog in code and carries values between its controls and a Login object,
 * which makes the actual decision. The constructor lets Login prepare itself and then fills the
 * controls from it; pressing the login button copies them back and turns the outcome of the
 * attempt into accept, reject or staying open. The first show also handles the timing exit and the
 * launcher of a first run.
 */
#include "app/tdl.h"

#include "foundation/data_module.h"
#include "foundation/platform/desktop_launcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// The initialisers follow the order of the fields in the class: m_login is given m_dialogs, so
// that must be constructed earlier. CustomizeWindowHint drops the default title-bar buttons,
// leaving only the title and the close box.
Tdl::Tdl(TDM_CS& dataModule, const QString& programTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_dm(dataModule), m_dialogs(this), m_login(dataModule, m_dialogs), m_title(programTitle),
      m_desktopFolder(platform::desktopFolder())
{
    setObjectName(QStringLiteral("Tdl"));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(170, 230);
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::StyledPanel);
    // A missing or unreadable picture gives a null pixmap. The login then goes on with an empty,
    // disabled frame.
    const QPixmap picture(m_dm.context().folder.loginPicture());
    if (picture.isNull())
        m_picture->setEnabled(false);
    else
        m_picture->setPixmap(picture);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit_dlmc"));
    m_name->setMaxLength(50);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit_mm"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(50);
    m_remember = new QCheckBox(QStringLiteral("记住密码"), this);
    m_remember->setObjectName(QStringLiteral("CheckBox_bcmm"));
    m_reminder = new QCheckBox(QStringLiteral("自动打开生日提醒"), this);
    m_reminder->setObjectName(QStringLiteral("CheckBox_srtx"));

    auto* hint =
        new QLabel(QStringLiteral("初始密码：登录名称用sa，密码见安装时给出的初始密码"), this);
    hint->setObjectName(QStringLiteral("Label_hint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #7a4b00;"));

    m_logIn = new QPushButton(QStringLiteral("登 录"), this);
    m_logIn->setObjectName(QStringLiteral("BitBtn_dl"));
    m_exit = new QPushButton(QStringLiteral("退 出"), this);
    m_exit->setObjectName(QStringLiteral("BitBtn_tc"));
    // Enter moves on to the next control; it never presses a button.
    for (QPushButton* button : {m_logIn, m_exit}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would take Enter as a click before keyPressEvent of the dialog saw it.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumSize(90, 30);
    }

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("登录名称："), this), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码："), this), 1, 0);
    form->addWidget(m_password, 1, 1);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(m_remember);
    ticks->addWidget(m_reminder);
    ticks->addStretch();
    form->addLayout(ticks, 2, 1);
    form->addWidget(hint, 3, 0, 1, 2);
    form->setVerticalSpacing(14);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_logIn);
    buttons->addSpacing(16);
    buttons->addWidget(m_exit);

    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addLayout(form);
    right->addSpacing(12);
    right->addLayout(buttons);
    right->addStretch();

    auto* main = new QHBoxLayout(this);
    main->addWidget(m_picture);
    main->addSpacing(12);
    main->addLayout(right, 1);

    connect(m_logIn, &QPushButton::clicked, this, &Tdl::logIn);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    // Creation: the [dl] keys and the connection, then the caption.
    m_login.prepare();
    // Login's fields hold their starting values only after prepare(), so the controls are filled
    // here and not where they are created.
    m_name->setText(m_login.loginName);
    m_password->setText(m_login.password);
    m_remember->setChecked(m_login.rememberPassword);
    m_reminder->setChecked(m_login.openBirthdayReminder);
    setWindowTitle(m_title + u' ' + program::versionText());

    // The size is fixed before the move because the centring reads rect(). On an available area of
    // 1920 by 1040 at the origin, the centres are (959, 519) and (259, 134), which puts the window
    // at (700, 385).
    setFixedSize(520, 270);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_name->setFocus();
}

void Tdl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the steps below belong to the first show
    // only.
    if (m_shown)
        return;
    m_shown = true;
    // For timing the start-up with a real process: leave as soon as the
    // login window is up, as if it had been cancelled.
    if (qEnvironmentVariableIsSet("QINGHE_EXIT_AT_LOGIN")) {
        // exec() shows the window before its loop starts, so a direct reject() here would come too
        // early to end that loop. The zero timer fires once the loop is running.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // A packaged program is started by its script, which names itself: the
    // program alone would not find its per-user folder.
    const QString program =
        qEnvironmentVariable("QINGHE_LAUNCHER", QApplication::applicationFilePath());
    // The folder is read at the first show, so setDesktopFolder has an effect only when called
    // before it.
    if (m_login.isFirstRun()) // silently skipped where there is no desktop
        platform::createDesktopLauncher(m_desktopFolder, m_title, program,
                                        m_dm.context().folder.path(),
                                        m_dm.context().folder.loginPicture());
}

void Tdl::keyPressEvent(QKeyEvent* event)
{
    // Line edits, check boxes and non-auto-default buttons pass Enter up to the dialog. From the
    // name field, four presses lead through password and both check boxes to the login button,
    // which Space then presses. Other keys, Escape among them, keep QDialog's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tdl::logIn()
{
    m_login.loginName = m_name->text();
    m_login.password = m_password->text();
    m_login.rememberPassword = m_remember->isChecked();
    m_login.openBirthdayReminder = m_reminder->isChecked();
    // Stay leaves the dialog open with its controls as they are, so the user can try again.
    switch (m_login.attempt()) {
    case Login::Outcome::Accepted:
        accept();
        break;
    case Login::Outcome::Rejected:
        reject();
        break;
    case Login::Outcome::Stay:
        break;
    }
}
