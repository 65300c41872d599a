// The stock list in a host of its own, without the main window: it fills the
// host's work area and designs its print in the host's template window.
#include "purchasing/ui/tkc_kcdtb.h"
#include "support/light_window_host.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Puts the stock list window into a light host and checks what it needs from one: a work area to
// fill and a template window to open for print design. The single test first shows the window as
// an MDI child, then clicks its design button.
class StockListHostTest : public QObject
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
    }
    void cleanup() { f.reset(); }

    void fillsTheHostsWorkAreaAndDesignsInItsTemplateWindow()
    {
        testsupport::LightWindowHost host(f->dm());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* window = new TKC_KCDTB(host);
        QMdiSubWindow* sub = host.workArea()->addSubWindow(window);
        // A position away from the corner, so that (0, 0) below shows the window moved itself when
        // shown.
        sub->move(40, 30);
        sub->show();
        QCOMPARE(sub->pos(), QPoint(0, 0));
        QCOMPARE(sub->size(), host.workArea()->viewport()->size());

        // A QPointer turns null if the window is deleted, so the comparison at the end cannot read
        // a dangling pointer.
        QPointer<QWidget> modal;
        QTimer poll;
        // click() does not return while the modal window is open, so it is noted and closed from a
        // timer that fires inside its event loop.
        connect(&poll, &QTimer::timeout, this, [&modal] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = w;
                w->close();
            }
        });
        poll.start(20);
        window->findChild<QToolButton*>(QStringLiteral("ToolButton_sj"))->click();
        poll.stop();
        // The same object as the host's own template window, not just another of its kind.
        QCOMPARE(modal.data(), static_cast<QWidget*>(&host.templateSettings()));
    }
};

QINGHE_TEST(StockListHostTest)
#include "tst_stock_list_host.moc"
