// The product picture window's logic: the stored path, a chosen file, the
// cleared view, and the path written back when the window closes.
#include "masterdata/product_picture.h"
#include "support/product_catalogue.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

// Drives ProductPicture against the store of a StudioFixture, built for the engine the constructor
// is given. The tests write a real PNG with makePicture, open a product code, and compare the path
// the logic holds, the file it shows and the TP value read back from the store. Dialog answers are
// scripted, so a test queues them before the call that asks.
class ProductPictureTest : public QObject
{
    Q_OBJECT
public:
    explicit ProductPictureTest(testsupport::Engine engine) : m_engine(engine) {}

private:
    testsupport::Engine m_engine;
    std::unique_ptr<StudioFixture> f;

    // Returns the full path of a 40 by 30 PNG below the fixture's folder, or an empty string when
    // it could not be saved.
    QString makePicture(const QString& relative)
    {
        const QString path = f->folder().filePath(relative);
        // QImage::save does not create folders, so 图片 has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        if (!image.save(path, "PNG"))
            return {};
        return path;
    }
    QString storedPath(const QString& code)
    {
        return productValue(f->store(), code, QStringLiteral("TP")).toString();
    }

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(m_engine);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"));
    }
    // Qt Test runs init and cleanup around each data row, which is why every row can add 010001
    // again.
    void cleanup() { f.reset(); }

    void theStoredPictureIsShownWhenItsFileExists_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        // The data function runs before init, when there is no fixture folder yet, so FULL stands
        // in until the test body knows the real path.
        QTest::newRow("full path") << "FULL" << true;
        QTest::newRow("beside the program") << "图片/a.png" << true;
        // Only a.png is ever written, so this path leads to no file.
        QTest::newRow("missing file") << "图片/gone.png" << false;
        QTest::newRow("no picture") << "" << false;
    }
    void theStoredPictureIsShownWhenItsFileExists()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        const QString file = makePicture(QStringLiteral("图片/a.png"));
        QVERIFY(!file.isEmpty());
        if (stored == QLatin1String("FULL"))
            stored = file;
        addProduct(f->store(), QStringLiteral("010001"), QStringLiteral("婚纱照"),
                   QStringLiteral("01"), {{"TP", stored}});
        ProductPicture picture(f->dm(), f->dialogs);
        picture.open(QStringLiteral("010001"));
        // The path is kept as stored even when its file is missing; only shownFile turns empty.
        QCOMPARE(picture.picturePath(), stored);
        // For the relative 图片/a.png the shown file is the full path below the fixture's folder.
        QCOMPARE(picture.shownFile(), shown ? file : QString());
        QVERIFY(f->dialogs.entries.isEmpty()); // a missing file is not worth a word
    }

    void aChosenPictureIsStoredWhenTheWindowCloses()
    {
        const QString file = makePicture(QStringLiteral("图片/new.png"));
        addProduct(f->store(), QStringLiteral("010001"), QStringLiteral("婚纱照"),
                   QStringLiteral("01"));
        ProductPicture picture(f->dm(), f->dialogs);
        QSignalSpy stored(&picture, &ProductPicture::stored);
        picture.open(QStringLiteral("010001"));
        QCOMPARE(picture.shownFile(), QString());

        // An answer of nullopt plays the user cancelling the file dialog.
        f->dialogs.textAnswers = {std::nullopt};
        QVERIFY(!picture.choosePicture()); // cancelled: nothing changes
        QCOMPARE(picture.picturePath(), QString());
        QCOMPARE(f->dialogs.entries.last().title, QStringLiteral("图片文件"));

        f->dialogs.textAnswers = {file};
        QVERIFY(picture.choosePicture());
        QCOMPARE(picture.shownFile(), file);
        // The held path may use the platform's own separators, so it is normalised before the
        // comparison.
        QCOMPARE(QDir::fromNativeSeparators(picture.picturePath()), file);

        picture.clearView(); // the view empties, the path stays
        QCOMPARE(picture.shownFile(), QString());
        QVERIFY(picture.close());
        QCOMPARE(QDir::fromNativeSeparators(storedPath(QStringLiteral("010001"))), file);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().first().toString(), QStringLiteral("010001"));
    }

    void aProductNotYetStoredCannotTakeAPicture()
    {
        const QString file = makePicture(QStringLiteral("图片/new.png"));
        ProductPicture picture(f->dm(), f->dialogs);
        QSignalSpy stored(&picture, &ProductPicture::stored);
        // No product 019999 was added, so close finds no row to write the path to and returns
        // false.
        picture.open(QStringLiteral("019999"));
        f->dialogs.textAnswers = {file};
        QVERIFY(picture.choosePicture());
        QVERIFY(!picture.close());
        // Only the start of the message is compared, because further text may follow the line
        // break.
        QVERIFY(
            f->dialogs.last().text.startsWith(QStringLiteral("保存失败，请先保存然后重试！\n")));
        QCOMPARE(f->dialogs.last().title, QStringLiteral("提示："));
        QCOMPARE(f->dialogs.last().icon, UserDialogs::Icon::Warning);
        QCOMPARE(picture.shownFile(), QString());
        QCOMPARE(stored.size(), 0);
    }
};

QINGHE_STORE_TEST(ProductPictureTest)
#include "tst_product_picture.moc"
