// The package windows' logic on both engines: the package names, and the
// contents of one package made up from the products and saved at once.
#include "foundation/row_table_model.h"
#include "foundation/schema.h"
#include "masterdata/package_contents.h"
#include "masterdata/package_list.h"
#include "support/decimal_text.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
using testsupport::dec;
} // namespace

// Drives the two package windows' logic objects, PackageList and PackageContents, without any
// widgets, on the engine handed to the constructor. Before each test, init builds a new fixture,
// logs in and adds two products; packages and stored lines are then put in with plain SQL before
// the object under test is opened. Each test acts through that object, then reads BM_TXLB or BM_TX
// back with its own queries, so what the model holds and what the store holds are checked apart.
// The dialogs shown along the way are recorded in f->dialogs, which also supplies the answers to
// questions.
class PackageTest : public QObject
{
    Q_OBJECT
public:
    explicit PackageTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    void addPackage(const QString& code, const QString& name)
    {
        f->store().execute(QStringLiteral("INSERT INTO BM_TXLB (BM, MC) VALUES (?, ?)"),
                           {code, name});
    }
    // The product code also fills MC, and DJ is fixed at 0. A line seeded here therefore reads
    // back as "010001 2 0", which tells it apart from one made by PackageContents::addProduct,
    // where DJ carries the product's price. The package code is the last bound value because LB is
    // the last column.
    void addLine(const QString& package, const QString& product, const char* quantity)
    {
        f->store().execute(
            QStringLiteral("INSERT INTO BM_TX (BM, MC, SL, DJ, LB) VALUES (?, ?, ?, 0, ?)"),
            {product, product, dbValue(dec(quantity)), package});
    }
    // Scans the product list for a code, so the tests don't depend on how that list is sorted. It
    // gives -1 when the code isn't listed; callers hand the result straight to addProduct.
    int productRow(PackageContents& contents, const QString& code)
    {
        for (int r = 0; r < contents.products().rowCount(); ++r)
            if (contents.products().value(r, QStringLiteral("BM")).toString() == code)
                return r;
        return -1;
    }
    // Asks the store rather than the model, so lines still pending in PackageContents don't show
    // up. Each line becomes "code quantity price", for example "020001 1 99.5"; both numbers pass
    // through Decimal first, so the text doesn't hang on the type the driver returns. Ordering by
    // LINE_NO makes the list comparable as a whole.
    QStringList storedLines(const QString& package)
    {
        QSqlQuery q = f->store().exec(
            QStringLiteral("SELECT BM, SL, DJ FROM BM_TX WHERE LB = ? ORDER BY LINE_NO"),
            {package});
        QStringList lines;
        while (q.next())
            lines << QStringLiteral("%1 %2 %3")
                         .arg(q.value(0).toString(), Decimal::fromVariant(q.value(1)).toString(),
                              Decimal::fromVariant(q.value(2)).toString());
        return lines;
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
        // These LSJ values, 1280 and 99.5, come back as DJ on the lines that addProduct makes, and
        // the expected strings below are built on them.
        addProduct(f->store(), QStringLiteral("010001"), QStringLiteral("婚纱照"),
                   QStringLiteral("01"), {{"LSJ", dbValue(dec("1280"))}});
        addProduct(f->store(), QStringLiteral("020001"), QStringLiteral("相框"),
                   QStringLiteral("02"), {{"LSJ", dbValue(dec("99.5"))}});
    }
    // The list and contents objects are locals of the test functions, so they are already gone
    // when the fixture they were built on is dropped.
    void cleanup() { f.reset(); }

    void packageNamesComeInTheOrderStored()
    {
        // T2 goes in before T1 on purpose: a list sorted by code would put T1 in row 0 and fail
        // the check below.
        addPackage(QStringLiteral("T2"), QStringLiteral("豪华套系"));
        addPackage(QStringLiteral("T1"), QStringLiteral("基础套系"));
        PackageList list(f->dm(), f->dialogs);
        list.open();
        QCOMPARE(list.rows().rowCount(), 2);
        QCOMPARE(list.rows().value(0, QStringLiteral("BM")).toString(), QStringLiteral("T2"));

        const int row = list.insertRow();
        QVERIFY(list.rows().setData(list.rows().index(row, 0), QStringLiteral("T3")));
        QVERIFY(list.rows().setData(list.rows().index(row, 1), QStringLiteral("儿童套系")));
        QVERIFY(list.rows().setCurrentRow(0)); // leaving the row writes it
        // No save was called; finding T3 in the store shows that changing the current row was
        // enough.
        QCOMPARE(
            f->store().scalar(QStringLiteral("SELECT MC FROM BM_TXLB WHERE BM = 'T3'")).toString(),
            QStringLiteral("儿童套系"));
        // Row 0 is still current, so T2 is deleted. Three packages were stored by then, and the
        // count of 2 read straight afterwards shows that the deletion isn't held back.
        QVERIFY(list.deleteCurrentRow());
        QCOMPARE(f->store().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_TXLB")).toInt(), 2);
        // With nothing pending, closing is agreed to without a question, hence the empty dialog
        // record on the next line.
        QVERIFY(list.confirmClose());
        QVERIFY(f->dialogs.entries.isEmpty());
    }

    void withoutPackagesTheContentsWindowSaysSo()
    {
        PackageContents contents(f->dm(), f->dialogs);
        QVERIFY(!contents.open());
        QCOMPARE(f->dialogs.texts(),
                 QStringList{QStringLiteral("请先在“基础资料-套系名称”中输入至少一个套系")});
        QCOMPARE(contents.products().rowCount(), 2); // the products are listed all the same
    }

    void aPackageIsMadeUpFromTheProductsAndSavedAtOnce()
    {
        addPackage(QStringLiteral("T1"), QStringLiteral("基础套系"));
        addPackage(QStringLiteral("T2"), QStringLiteral("豪华套系"));
        addLine(QStringLiteral("T1"), QStringLiteral("010001"), "2");
        addLine(QStringLiteral("T2"), QStringLiteral("010001"), "1");
        PackageContents contents(f->dm(), f->dialogs);
        QVERIFY(contents.open());
        QCOMPARE(contents.packageNames(), (QStringList{"基础套系", "豪华套系"}));
        QVERIFY(contents.choosePackage(QStringLiteral("豪华套系")));
        QCOMPARE(contents.packageCode(), QStringLiteral("T2"));
        // One line is stored for each package, so a count of 1 shows that only those of T2 were
        // loaded.
        QCOMPARE(contents.lines().rowCount(), 1);

        // A new line starts with quantity 1, takes its price from the product and gets the chosen
        // package's code in LB.
        const int row = contents.addProduct(productRow(contents, QStringLiteral("020001")));
        QVERIFY(row >= 0);
        RowTableModel& lines = contents.lines();
        QCOMPARE(lines.value(row, QStringLiteral("BM")).toString(), QStringLiteral("020001"));
        QCOMPARE(lines.value(row, QStringLiteral("MC")).toString(), QStringLiteral("相框"));
        QCOMPARE(lines.value(row, QStringLiteral("SL")).value<Decimal>(), dec("1"));
        QCOMPARE(lines.value(row, QStringLiteral("DJ")).value<Decimal>(), dec("99.5"));
        QCOMPARE(lines.value(row, QStringLiteral("LB")).toString(), QStringLiteral("T2"));
        // 010001 is already in the package. Adding it again is accepted and makes a separate line
        // instead of raising the quantity of the first.
        QVERIFY(contents.addProduct(productRow(contents, QStringLiteral("010001"))) >= 0);
        QCOMPARE(storedLines(QStringLiteral("T2")), QStringList{"010001 1 0"}); // held until saved

        QVERIFY(contents.save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        // The line that was there keeps its price of 0, while the new one for the same product has
        // 1280: saving doesn't reprice stored lines. The new lines follow in the order they were
        // added.
        QCOMPARE(storedLines(QStringLiteral("T2")),
                 (QStringList{"010001 1 0", "020001 1 99.5", "010001 1 1280"}));
        QCOMPARE(storedLines(QStringLiteral("T1")), QStringList{"010001 2 0"});
    }

    void aFailedSaveWritesNothing()
    {
        addPackage(QStringLiteral("T1"), QStringLiteral("基础套系"));
        addLine(QStringLiteral("T1"), QStringLiteral("010001"), "2");
        PackageContents contents(f->dm(), f->dialogs);
        QVERIFY(contents.open());
        QVERIFY(contents.choosePackage(QStringLiteral("基础套系")));
        const QVariant taken = contents.lines().value(0, schema::lineKey);
        // This line is valid by itself and is added before the clashing one. If the save weren't
        // all or nothing, 020001 could remain in the store and the storedLines check below would
        // fail.
        QVERIFY(contents.addProduct(productRow(contents, QStringLiteral("020001"))) >= 0);
        // A second line that claims the stored line's key: the store refuses it.
        const int clash = contents.insertLine();
        QVERIFY(contents.lines().setValue(clash, schema::lineKey, taken));
        QVERIFY(!contents.save());
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("提交超时，请退出重新操作")});
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示"));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QCOMPARE(storedLines(QStringLiteral("T1")), QStringList{"010001 2 0"});
        // The refused lines stay pending in the model, so a failed save doesn't lose the user's
        // entries.
        QVERIFY(contents.lines().hasPendingChanges());
    }

    // "shown" is the package that should be current after the answer, and "stored" is what T1
    // should then hold. Yes saves 020001 under T1 and moves to T2, No moves without saving, and
    // Cancel stays on T1 with nothing written.
    void unsavedLinesAreNotDroppedByChoosingAnotherPackage_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("yes saves")
            << int(UserDialogs::Answer::Yes) << "T2" << QStringList{"020001 1 99.5"};
        QTest::newRow("no forgets") << int(UserDialogs::Answer::No) << "T2" << QStringList{};
        QTest::newRow("cancel stays") << int(UserDialogs::Answer::Cancel) << "T1" << QStringList{};
    }
    void unsavedLinesAreNotDroppedByChoosingAnotherPackage()
    {
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(QStringList, stored);
        addPackage(QStringLiteral("T1"), QStringLiteral("基础套系"));
        addPackage(QStringLiteral("T2"), QStringLiteral("豪华套系"));
        PackageContents contents(f->dm(), f->dialogs);
        QVERIFY(contents.open());
        QVERIFY(contents.choosePackage(QStringLiteral("基础套系")));
        QVERIFY(contents.addProduct(productRow(contents, QStringLiteral("020001"))) >= 0);
        // The answer has to be in place before choosePackage, because the question is asked inside
        // that call.
        f->dialogs.answers = {UserDialogs::Answer(answer)};
        // choosePackage reports whether the switch took place: true for Yes and No, false for
        // Cancel.
        QCOMPARE(contents.choosePackage(QStringLiteral("豪华套系")), shown == QLatin1String("T2"));
        // Only the first dialog is compared, which leaves room for further messages after the
        // question, such as one from the save.
        QCOMPARE(f->dialogs.entries.first().text, QStringLiteral("当前还没有保存，是否现在保存？"));
        QCOMPARE(contents.packageCode(), shown);
        QCOMPARE(storedLines(QStringLiteral("T1")), stored);
    }

    void closingForgetsUnsavedLinesWithoutAsking()
    {
        addPackage(QStringLiteral("T1"), QStringLiteral("基础套系"));
        {
            // The inner block destroys the contents object before the checks, so they also cover a
            // dialog or a write coming from its destructor.
            PackageContents contents(f->dm(), f->dialogs);
            QVERIFY(contents.open());
            QVERIFY(contents.choosePackage(QStringLiteral("基础套系")));
            QVERIFY(contents.addProduct(0) >= 0);
            contents.discard();
        }
        QVERIFY(f->dialogs.entries.isEmpty());
        QCOMPARE(storedLines(QStringLiteral("T1")), QStringList{});
    }

    void noPackageChosenTakesNoLine()
    {
        addPackage(QStringLiteral("T1"), QStringLiteral("基础套系"));
        PackageContents contents(f->dm(), f->dialogs);
        // Opening succeeds once a package exists but doesn't choose one, so addProduct has no code
        // for LB and returns -1.
        QVERIFY(contents.open());
        QCOMPARE(contents.addProduct(0), -1);
        QCOMPARE(f->dialogs.texts(), QStringList{QStringLiteral("请先选择套系！")});
        QCOMPARE(contents.lines().rowCount(), 0);
    }
};

// Q_OBJECT is used inside a .cpp, so the .moc include below must stay after the class; without it
// the meta-object code isn't built in.
QINGHE_STORE_TEST(PackageTest)
#include "tst_packages.moc"
