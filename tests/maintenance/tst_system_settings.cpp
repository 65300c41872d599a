// The system settings: what a workstation shows before it has a Default.ini,
// what a save writes and what follows from it at once.
#include "foundation/cash_drawer.h"
#include "maintenance/system_settings.h"
#include "support/pseudo_terminal.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

using Flag = SystemSettings::Flag;
// Makes the enum known to QVariant, through which QTest passes the data columns. Flag is only a
// second name for the same type, so this one declaration serves addColumn<Flag> and QFETCH(Flag,
// ...) alike.
Q_DECLARE_METATYPE(SystemSettings::Flag)

namespace {

// A missing file and an empty one both give an empty array, so a comparison of two readings cannot
// tell these apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs each test on a new SQLite studio with user 001 logged in. The tests change the ini file
// behind the logic's back and look at load(), or call save() and look at the file, at the settings
// other windows read and at the login. Messages to the user end up in f->dialogs, where they are
// counted and compared.
class SystemSettingsTest : public QObject
{
    Q_OBJECT
private:
    // Exists only between init() and cleanup(); logic() and iniPath() use it without a check.
    std::unique_ptr<StudioFixture> f;

    // A new object for each call, so what load() shows after a save cannot come from members of
    // the object that saved.
    SystemSettings logic() { return SystemSettings(f->dm(), f->dialogs); }
    QString iniPath() const { return f->context().settings.path(); }

private slots:
    // The fixture is checked before the login, which already works on it.
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("001"), QStringLiteral("张经理"));
    }
    void cleanup() { f.reset(); }

    // Written out by hand and not derived from flagCount: a new flag is not covered here until it
    // gets a row.
    void flagsShowTheirValueWhenAbsentAndTheStoredOneOtherwise_data()
    {
        QTest::addColumn<Flag>("flag");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shownWhenAbsent");
        QTest::newRow("审核后自动新增") << Flag::NewAfterApproval << "xsd"
                                        << "zdkd" << true;
        QTest::newRow("欠款提示") << Flag::AskOnArrears << "xsd"
                                  << "qk" << true;
        QTest::newRow("使用固定打印格式") << Flag::FixedReceipt << "xsd"
                                          << "gdxp" << false;
        QTest::newRow("审核后弹出钱箱") << Flag::DrawerAfterPayment << "xsd"
                                        << "tcqx" << false;
        QTest::newRow("禁止负库存销售") << Flag::ForbidNegativeStock << "xsd"
                                        << "NOFKC" << false;
        QTest::newRow("开单后刷卡选择客户") << Flag::AskCardAfterNew << "xsd"
                                            << "KH_SK" << false;
        QTest::newRow("不预览直接打印") << Flag::PrintWithoutPreview << "xsd"
                                        << "yl" << true;
        QTest::newRow("收款确认后打印") << Flag::PrintAfterPayment << "xsd"
                                        << "skdy" << true;
        QTest::newRow("未审核单据禁止打印") << Flag::ForbidUnapprovedPrint << "xsd"
                                            << "dyqx" << false;
        QTest::newRow("主界面不显示QQ客服") << Flag::HideSupportContact << "ZJM"
                                            << "TQQ" << false;
        QTest::newRow("使用短单号") << Flag::ShortNumbers << "xsd"
                                    << "DDH" << false;
        QTest::newRow("照相审核时收款金额必填") << Flag::ShootingPaymentRequired << "xsd"
                                                << "SKTS" << false;
    }
    // Takes each flag through its states in one go: no file, T, F, and a text that is neither.
    void flagsShowTheirValueWhenAbsentAndTheStoredOneOtherwise()
    {
        QFETCH(Flag, flag);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, shownWhenAbsent);
        // With a file already there, the next line might test a stored value instead of the absent
        // one.
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(logic().load().flag(flag), shownWhenAbsent);
        QVERIFY(!QFile::exists(iniPath())); // showing writes nothing

        // Stored in upper or lower case, as a hand-edited file may have it.
        const IniFile ini(iniPath());
        // For the first row this writes section XSD, key zdkd; for NOFKC the key becomes nofkc.
        ini.write(section.toUpper(), key.toLower(), QStringLiteral("T"));
        QVERIFY(logic().load().flag(flag));
        // Now in the table's own spelling: this has to win over the T just stored under the other
        // one.
        ini.write(section, key, QStringLiteral("F"));
        QVERIFY(!logic().load().flag(flag));
        // An unknown text reads as off, even for zdkd, which is on when absent. The absent value
        // is no fallback for a bad one.
        ini.write(section, key, QStringLiteral("yes"));
        QVERIFY(!logic().load().flag(flag));
    }

    void textsShowTheirValueWhenAbsent()
    {
        const SystemSettings::Values shown = logic().load();
        // This 0 is only shown: checkReferrerPoints() refuses it when it is entered.
        QCOMPARE(shown.referrerPoints, QStringLiteral("0"));
        QCOMPARE(shown.drawerPort, QString());
        QCOMPARE(shown.drawerBaud, QString());
        QCOMPARE(shown.drawerCommand, QString());
        QCOMPARE(shown.drawerVariant, QStringLiteral("1"));

        const IniFile ini(iniPath());
        ini.write(QStringLiteral("xsd"), QStringLiteral("JSJF"), QStringLiteral("30"));
        ini.write(QStringLiteral("xsd"), QStringLiteral("tcqx1"), QStringLiteral("COM3"));
        ini.write(QStringLiteral("xsd"), QStringLiteral("tcqx2"), QStringLiteral("19200"));
        ini.write(QStringLiteral("xsd"), QStringLiteral("tcqx3"),
                  QStringLiteral("/opt/kick --now"));
        // 0 and not 1, as 1 is shown without any entry and would prove nothing.
        ini.write(QStringLiteral("xsd"), QStringLiteral("tcqxFS"), QStringLiteral("0"));
        const SystemSettings::Values stored = logic().load();
        QCOMPARE(stored.referrerPoints, QStringLiteral("30"));
        QCOMPARE(stored.drawerPort, QStringLiteral("COM3"));
        QCOMPARE(stored.drawerBaud, QStringLiteral("19200"));
        QCOMPARE(stored.drawerCommand, QStringLiteral("/opt/kick --now"));
        QCOMPARE(stored.drawerVariant, QStringLiteral("0"));
    }

    // An absent key has two readings: load() gives the value to show, while the settings the other
    // windows use give their own, here off. Saving the window unchanged writes the shown values
    // out, and from then on both agree.
    void shownDefaultsActOnlyOnceSaved()
    {
        // Ticked in the window, but documents still print with a preview.
        QVERIFY(logic().load().flag(Flag::PrintWithoutPreview));
        QVERIFY(!f->context().settings.flag(keys::XsdPrintWithoutPreview));
        QVERIFY(logic().save(logic().load()));
        QVERIFY(f->context().settings.flag(keys::XsdPrintWithoutPreview));
        QVERIFY(f->context().settings.flag(keys::XsdNewAfterApproval));
        QVERIFY(f->context().settings.flag(keys::XsdAskOnArrears));
        QVERIFY(!f->context().settings.flag(keys::XsdShortNumbers));
        QCOMPARE(f->context().settings.value(keys::XsdDrawerDriverVariant), QStringLiteral("1"));
    }

    void saveWritesEveryKeyAndReadsBackTheSame()
    {
        SystemSettings::Values values;
        // Each flag gets the opposite of its absent value, so a key that save() forgot would come
        // back wrong in the comparison below. The cast needs the enum to run from 0 to flagCount -
        // 1 without gaps.
        for (int i = 0; i < SystemSettings::flagCount; ++i)
            values.setFlag(Flag(i), !SystemSettings::shownWhenAbsent(Flag(i)));
        values.referrerPoints = QStringLiteral("250");
        values.drawerPort = QStringLiteral("COM2");
        values.drawerBaud = QStringLiteral("9600");
        // Quotes, a colon and plus signs must survive the ini file; the comparison with load()
        // checks that, as the list of lines below leaves tcqx3 out.
        values.drawerCommand = QStringLiteral("05:Chr(27)+'p'+Chr(0)+Chr(60)+Chr(255)");
        values.drawerVariant = QStringLiteral("0");

        QVERIFY(logic().save(values));
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(logic().load(), values);

        QList<QByteArray> lines;
        // Trimmed, so that a carriage return at the line end does not matter.
        for (const QByteArray& line : readFile(iniPath()).split('\n'))
            lines << line.trimmed();
        // Here the letter case counts, unlike on reading: jsjf is written small, though JSJF is
        // read as well.
        for (const char* line : {"zdkd=F", "qk=F", "gdxp=T", "tcqx=T", "NOFKC=T", "KH_SK=T", "yl=F",
                                 "skdy=F", "dyqx=T", "TQQ=T", "DDH=T", "SKTS=T", "jsjf=250",
                                 "tcqx1=COM2", "tcqx2=9600", "tcqxFS=0"})
            QVERIFY2(lines.contains(QByteArray(line)), line);
        QVERIFY(lines.contains("[ZJM]"));
        // What the other windows read.
        QCOMPARE(f->context().settings.value(keys::XsdReferrerPoints), QStringLiteral("250"));
        QVERIFY(f->context().settings.flag(keys::MainHideContact));
    }

    // The login holds its own copy of the flag, which numbering follows; save() has to renew it
    // without a new login. After the date 20241118 a short number goes on with 0001, a long one
    // with 00100001.
    void savingShortNumbersTakesEffectAtOnce()
    {
        SystemSettings::Values values = logic().load();
        values.setFlag(Flag::ShortNumbers, true);
        QVERIFY(logic().save(values));
        QVERIFY(f->dm().login().shortNumbers);
        QCOMPARE(f->dm().NextDocumentNumber(QStringLiteral("XSD")), QStringLiteral("202411180001"));

        values.setFlag(Flag::ShortNumbers, false);
        QVERIFY(logic().save(values));
        QVERIFY(!f->dm().login().shortNumbers);
        QCOMPARE(f->dm().NextDocumentNumber(QStringLiteral("XSD")),
                 QStringLiteral("2024111800100001"));
    }

    void saveThatCannotWriteSaysSo()
    {
        // A known start, so that the last check can tell a flag left alone from one switched on by
        // the failed save.
        f->dm().setShortNumbers(false);
        // Stops the write even for a process run as root, which file permissions would not.
        QVERIFY(QDir().mkpath(iniPath())); // a folder where the file should be
        SystemSettings::Values values = logic().load();
        values.setFlag(Flag::ShortNumbers, true);
        QVERIFY(!logic().save(values));
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存失败！")});
        QVERIFY(!f->dm().login().shortNumbers); // follows what is stored
    }

    // Both ends of 1 to 10000 with their neighbours 0 and 10001, and twenty digits, which are too
    // many even for 64 bits.
    void referrerPointsCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("10000") << "10000" << true;
        QTest::newRow("250") << "250" << true;
        QTest::newRow("spaces around") << " 30 " << true;
        QTest::newRow("absent value 0") << "0" << false;
        QTest::newRow("10001") << "10001" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("fraction") << "1.5" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too long for a number") << "99999999999999999999" << false;
    }
    // The check works on the caller's text: refused input is replaced by 1 with a single message,
    // accepted input stays as typed, so " 30 " keeps its spaces.
    void referrerPointsCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QString box = text;
        QCOMPARE(logic().checkReferrerPoints(box), accepted);
        if (accepted) {
            QCOMPARE(box, text);
            QVERIFY(f->dialogs.entries.isEmpty());
        } else {
            QCOMPARE(box, QStringLiteral("1"));
            QCOMPARE(f->dialogs.entries.size(), 1);
            QCOMPARE(f->dialogs.last().text, QStringLiteral("请输入1至10000之间的整数！"));
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        }
    }

    void testDrawerUsesTheValuesAsShownWithoutSaving()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        f->context().installation.setValue(install::PortCom1, pty.devicePath());
        // The stored port differs from the COM1 shown later: a test that went by the file would
        // send nothing to the pseudo terminal. This line writes to the settings, so the snapshot
        // is taken after it.
        f->context().settings.setValue(keys::XsdDrawerPort, QStringLiteral("LPT1"));
        const QByteArray before = readFile(iniPath());

        SystemSettings::Values shown = logic().load();
        shown.drawerPort = QStringLiteral("COM1");
        shown.drawerBaud = QStringLiteral("9600");
        // Tied to the order of commandChoices(): the five bytes expected below belong to the
        // choice at index 3.
        shown.drawerCommand = CashDrawer::commandChoices().at(3);
        pty.watchBaudRate();
        logic().testDrawer(shown);
        QCOMPARE(pty.observedBaudRate(), 9600);
        // The length is given because the third byte is zero, where a plain C string would end.
        QCOMPARE(pty.read(), QByteArray("\x1b\x70\x00\x32\xc8", 5));
        QCOMPARE(readFile(iniPath()), before);
        QVERIFY(f->dialogs.entries.isEmpty());
    }
};

QINGHE_TEST(SystemSettingsTest)
#include "tst_system_settings.moc"
