/*
 * Runs the main window from login to close. The constructor makes only what the login needs around
 * it; runLogin then registers the commands, builds menus, body and status bar from them, and the
 * first show applies the employee's rights. Menu items hand their command id to the dispatcher,
 * and most shortcut buttons trigger the matching menu action, so an action's enabled state governs
 * both. Closing first asks the other open windows, then the close guard, and any refusal keeps the
 * program running.
 */
#include "app/tform1.h"

#include "app/tdl.h"
#include "app/window_catalog.h"
#include "foundation/command_table.h"
#include "foundation/data_module.h"
#include "foundation/menu_permissions.h"
#include "foundation/platform/desktop_actions.h"
#include "foundation/ui/program_icon.h"
#include "memberaccounts/ui/tjfxg.h"
#include "reports/ui/tgg_dj.h"
#include "reports/ui/widget_report_presenter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

/// The work area with the background picture stretched over it.
class BackgroundArea : public QMdiArea
{
public:
    using QMdiArea::QMdiArea;

    // Returns false when the file cannot be loaded; the area then has the plain dark background,
    // because a null picture replaces the earlier one.
    bool setPicture(const QString& path)
    {
        m_picture = QPixmap(path);
        rescale();
        return !m_picture.isNull();
    }
    void clearPicture()
    {
        m_picture = QPixmap();
        rescale();
    }

protected:
    // The base class lays out the viewport first, since rescale() reads its new size.
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiArea::resizeEvent(event);
        rescale();
    }

private:
    void rescale()
    {
        // Scales from the stored original each time, so repeated resizing does not add up losses.
        // The aspect ratio is given up to fill the viewport: an 800 by 600 picture in a 1600 by
        // 900 area is stretched twofold across and one and a half times down.
        if (m_picture.isNull())
            setBackground(palette().brush(QPalette::Dark));
        else
            setBackground(m_picture.scaled(viewport()->size(), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation));
    }
    // The picture at its full size; null means no picture.
    QPixmap m_picture;
};

namespace {

/// The developer's logo, drawn rather than loaded; a click opens the
/// program's folder.
class Logo : public QWidget
{
public:
    // The fixed size matches the coordinates in paintEvent: the text begins at x = 58, to the
    // right of the emblem, which ends at 50.
    Logo(QString folder, QWidget* parent) : QWidget(parent), m_folder(std::move(folder))
    {
        setFixedSize(216, 58);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("打开软件所在文件夹"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintProgramEmblem(p, QRectF(6, 7, 44, 44));
        p.setPen(QColor(0x2f, 0x6b, 0x4f));
        QFont font(QStringLiteral("黑体"));
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(58, 6, 156, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("青禾软件"));
        font.setPixelSize(11);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRectF(59, 34, 156, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("QINGHE STUDIO SOFTWARE"));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Acts on release of the left button only; other buttons do nothing.
        if (event->button() == Qt::LeftButton)
            platform::openWithDesktop(m_folder);
    }

private:
    QString m_folder;
};

// One button of the left column. The command must be an id from the menu table, since runCommand
// looks it up among the menu actions and silently ignores an unknown one.
struct Shortcut
{
    const char* caption;
    const char* command; // nullptr: close the main window
};

constexpr Shortcut kShortcuts[] = {
    {"照相取件", "photoOrder"},   {"照相取件查询", "photoOrderQuery"},
    {"收款单", "receiptVoucher"}, {"收款单查询", "receiptVoucherQuery"},
    {"库存明细", "stockList"},    {"账套备份", "backup"},
    {"短信群发", "bulkSms"},      {"退出", nullptr},
};

} // namespace

// No menus or panels yet: their content depends on the login, so runLogin builds them. Until then
// m_actions is empty and m_banner is null, which showEvent and refreshCompany check for.
Tform1::Tform1(TDM_CS& dataModule, QWidget* parent)
    : QMainWindow(parent), m_dm(dataModule), m_dialogs(this),
      m_edition(program::edition(dataModule.context().settings))
{
    setObjectName(QStringLiteral("Tform1"));
    program::setRunningTitle(program::title(m_edition));
    m_workArea = new BackgroundArea(this);
    m_workArea->setObjectName(QStringLiteral("MdiArea"));
    m_workArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_dispatcher = new CommandDispatcher(this, m_workArea);
    // Reports preview and print in windows owned by the main window.
    m_presenter = std::make_unique<WidgetReportPresenter>(this);
    // The data module gets a plain pointer while this window keeps ownership, so the destructor
    // has to take it back.
    m_dm.setReportPresenter(m_presenter.get());
    // Changes to one's own rights take effect when the permission window closes.
    connect(m_dispatcher, &CommandDispatcher::windowClosed, this, [this](const QString& id) {
        if (id == QLatin1String("permissions"))
            SetupQX();
    });
}

Tform1::~Tform1()
{
    // The application outlives this window, so the filter is removed before the members it uses
    // are destroyed.
    qApp->removeEventFilter(this);
    // Cleared only if it is still this window's presenter; one set later by someone else is left
    // in place.
    if (m_dm.reportPresenter() == m_presenter.get())
        m_dm.setReportPresenter(nullptr);
}

QMdiArea* Tform1::workArea() const
{
    return m_workArea;
}

// The order of the steps matters. Actions and windows are registered before buildMenus, which asks
// the dispatcher what is available; the body exists before refreshCompany, which writes to its
// banner.
bool Tform1::runLogin()
{
    {
        // The inner block destroys the login dialog before the rest of the window is built.
        Tdl login(m_dm, program::title(m_edition), this);
        if (login.exec() != QDialog::Accepted)
            return false;
    }
    setWindowTitle(program::mainCaption(m_edition));
    // The dialogs other windows reuse are made once, hidden.
    m_templateSettings = m_shared.add(new TGG_DJ(m_dm, this));
    registerBuiltInActions();
    registerWindows(*this);
    buildMenus();
    buildBody();
    buildStatusBar();
    refreshCompany();
    // The main window sees Ctrl+F12 before the window that has the focus.
    qApp->installEventFilter(this);
    return true;
}

void Tform1::registerBuiltInActions()
{
    m_dispatcher->registerAction(QStringLiteral("softwareUpgrade"), [this] { softwareUpgrade(); });
    m_dispatcher->registerAction(QStringLiteral("screenSaver"),
                                 [] { platform::startScreenSaver(); });
    m_dispatcher->registerAction(QStringLiteral("manual"), [this] { openManual(); });
    m_dispatcher->registerAction(QStringLiteral("about"), [this] { showAbout(); });
    m_dispatcher->registerAction(QStringLiteral("exit"), [this] { close(); });
}

// Builds the five menus from the command table and files each action under its command id in
// m_actions, which the rights, the shortcuts and the reveal key use later. Separators are not
// filed.
void Tform1::buildMenus()
{
    for (int m = 1; m <= 5; ++m) {
        QMenu* menu = menuBar()->addMenu(commands::menuTitle(m));
        menu->setObjectName(QStringLiteral("Menu%1").arg(m));
        menu->setToolTipsVisible(true);
        for (const MenuCommand& item : commands::menu(m)) {
            QAction* action = nullptr;
            if (item.separator) {
                action = menu->addSeparator();
            } else {
                action = menu->addAction(item.caption);
                // The id is copied into the lambda, so the click does not depend on the table
                // entry behind the loop's reference.
                const QString id = item.id;
                connect(action, &QAction::triggered, this, [this, id] { m_dispatcher->run(id); });
                m_actions.insert(id, action);
                // A command nobody has registered by now is greyed with an explanation. SetupQX
                // tests availability again, so granted rights alone cannot enable it.
                if (!m_dispatcher->isAvailable(id)) {
                    action->setEnabled(false);
                    action->setToolTip(QStringLiteral("此功能尚未提供"));
                }
            }
            action->setObjectName(item.separator ? QStringLiteral("N%1").arg(item.token().left(3))
                                                 : item.id);
            action->setData(item.token());
            if (item.hiddenUntilRevealed)
                action->setVisible(false);
        }
    }
    // The second brand has no About box of its own.
    if (m_edition == Edition::SecondBrand)
        m_actions.value(QStringLiteral("about"))->setVisible(false);
}

// Stacks the banner above a row made of the button column and the work area. The layout gives the
// work area a new parent, so it moves from the main window into the body.
void Tform1::buildBody()
{
    auto* body = new QWidget(this);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* banner = new QFrame(body);
    banner->setObjectName(QStringLiteral("Panel_banner"));
    banner->setFixedHeight(60);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral("#Panel_banner { background: qlineargradient(x1:0, y1:0, "
                                         "x2:1, y2:0, stop:0 #eef5ef, stop:1 #cfe3d4); }"));
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(12, 0, 8, 0);
    m_banner = new QLabel(banner);
    m_banner->setObjectName(QStringLiteral("Label_gsmc"));
    QFont calligraphy(QStringLiteral("隶书"));
    calligraphy.setPixelSize(48);
    m_banner->setFont(calligraphy);
    m_banner->setStyleSheet(QStringLiteral("color: #1f4d38;"));
    bannerLayout->addWidget(m_banner, 1);
    auto* logo = new Logo(m_dm.context().folder.path(), banner);
    logo->setObjectName(QStringLiteral("Image_logo"));
    logo->setVisible(m_edition != Edition::SecondBrand);
    bannerLayout->addWidget(logo);
    outer->addWidget(banner);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QFrame(body);
    column->setObjectName(QStringLiteral("Panel_buttons"));
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(4, 6, 4, 6);
    buttons->setSpacing(6);
    for (const Shortcut& s : kShortcuts) {
        auto* button = new QPushButton(QString::fromUtf8(s.caption), column);
        button->setFixedSize(105, 35);
        // A null command becomes an empty string, which the click below reads as closing the
        // window. That button calls close() directly and so works whatever the state of the menu
        // actions.
        const QString command = s.command ? QString::fromLatin1(s.command) : QString();
        button->setObjectName(QStringLiteral("SpeedButton_") +
                              (s.command ? command : QStringLiteral("exit")));
        connect(button, &QPushButton::clicked, this, [this, command] {
            if (command.isEmpty())
                close();
            else
                runCommand(command);
        });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    m_contact = new QPushButton(contactNumber(), column);
    m_contact->setObjectName(QStringLiteral("SpeedButton_contact"));
    m_contact->setFixedSize(105, 35);
    m_contact->setToolTip(QStringLiteral("联系技术支持"));
    // The button shows only when the setting is exactly "F"; an empty or any other value hides it.
    const bool hideContact =
        m_dm.context().settings.value(keys::MainHideContact) != QLatin1String("F");
    m_contact->setVisible(!hideContact);
    connect(m_contact, &QPushButton::clicked, this, [this] {
        // The link is a template whose placeholder takes the contact number. Both are read at the
        // click, so the lambda keeps no copy of either.
        const SettingKey link =
            m_edition == Edition::SecondBrand ? install::SecondChatLink : install::ChatLink;
        platform::openLink(m_dm.context().installation.value(link).arg(contactNumber()));
    });
    buttons->addWidget(m_contact);
    row->addWidget(column);
    row->addWidget(m_workArea, 1);
    outer->addLayout(row, 1);
    setCentralWidget(body);
}

// Called after the login, since the operator's name comes from it and the label is not updated
// later.
void Tform1::buildStatusBar()
{
    auto* developer = new QLabel(developerText(), this);
    developer->setObjectName(QStringLiteral("StatusBar_developer"));
    developer->setFixedWidth(350);
    auto* operatorPanel = new QLabel(QStringLiteral("操作员：") + m_dm.login().employeeName, this);
    operatorPanel->setObjectName(QStringLiteral("StatusBar_operator"));
    operatorPanel->setFixedWidth(150);
    // Filled at once, because the timer's first tick comes a full second later. The stretch of 1
    // lets the clock take the remaining width.
    m_clock = new QLabel(clockText(m_dm.context().clock.now()), this);
    m_clock->setObjectName(QStringLiteral("StatusBar_clock"));
    statusBar()->addWidget(developer);
    statusBar()->addWidget(operatorPanel);
    statusBar()->addWidget(m_clock, 1);
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("Timer1"));
    connect(timer, &QTimer::timeout, this,
            [this] { m_clock->setText(clockText(m_dm.context().clock.now())); });
    timer->start(1000);
}

QString Tform1::clockText(const QDateTime& moment)
{
    static const char* const weekdays[] = {"星期一", "星期二", "星期三", "星期四",
                                           "星期五", "星期六", "星期日"};
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday, so Sunday reads entry 6. The moment
    // must hold a valid date: an invalid one gives 0 and an index of -1.
    return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u' ' +
           QString::fromUtf8(weekdays[moment.date().dayOfWeek() - 1]);
}

QString Tform1::developerText() const
{
    const InstallationSettings& inst = m_dm.context().installation;
    const bool second = m_edition == Edition::SecondBrand;
    return QStringLiteral("研发单位：") +
           inst.value(second ? install::SecondDeveloper : install::Developer) +
           QStringLiteral("   联系QQ：") + contactNumber();
}

QString Tform1::contactNumber() const
{
    return m_dm.context().installation.value(
        m_edition == Edition::SecondBrand ? install::SecondContact : install::Contact);
}

// A missing row, a failed query and an empty picture name all clear the background and return
// false, as does a picture that fails to load. The name is still shown when only the picture is
// lacking.
bool Tform1::refreshCompany()
{
    QString name, picture;
    try {
        if (const auto row =
                m_dm.store().firstRow(QStringLiteral("SELECT GSMC, LOG FROM BM_GSXX"))) {
            name = row->value(0).toString();
            picture = row->value(1).toString();
        }
    } catch (const StoreError&) {
        // An unreadable company row leaves the banner empty.
    }
    if (m_banner)
        m_banner->setText(name);
    if (picture.isEmpty()) {
        m_workArea->clearPicture();
        return false;
    }
    // The row stores the picture's name, which is resolved against the program folder.
    return setBackgroundPicture(m_dm.context().folder.filePath(picture));
}

QWidget* Tform1::openPointsAdjustment(const QString& memberCode, QObject* receiver,
                                      std::function<void(const QString&)> adjusted)
{
    // m_pointsAdjustment is a QPointer, so it turns null by itself when the window it tracks is
    // destroyed.
    return TJFXG::openIn(m_pointsAdjustment, m_dm, *this, memberCode, receiver,
                         std::move(adjusted));
}

bool Tform1::setBackgroundPicture(const QString& path)
{
    return m_workArea->setPicture(path);
}

// Enables a guarded menu item only when the rights grant its token and the dispatcher can run it.
// A token absent from the result counts as not granted.
void Tform1::SetupQX()
{
    QHash<QString, bool> enabled;
    try {
        enabled = menu_permissions::SetupQX(m_dm);
    } catch (const StoreError& e) {
        // After a failed query the table stays empty, so the loop below disables every guarded
        // command instead of leaving earlier rights in force.
        m_dialogs.error(e.message());
    }
    for (const MenuCommand& item : commands::all()) {
        // Menus numbered above guardedMenus are not subject to rights and keep the state
        // buildMenus gave them.
        if (item.menu > commands::guardedMenus || item.separator)
            continue;
        QAction* action = m_actions.value(item.id);
        if (action)
            action->setEnabled(enabled.value(item.token(), false) &&
                               m_dispatcher->isAvailable(item.id));
    }
}

void Tform1::runCommand(const QString& commandId)
{
    // An unknown id yields a null action and nothing happens. A known one is triggered like a
    // click, so it reaches the dispatcher through the connection made in buildMenus.
    QAction* action = m_actions.value(commandId);
    if (action && action->isEnabled())
        action->trigger();
}

void Tform1::revealImportExport()
{
    m_importExportRevealed = true;
    if (QAction* action = m_actions.value(QStringLiteral("importExport")))
        action->setVisible(true);
}

void Tform1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A show before runLogin has built the menus does not use up the single first run.
    if (m_shown || m_actions.isEmpty())
        return;
    m_shown = true;
    // Comes before the reminder, since runCommand obeys the enabled state set here: an employee
    // without that right does not get the window.
    SetupQX();
    // An older data file lacks the reminder's columns until its upgrade.
    if (m_dm.context().settings.value(keys::DlBirthdayReminder) == QLatin1String("T") &&
        !m_dm.login().dataNeedsUpgrade)
        runCommand(QStringLiteral("birthdayReminder"));
}

void Tform1::closeEvent(QCloseEvent* event)
{
    // The windows first: one that stays (its question answered 否 or 取消,
    // or its save failed) keeps the program open without a backup, and the
    // backup then holds what the others have just saved.
    if (!closeOtherWindows() || (m_closeGuard && !m_closeGuard())) {
        event->ignore();
        return;
    }
    event->accept();
}

// Gathers the windows into a list before closing any, because closing changes the collections they
// come from. Windows already closed stay closed when a later one refuses.
bool Tform1::closeOtherWindows()
{
    // Guarded: a window's question runs a nested event loop meanwhile.
    QList<QPointer<QWidget>> windows;
    for (QMdiSubWindow* sub : m_workArea->subWindowList())
        windows << sub;
    // The separate windows the main window owns that are open.
    for (QWidget* window : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (window->isWindow() && window->isVisible())
            windows << window;
    for (const QPointer<QWidget>& window : std::as_const(windows))
        if (window && !window->close())
            return false;
    return true;
}

// Installed on the application, so it sees events of every object in this thread and tests the
// cheap event type first.
bool Tform1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Ctrl must be the only modifier. Child windows in the work area belong to this top-level
        // window and count, while separate windows and dialogs do not. A key passed up through
        // parent widgets can arrive here several times, which does no harm since revealing twice
        // changes nothing.
        if (key->key() == Qt::Key_F12 && key->modifiers() == Qt::ControlModifier && widget &&
            widget->window() == this && !key->isAutoRepeat())
            revealImportExport(); // the key still reaches the focused window
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tform1::softwareUpgrade()
{
    if (m_dialogs.ask(QStringLiteral("升级前需要先退出软件，是否现在退出？"),
                      QStringLiteral("提示"), UserDialogs::Buttons::YesNo,
                      UserDialogs::Icon::Question) != UserDialogs::Answer::Yes)
        return;
    // The window is a local object in main, so it still exists after closing and can show the
    // message below.
    close(); // the normal close, with its backup question
    // The updater starts even when the backup question was cancelled.
    const QString updater =
        m_dm.context().folder.filePath(m_dm.context().installation.value(install::Updater));
    if (!platform::startProgram(updater))
        m_dialogs.inform(QStringLiteral("找不到升级程序：") + updater, QStringLiteral("提示"));
}

void Tform1::showAbout()
{
    // A local object: exec() blocks until the box is closed, and its labels and button go with it.
    QDialog box(this);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(QStringLiteral("关于本软件"));
    auto* layout = new QVBoxLayout(&box);
    auto* title = new QLabel(program::title(m_edition), &box);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("版本：") + program::versionText(), &box), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new QLabel(developerText(), &box), 0, Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("确定"), &box);
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    box.exec();
}

void Tform1::openManual()
{
    const QString manual =
        m_dm.context().folder.filePath(m_dm.context().installation.value(install::Manual));
    if (!QFileInfo::exists(manual)) {
        m_dialogs.inform(QStringLiteral("找不到操作手册：") + QDir::toNativeSeparators(manual),
                         QStringLiteral("提示"));
        return;
    }
    // The path is captured by value, so the callback does not rely on this function's local
    // variable still existing.
    platform::openDocument(manual, this, [this, manual](platform::OpenFailure why) {
        const QString file = QDir::toNativeSeparators(manual);
        QString text;
        // Failed means a program was there but did not open the file; the other case tells the
        // user to install a browser or use another computer.
        if (why == platform::OpenFailure::Failed)
            text = QStringLiteral("打开操作手册的程序没有打开它：%1\n"
                                  "也可以用网页浏览器直接打开这个文件。")
                       .arg(file);
        else
            text = QStringLiteral("这台电脑上没有可以打开操作手册的网页浏览器。\n"
                                  "请安装一个浏览器（例如 firefox-esr）后再试，"
                                  "或在别的电脑上用浏览器打开：%1")
                       .arg(file);
        m_dialogs.inform(text, QStringLiteral("提示"));
    });
}
