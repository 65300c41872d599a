// The document frame's hooks as a document sees them, on a purchase receipt
// that adds its own key and box: the keys of every control reach the
// document first and say where they went, a key the document takes never
// reaches the control, the frame's own keys stay the frame's, and the
// document's boxes are placed once, when the window is first shown, where it
// puts them.
#include "foundation/ui/data_grid.h"
#include "purchasing/ui/purchase_window.h"
#include "support/light_window_host.h"
#include "support/named_child.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

using testsupport::child;

namespace {

class ExtendedReceipt : public Trkd
{
public:
    struct Seen
    {
        QString text;
        QWidget* widget;
        bool textBox;
        bool grid;
    };

    explicit ExtendedReceipt(WindowHost& host) : Trkd(host, DocumentPickers{})
    {
        m_extra = new QLabel(QStringLiteral("附加"), headerPanel());
        m_extra->setObjectName(QStringLiteral("extra"));
        m_toolbarLabel = new QLabel(QStringLiteral("余额："), this);
        m_toolbarBox = new QLineEdit(this);
        m_toolbarBox->setMaximumWidth(100);
    }

    using Trkd::headerPanel;

    QList<Seen> seen;
    int arranged = 0;
    QLabel* m_extra = nullptr;
    QLabel* m_toolbarLabel = nullptr;
    QLineEdit* m_toolbarBox = nullptr;

protected:
    void arrangeHeader(HeaderBoxes& header) override
    {
        ++arranged;
        Trkd::arrangeHeader(header);
        header.grid.addWidget(m_extra, 1, 6);
        header.toolbar.addWidget(m_toolbarLabel);
        header.toolbar.addWidget(m_toolbarBox);
    }
    bool documentKey(QKeyEvent* key, const KeyPlace& place) override
    {
        seen.append({key->text(), place.widget, place.textBox, place.grid});
        return key->text() == QLatin1String("#"); // the document's own key
    }
};

} // namespace

class DocumentWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
        f->loginAs(QStringLiteral("000"), QStringLiteral("系统管理员"),
                   QStringLiteral("QX-10,11,12,13,14,15,16,17,18,"));
        f->store().execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, JJ) "
                                          "VALUES ('0101', '欧式相框', 'OSXK', 35)"));
    }
    void cleanup() { f.reset(); }

    void theDocumentPlacesItsBoxesOnceWhenFirstShown()
    {
        testsupport::LightWindowHost host(f->dm());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* window = new ExtendedReceipt(host);
        QCOMPARE(window->arranged, 0); // its boxes are made, not yet placed
        QMdiSubWindow* sub = host.workArea()->addSubWindow(window);
        sub->show();
        QCOMPARE(window->arranged, 1);
        QVERIFY(window->m_extra->isVisible());
        auto* grid = qobject_cast<QGridLayout*>(window->headerPanel()->layout());
        QVERIFY(grid);
        QVERIFY(grid->indexOf(window->m_extra) >= 0);
        // What it adds to the toolbar stays by the buttons, the rest of the row empty.
        QTest::qWait(0);
        const QWidget* exit = child<QToolButton>(window, "ToolButton_tc");
        const QWidget* label = window->m_toolbarLabel;
        QVERIFY(label->x() > exit->geometry().right());
        QVERIFY(label->x() - exit->geometry().right() <= 10);
        QVERIFY(window->m_toolbarBox->x() - label->x() <= label->sizeHint().width() + 10);
        sub->hide();
        sub->show();
        QCOMPARE(window->arranged, 1);
    }

    void keysReachTheDocumentFirstAndSayWhereTheyWent()
    {
        testsupport::LightWindowHost host(f->dm());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* window = new ExtendedReceipt(host);
        host.workArea()->addSubWindow(window)->show();
        child<QToolButton>(window, "ToolButton_xz")->click();
        QLineEdit* quick = child<QLineEdit>(window, "TXMXZ");
        QLineEdit* maker = child<QLineEdit>(window, "zdr");

        // A text box: the document is told so, and a key it leaves is typed.
        quick->setFocus();
        QTest::keyClicks(quick, QStringLiteral("/"));
        QCOMPARE(quick->text(), QStringLiteral("/"));
        QCOMPARE(window->seen.size(), 1);
        QCOMPARE(window->seen[0].widget, static_cast<QWidget*>(quick));
        QVERIFY(window->seen[0].textBox);
        QVERIFY(!window->seen[0].grid);
        // A key the document takes never reaches the box.
        QTest::keyClicks(quick, QStringLiteral("#"));
        QCOMPARE(quick->text(), QStringLiteral("/"));

        // A read-only box takes no text; the grid says it is the grid.
        window->seen.clear();
        QTest::keyClick(maker, Qt::Key_A);
        QTest::keyClick(window->grid(), Qt::Key_A);
        QCOMPARE(window->seen.size(), 2);
        QVERIFY(!window->seen[0].textBox);
        QVERIFY(!window->seen[0].grid);
        QVERIFY(window->seen[1].grid);

        // Enter stays the frame's: quick select runs and the document sees nothing.
        window->seen.clear();
        quick->clear();
        QTest::keyClicks(quick, QStringLiteral("osxk"));
        window->seen.clear();
        QTest::keyClick(quick, Qt::Key_Return);
        QVERIFY(window->seen.isEmpty());
        QCOMPARE(window->form().lines().rowCount(), 1);
        QCOMPARE(quick->text(), QString());
    }
};

QINGHE_TEST(DocumentWindowTest)
#include "tst_document_window.moc"
