// The system settings window on the offscreen screen: its pages and
// controls, and that its buttons and the referral box reach the logic.
#include "maintenance/ui/tbmsz.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Waits for the next message box, notes its text and presses its button.
class MessageBoxCatcher : public QObject
{
public:
    // Polls every 10 ms instead of waiting inline, because a modal box holds up the code that
    // opened it while its own event loop still delivers timer events. The catcher must therefore
    // exist before the click or key press that raises the box.
    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal widget, or one that is not a message box, the cast gives null and the
            // timer simply tries again.
            if (!box)
                return;
            // Stopping before the click makes this a one-shot helper: a catcher answers a single
            // box, and a test expecting another needs another catcher.
            m_timer.stop();
            texts << box->text();
            // The box must offer an Ok button, since button() returns null for one it lacks.
            box->button(QMessageBox::Ok)->click();
        });
        m_timer.start(10);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

// Each slot runs between init() and cleanup() and so gets its own fixture. Windows built on the
// fixture's dm() must be gone before cleanup(), which is why the slots keep them as locals or wait
// for their deletion.
class TBMSZWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

    // Searches the whole widget tree by object name, so controls on a page that is not current are
    // found too. The result is null if the name is missing or belongs to another widget type.
    template <typename T> static T* child(const QWidget& w, const char* name)
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
    // Collects the labels of the window at any depth, so a caption can be checked without knowing
    // its label's object name.
    static QStringList labelTexts(const QWidget& w)
    {
        QStringList texts;
        for (const QLabel* label : w.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("管理员"));
    }
    void cleanup() { f.reset(); }

    void opensWithItsPagesAndControls()
    {
        TBMSZ window(f->dm());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("系统设置"));
        QCOMPARE(window.size(), QSize(491, 326));
        QCOMPARE(child<QToolButton>(window, "ToolButton_bc")->text(), QStringLiteral("保 存[&S]"));
        QCOMPARE(child<QToolButton>(window, "ToolButton_tc")->text(), QStringLiteral("退 出[&E]"));

        const auto pages = child<QTabWidget>(window, "PageControl1");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("常用设置"));
        QCOMPARE(pages->tabText(1), QStringLiteral("其他设置"));
        QCOMPARE(child<QGroupBox>(window, "GroupBox_xsd")->title(), QStringLiteral("销售单设置"));
        QCOMPARE(child<QGroupBox>(window, "GroupBox_qx")->title(), QStringLiteral("钱箱设置"));
        QCOMPARE(child<QGroupBox>(window, "GroupBox_dy")->title(), QStringLiteral("打印设置"));

        // Each box on its page and group, with its caption and its absent value.
        const struct
        {
            const char* name;
            const char* caption;
            const char* parent;
            bool ticked;
        } boxes[] = {
            {"CheckBox_zdkd", "审核后自动新增", "GroupBox_xsd", true},
            {"CheckBox_qk", "欠款提示", "GroupBox_xsd", true},
            {"CheckBox_gdxp", "使用固定打印格式", "GroupBox_xsd", false},
            {"CheckBox_tcqx", "审核后弹出钱箱", "GroupBox_xsd", false},
            {"CheckBox_NOFKC", "禁止负库存销售", "GroupBox_xsd", false},
            {"CheckBox_KH_SK", "开单后刷卡选择客户", "GroupBox_xsd", false},
            {"CheckBox_yl", "不预览直接打印", "GroupBox_dy", true},
            {"CheckBox_skdy", "收款确认后打印", "GroupBox_dy", true},
            {"CheckBox_dyqx", "未审核单据禁止打印", "GroupBox_dy", false},
            {"CheckBox_TQQ", "主界面不显示QQ客服", "TabSheet2", false},
            {"CheckBox_DDH", "使用短单号（网络版请勿勾选）", "TabSheet2", false},
            {"CheckBox_SKTS", "照相审核时收款金额必填", "TabSheet2", false},
        };
        // The window is built on a fresh fixture, so the ticks seen here are the ones shown when
        // nothing has been saved yet.
        for (const auto& b : boxes) {
            const auto box = child<QCheckBox>(window, b.name);
            // Comes before the first dereference and prints the object name, so a missing box
            // fails with its name instead of crashing.
            QVERIFY2(box, b.name);
            QCOMPARE(box->text(), QString::fromUtf8(b.caption));
            QCOMPARE(box->isChecked(), b.ticked);
            QCOMPARE(box->parentWidget()->objectName(), QString::fromLatin1(b.parent));
        }
        // isHidden() is true only for a widget hidden itself, not for one whose parent is hidden,
        // so the result does not depend on which page is current.
        QVERIFY(child<QCheckBox>(window, "CheckBox_qk")->isHidden());
        QVERIFY(!child<QCheckBox>(window, "CheckBox_zdkd")->isHidden());

        QVERIFY(labelTexts(window).contains(QStringLiteral("端口：")));
        QVERIFY(labelTexts(window).contains(QStringLiteral("波特率：")));
        QVERIFY(labelTexts(window).contains(QStringLiteral("指令：")));
        QVERIFY(labelTexts(window).contains(QStringLiteral("介绍新客户获得")));
        QVERIFY(labelTexts(window).contains(QStringLiteral("积分")));
        // Port and baud rate start out blank although their lists have entries: nothing is
        // preselected.
        QCOMPARE(child<QComboBox>(window, "ComboBox_tcqx1")->currentText(), QString());
        QCOMPARE(child<QComboBox>(window, "ComboBox_tcqx2")->currentText(), QString());
        QCOMPARE(items(child<QComboBox>(window, "ComboBox_tcqx2")),
                 (QStringList{"1800", "4800", "9600", "19200"}));
        // The order of the commands matters as well as their number, because the drawer test below
        // picks one by its index.
        const QStringList commands = items(child<QComboBox>(window, "ComboBox_tcqx3"));
        QCOMPARE(commands.size(), 7);
        QCOMPARE(commands.first(), QStringLiteral("01:chr(27)+'p'+chr(7)"));
        QCOMPARE(commands.last(), QStringLiteral("07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"));
        QCOMPARE(child<QComboBox>(window, "ComboBox_tcqx3")->currentText(), QString());
        QVERIFY(items(child<QComboBox>(window, "ComboBox_tcqx1"))
                    .contains(QStringLiteral("打印机驱动")));
        QCOMPARE(child<QLineEdit>(window, "Edit_tcqxFS")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(window, "Edit_jsjf")->text(), QStringLiteral("0"));
        QCOMPARE(child<QPushButton>(window, "Button_csqx")->text(), QStringLiteral("测试钱箱"));
    }

    void saveReachesTheLogic()
    {
        TBMSZ window(f->dm());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each control is moved away from the value it has when nothing is stored, for example
        // CheckBox_yl from ticked to unticked. A save that skipped one would then show up.
        child<QCheckBox>(window, "CheckBox_DDH")->setChecked(true);
        child<QCheckBox>(window, "CheckBox_yl")->setChecked(false);
        child<QLineEdit>(window, "Edit_jsjf")->setText(QStringLiteral("20"));
        child<QComboBox>(window, "ComboBox_tcqx1")->setCurrentText(QStringLiteral("COM3"));

        MessageBoxCatcher catcher;
        child<QToolButton>(window, "ToolButton_bc")->click();
        QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存成功！")});
        // Saving also updates the login already in use, so the short number setting applies
        // without logging in again.
        QVERIFY(f->dm().login().shortNumbers);
        const Settings& settings = f->context().settings;
        // An absent value shows as ticked for this box, so the unticked state must be stored
        // explicitly. Checking flag() alone would not tell a stored false from a missing key.
        QVERIFY(settings.contains(keys::XsdPrintWithoutPreview));
        QVERIFY(!settings.flag(keys::XsdPrintWithoutPreview));
        QCOMPARE(settings.value(keys::XsdReferrerPoints), QStringLiteral("20"));
        QCOMPARE(settings.value(keys::XsdDrawerPort), QStringLiteral("COM3"));

        // A second window shows what was saved.
        TBMSZ again(f->dm());
        // This window is never shown, so its controls must be filled during construction.
        QVERIFY(child<QCheckBox>(again, "CheckBox_DDH")->isChecked());
        QVERIFY(!child<QCheckBox>(again, "CheckBox_yl")->isChecked());
    }

    void leavingTheReferralBoxChecksIt()
    {
        TBMSZ window(f->dm());
        window.show();
        // Focus events need an active window, so exposure alone is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The box sits on the second page, and a widget on a hidden page cannot take the focus.
        child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
        const auto points = child<QLineEdit>(window, "Edit_jsjf");
        points->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), points);

        // Left unchanged with the absent value "0": refused.
        MessageBoxCatcher catcher;
        // Tab takes the focus away, which triggers the check. The text "0" is below the lower
        // limit of 1, so the message appears, the text becomes "1" and the focus comes back.
        QTest::keyClick(points, Qt::Key_Tab);
        QTRY_COMPARE(catcher.texts, QStringList{QStringLiteral("请输入1至10000之间的整数！")});
        QCOMPARE(points->text(), QStringLiteral("1"));
        // Asks the window rather than the application, because a window remembers its focus widget
        // even while it is not the active one after the box closes.
        QTRY_COMPARE(window.focusWidget(), points);

        // An accepted number stays and the focus moves on.
        window.activateWindow();
        // The window has to be active again before the next Tab, or leaving the box would not be a
        // real change of focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(QApplication::focusWidget(), points);
        points->setText(QStringLiteral("300"));
        QTest::keyClick(points, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != points);
        // Lets the event loop run a little longer, so a correction arriving after the focus change
        // would still be seen in the text.
        QTest::qWait(50);
        QCOMPARE(points->text(), QStringLiteral("300"));
        QCOMPARE(catcher.texts.size(), 1);
    }

    void saveChecksTheReferralBoxBeingEdited()
    {
        TBMSZ window(f->dm());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        child<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
        const auto points = child<QLineEdit>(window, "Edit_jsjf");
        points->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), points);
        points->setText(QStringLiteral("abc"));

        MessageBoxCatcher catcher;
        // click() does not move the focus out of the edit box, so the save has to run the check
        // itself. "abc" is no integer: it is replaced by "1" and the save is abandoned.
        child<QToolButton>(window, "ToolButton_bc")->click();
        QCOMPARE(catcher.texts, QStringList{QStringLiteral("请输入1至10000之间的整数！")});
        QCOMPARE(points->text(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(f->context().settings.path())); // nothing saved
    }

    void testDrawerButtonSendsTheShownValues()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("lp0"));
        QFile(device).open(QIODevice::WriteOnly);
        // Maps the port name LPT1 to an ordinary file, so the bytes meant for the drawer can be
        // read back. The file is created empty beforehand.
        f->context().installation.setValue(install::PortLpt1, device);

        TBMSZ window(f->dm());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QComboBox>(window, "ComboBox_tcqx1")->setCurrentText(QStringLiteral("LPT1"));
        const auto command = child<QComboBox>(window, "ComboBox_tcqx3");
        // The index counts from zero, so 1 selects the second command.
        command->setCurrentIndex(1); // 02
        child<QPushButton>(window, "Button_csqx")->click();
        QFile sent(device);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        // The explicit length 5 is needed because the third byte is zero; without it the expected
        // array would end after two bytes. Comparing the full content also shows that the command
        // went out just once.
        QCOMPARE(sent.readAll(), QByteArray("\x1b\x70\x00\x11\x08", 5));
        // The test button works from what the controls show and leaves the settings unsaved.
        QVERIFY(!QFile::exists(f->context().settings.path()));
    }

    void exitClosesTheChildWindow()
    {
        QMdiArea area;
        auto* window = new TBMSZ(f->dm());
        // The subwindow takes over the window created with new. Both guarded pointers turn null
        // when their object is deleted, which tells deletion apart from mere hiding.
        QPointer<QMdiSubWindow> frame = area.addSubWindow(window);
        QPointer<TBMSZ> content = window;
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        child<QCheckBox>(*window, "CheckBox_DDH")->setChecked(true);
        child<QToolButton>(*window, "ToolButton_tc")->click();
        // Deletion may wait for the event loop, hence the retrying check. The raw window pointer
        // must not be used from here on.
        QTRY_VERIFY(content.isNull());
        QTRY_VERIFY(frame.isNull());
        // Unsaved changes are dropped without a question.
        QVERIFY(!QFile::exists(f->context().settings.path()));
        QVERIFY(!f->dm().login().shortNumbers);
    }
};

QINGHE_TEST(TBMSZWindowTest)
#include "tst_tbmsz.moc"
