// The company window's logic on both engines: what the boxes show, the
// checks on leaving them, the pickers' choices for "TGSXX", the choosers,
// the save and the refresh of the main window when it closes.
#include "masterdata/company_info.h"
#include "masterdata/supplier_picker.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QSqlRecord>
#include <QTest>

// Exercises CompanyInfo without a window, against a new StudioFixture for every case. A case edits
// the CompanyValues reference returned by values(), calls one of the leave, choose, pick or save
// methods, and compares three results: the values, the messages recorded by the scripted dialogs,
// and the BM_GSXX row. init has already loaded the row, so a case that changes the table itself
// must call load again before it looks at the values. Nothing reaches the table until save runs.
class CompanyInfoTest : public QObject
{
    Q_OBJECT
public:
    explicit CompanyInfoTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    // Handed to each new fixture by init, so the same cases can run on whichever engine the
    // constructor was given.
    testsupport::Engine m_engine;
    // Declared before info because members are destroyed in reverse order: info is built from the
    // fixture and has to go first.
    std::unique_ptr<StudioFixture> f;
    std::unique_ptr<CompanyInfo> info;

    // Needs a row in BM_GSXX, since the result is dereferenced directly. The query has no WHERE
    // because the table holds a single row; the save test checks that it stays that way.
    QSqlRecord storedRow() { return *f->store().firstRow(QStringLiteral("SELECT * FROM BM_GSXX")); }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // These two numbers are chosen for how they are shown: XJF 10 appears as "10", while TZK
        // 0.9 appears with two decimals as "0.90".
        f->store().execute(
            QStringLiteral("UPDATE BM_GSXX SET GSMC = '青禾婚纱摄影', XJF = 10, TZK = 0.9"));
        // The customer and supplier added here stand beside 999 and 001, which the fixture's store
        // already has. Their codes differ between the two tables, so a lookup in the wrong table
        // is noticed.
        f->store().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC) VALUES ('0001', '张三')"));
        f->store().execute(
            QStringLiteral("INSERT INTO BM_GHS (BM, MC) VALUES ('002', '彩虹冲印')"));
        info = std::make_unique<CompanyInfo>(f->dm(), f->dialogs);
        // Loading comes after the statements above, since the values are a copy of the row as it
        // was at this moment.
        QVERIFY(info->load());
    }
    void cleanup()
    {
        // Released before the fixture whose data and dialogs it was constructed with.
        info.reset();
        f.reset();
    }

    void theBoxesShowTheRow()
    {
        const CompanyValues& v = info->values();
        QCOMPARE(v.companyName, QStringLiteral("青禾婚纱摄影"));
        QCOMPARE(v.defaultSupplier, QStringLiteral("001"));
        QCOMPARE(v.defaultSupplierName, QStringLiteral("通用供货商"));
        QCOMPARE(v.defaultCustomer, QStringLiteral("999"));
        QCOMPARE(v.defaultCustomerName, QStringLiteral("普通客户"));
        QCOMPARE(v.pickupDays, QStringLiteral("7"));
        QCOMPARE(v.pickupTime, QStringLiteral("下午"));
        QCOMPARE(v.pointsRule, QStringLiteral("10"));
        QCOMPARE(v.discount, QStringLiteral("0.90"));
        // init leaves DH alone, so this shows that a phone that was never filled in appears as an
        // empty box.
        QCOMPARE(v.phone, QString());
    }

    // The multiplier and the pickup days treat NULL differently. TZK is shown as "1.00" and saved
    // as the number 1, so one load and save replaces the NULL. QXTS is shown as an empty box and
    // is saved as NULL again.
    void anEmptyMultiplierShowsOneAndIsSavedAsOne()
    {
        f->store().execute(QStringLiteral("UPDATE BM_GSXX SET TZK = NULL, DH = NULL, QXTS = NULL"));
        // init loaded the row before the UPDATE, so without this second load the boxes would still
        // show 0.90 and 7.
        QVERIFY(info->load());
        QCOMPARE(info->values().discount, QStringLiteral("1.00"));
        QCOMPARE(info->values().phone, QString());
        QCOMPARE(info->values().pickupDays, QString());
        QVERIFY(info->save());
        // Compared as Decimal, so that the column type in which an engine returns the number does
        // not decide the result.
        QCOMPARE(Decimal::fromVariant(storedRow().value(QStringLiteral("TZK"))),
                 Decimal::fromInt(1));
        // An empty box must not turn into 0, which would be a real number of days.
        QVERIFY(storedRow().value(QStringLiteral("QXTS")).isNull());
    }

    // 0 and 10000 are the accepted ends of the range and 10001 is the first value above it.
    void thePointsRuleIsAWholeNumberUpTo10000_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("10000") << "10000" << true;
        // Accepted text is not normalised: the check below expects "0050" to remain in the box,
        // not "50".
        QTest::newRow("leading zeros") << "0050" << true;
        QTest::newRow("10001") << "10001" << false;
        QTest::newRow("fraction") << "1.5" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("text") << "十" << false;
        QTest::newRow("empty") << "" << false;
        // Does not fit in a 32-bit integer, so it must be refused as a failed conversion and not
        // wrap round to something within the range.
        QTest::newRow("huge") << "99999999999" << false;
    }
    void thePointsRuleIsAWholeNumberUpTo10000()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        info->values().pointsRule = typed;
        QCOMPARE(info->leavePointsRule(), accepted);
        // A refused entry becomes "1", not the 10 that init loaded. The pickup days behave
        // differently and return to their last good value.
        QCOMPARE(info->values().pointsRule, accepted ? typed : QStringLiteral("1"));
        if (accepted) {
            QCOMPARE(f->dialogs.entries.size(), 0);
        } else {
            QCOMPARE(f->dialogs.texts(),
                     QStringList{QStringLiteral("“消费多少元积一分”请输入0至10000之间的整数！")});
        }
    }

    // Each row names the table to search, the code typed, whether it is found and the name then
    // shown. Code 002 exists only as a supplier and 0001 only as a customer, so trying each on the
    // other side proves that the two lookups are kept apart.
    void leavingACodeLooksItUp_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::newRow("member") << true << "0001" << true << "张三";
        QTest::newRow("walk-in customer") << true << "999" << true << "普通客户";
        QTest::newRow("unknown member") << true << "0002" << false << "";
        QTest::newRow("a supplier code is no member") << true << "002" << false << "";
        QTest::newRow("supplier") << false << "002" << true << "彩虹冲印";
        QTest::newRow("unknown supplier") << false << "0001" << false << "";
        // An empty code counts as found: it means that there is no default, so the name is emptied
        // and no message appears.
        QTest::newRow("no default") << false << "" << true << "";
    }
    void leavingACodeLooksItUp()
    {
        QFETCH(bool, customer);
        QFETCH(QString, code);
        QFETCH(bool, found);
        QFETCH(QString, name);
        // A reference, so the comparisons after the leave call see what that call changed.
        CompanyValues& v = info->values();
        (customer ? v.defaultCustomer : v.defaultSupplier) = code;
        QCOMPARE(customer ? info->leaveCustomerCode() : info->leaveSupplierCode(), found);
        // An unknown code is removed from its box, and the next check expects its name to be empty
        // as well.
        QCOMPARE(customer ? v.defaultCustomer : v.defaultSupplier, found ? code : QString());
        QCOMPARE(customer ? v.defaultCustomerName : v.defaultSupplierName, name);
        QCOMPARE(f->dialogs.texts(),
                 found ? QStringList{} : QStringList{QStringLiteral("您所输入的编码不存在！")});
        // The other default stays as it was.
        QCOMPARE(customer ? v.defaultSupplierName : v.defaultCustomerName,
                 customer ? QStringLiteral("通用供货商") : QStringLiteral("普通客户"));
    }

    // A picked row travels through the caller registry under the company tag, and beginPick
    // decides which of the two defaults receives it. The steps build on each other: the customer
    // picked first must survive the supplier picked later.
    void thePickersFillTheDefaultOfTheButtonPressed()
    {
        PickerCallers& callers = f->dm().pickerCallers();
        const QString tag = CompanyInfo::callerTag();
        // Nothing pressed: a stray delivery changes nothing.
        QVERIFY(callers.deliver(tag, {{"BM", "002"}, {"MC", "彩虹冲印"}}));
        QCOMPARE(info->values().defaultSupplier, QStringLiteral("001"));

        // Has to come before the delivery. The delivery above, made without it, was taken but
        // changed nothing.
        info->beginPick(CompanyInfo::Pick::Customer);
        // A customer row carries more fields than the window needs; only BM and MC are expected to
        // show up in the values.
        QVERIFY(callers.deliver(tag, {{"BM", "0001"}, {"MC", "张三"}, {"ZHYE", 0}, {"SYJF", 0}}));
        QCOMPARE(info->values().defaultCustomer, QStringLiteral("0001"));
        QCOMPARE(info->values().defaultCustomerName, QStringLiteral("张三"));
        QCOMPARE(info->values().defaultSupplier, QStringLiteral("001"));

        // The real supplier picker, as the "..." beside the default supplier uses it.
        SupplierPicker picker(f->dm(), f->dialogs);
        // The tag routes the picker's choice to the company window, so it is set before anything
        // is chosen.
        picker.setCallerTag(tag);
        QVERIFY(picker.open());
        info->beginPick(CompanyInfo::Pick::Supplier);
        // Row 1 is the second supplier: 001 is in row 0 and the 002 added by init follows it.
        QVERIFY(picker.choose(1));
        QCOMPARE(info->values().defaultSupplier, QStringLiteral("002"));
        QCOMPARE(info->values().defaultSupplierName, QStringLiteral("彩虹冲印"));
        QCOMPARE(info->values().defaultCustomer, QStringLiteral("0001"));

        // Once the company window is gone nobody takes "TGSXX" any more.
        info.reset();
        // deliver reports false once CompanyInfo is destroyed, so its registration ends with it.
        // The registry belongs to the fixture and can still be asked.
        QVERIFY(!callers.deliver(tag, {{"BM", "002"}}));
    }

    void theBackgroundKeepsOnlyTheFileName()
    {
        // The scripted answers are used in order: the first call gets a path, the second gets
        // nullopt, which stands for a cancelled dialog. Of the path only the last part, 婚纱.png, is
        // kept.
        f->dialogs.textAnswers = {QStringLiteral("/somewhere/else/婚纱.png"), std::nullopt};
        QVERIFY(info->chooseBackground());
        QCOMPARE(info->values().background, QStringLiteral("婚纱.png"));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("背景图文件"));
        QVERIFY(!info->chooseBackground()); // cancelled: unchanged
        QCOMPARE(info->values().background, QStringLiteral("婚纱.png"));
    }

    // The stored folder uses the platform's separators and ends with exactly one. With "/" as
    // separator both rows give "/studio/backup/": the first gains the ending, the second must not
    // get another.
    void theBackupFolderEndsWithASeparator_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        const QString sep = QDir::separator();
        QTest::newRow("without") << "/studio/backup"
                                 << QDir::toNativeSeparators("/studio/backup") + sep;
        QTest::newRow("with") << "/studio/backup/" << QDir::toNativeSeparators("/studio/backup/");
    }
    void theBackupFolderEndsWithASeparator()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        f->dialogs.textAnswers = {chosen};
        QVERIFY(info->chooseBackupFolder());
        QCOMPARE(info->values().backupFolder, stored);
        QCOMPARE(f->dialogs.last().title, QStringLiteral("请指定存放位置"));
    }

    void saveWritesEveryBox()
    {
        CompanyValues& v = info->values();
        v.companyName = QStringLiteral("映川影楼");
        v.phone = QStringLiteral("0571-1234567");
        v.address = QStringLiteral("湖滨路1号");
        // Code and name are set together because no leave check runs in this test to look the name
        // up.
        v.defaultSupplier = QStringLiteral("002");
        v.defaultSupplierName = QStringLiteral("彩虹冲印");
        v.pickupDays = QStringLiteral("3");
        v.pickupTime = QStringLiteral("上午");
        v.background = QStringLiteral("bg.png");
        v.backupFolder = QStringLiteral("backup/");
        v.pointsRule = QStringLiteral("20");
        v.discount = QStringLiteral("0.85");
        QVERIFY(info->save());
        // The trailing spaces belong to the message and are compared too.
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！    ")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        const QSqlRecord row = storedRow();
        QCOMPARE(row.value(QStringLiteral("GSMC")).toString(), QStringLiteral("映川影楼"));
        QCOMPARE(row.value(QStringLiteral("DH")).toString(), QStringLiteral("0571-1234567"));
        QCOMPARE(row.value(QStringLiteral("MR_GHS")).toString(), QStringLiteral("002"));
        QCOMPARE(row.value(QStringLiteral("MR_GHSMC")).toString(), QStringLiteral("彩虹冲印"));
        QCOMPARE(row.value(QStringLiteral("QXTS")).toInt(), 3);
        QCOMPARE(row.value(QStringLiteral("LOG")).toString(), QStringLiteral("bg.png"));
        QCOMPARE(Decimal::fromVariant(row.value(QStringLiteral("XJF"))), Decimal::fromInt(20));
        QCOMPARE(Decimal::fromVariant(row.value(QStringLiteral("TZK"))), *Decimal::parse(u"0.85"));
        // save changes the existing row; a second one would make it unclear which row is the
        // company's.
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_GSXX")).toInt(), 1);
    }

    // Each row spoils one field and leaves the other two valid, so a refusal can only come from
    // that field.
    void saveRefusesWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("pointsRule");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("pickupDays");
        QTest::newRow("points rule") << "十"
                                     << "1.00"
                                     << "7";
        QTest::newRow("multiplier") << "10"
                                    << "九折"
                                    << "7";
        QTest::newRow("pickup days") << "10"
                                     << "1.00"
                                     << "3天";
    }
    void saveRefusesWhatIsNotANumber()
    {
        QFETCH(QString, pointsRule);
        QFETCH(QString, discount);
        QFETCH(QString, pickupDays);
        CompanyValues& v = info->values();
        // This name is valid in itself and serves as a marker: if save wrote some fields before
        // finding the bad one, the name would turn up in the table.
        v.companyName = QStringLiteral("不该保存");
        v.pointsRule = pointsRule;
        v.discount = discount;
        v.pickupDays = pickupDays;
        QVERIFY(!info->save());
        // One message only, even though three fields are checked.
        QCOMPARE(f->dialogs.entries.size(), 1);
        QCOMPARE(f->dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        // Still the name from init, so the refused save left the row untouched.
        QCOMPARE(storedRow().value(QStringLiteral("GSMC")).toString(),
                 QStringLiteral("青禾婚纱摄影"));
    }

    void pickupDaysThatAreNoNumberGoBack()
    {
        info->values().pickupDays = QStringLiteral("5");
        // An accepted entry becomes the value to fall back on. After this call 五天 is replaced by
        // 5, not by the 7 that was loaded.
        QVERIFY(info->leavePickupDays());
        info->values().pickupDays = QStringLiteral("五天");
        QVERIFY(!info->leavePickupDays());
        QCOMPARE(info->values().pickupDays, QStringLiteral("5"));
        // The single message belongs to the refused entry; accepting 5 was silent.
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("“取相天数”请输入整数！")});
    }

    void closingShowsTheCompanyInTheMainWindow_data()
    {
        QTest::addColumn<bool>("pictureLoads");
        QTest::newRow("picture found") << true;
        QTest::newRow("picture missing") << false;
    }
    void closingShowsTheCompanyInTheMainWindow()
    {
        QFETCH(bool, pictureLoads);
        int refreshed = 0;
        QStringList pictures;
        // The first callback refreshes the window and returns whether the picture loaded. The
        // second takes a path and is called only when the first returned false.
        info->refreshMainWindow(
            [&] {
                ++refreshed;
                return pictureLoads;
            },
            [&](const QString& path) {
                pictures << path;
                return true;
            });
        // The refresh must not be repeated after the fallback picture has been shown.
        QCOMPARE(refreshed, 1);
        if (pictureLoads) {
            QCOMPARE(pictures, QStringList());
            QCOMPARE(f->dialogs.entries.size(), 0);
        } else {
            // The fallback is image.jpg in the fixture's folder, tried once.
            QCOMPARE(pictures, QStringList{f->folder().filePath(QStringLiteral("image.jpg"))});
            QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("背景图片路径不正确  ")});
            QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
            QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Information);
        }
    }
};

QINGHE_STORE_TEST(CompanyInfoTest)
#include "tst_company_info.moc"
