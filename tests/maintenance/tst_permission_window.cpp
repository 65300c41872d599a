// The permission window in the work area: its size and what fits in it.
#include "maintenance/ui/tggqx.h"
#include "support/logged_in_main_window.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// Opens the permission window through the main window's dispatcher, as a command would, and checks
// the geometry of its frame and of the controls in it. The main window is local to the test and so
// is destroyed before cleanup drops the fixture it was built on.
class PermissionWindowTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<StudioFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<StudioFixture>(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(f);
    }
    void cleanup() { f.reset(); }

    void opensAt761By379WithEverythingInside()
    {
        auto main = testsupport::loggedInMainWindow(*f);
        QVERIFY(main);
        auto* window = qobject_cast<TGGQX*>(main->dispatcher().run(QStringLiteral("permissions")));
        QVERIFY(window);
        // The size under test is that of the surrounding sub-window, title bar and borders
        // included, not of the form.
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(frame);
        QCOMPARE(frame->size(), QSize(761, 379));
        QCOMPARE(frame->pos(), QPoint(0, 0));
        // Nothing is cut off: every list and tick box lies inside the window.
        const QRect inside = window->rect();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!qobject_cast<QListWidget*>(w) && !qobject_cast<QCheckBox*>(w))
                continue;
            // The search also finds nested widgets, whose own positions are relative to their
            // parents, so each is mapped to the window first.
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(at), qPrintable(w->objectName()));
            // A control can lie inside the window and still be too narrow for its caption.
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
        }
    }
};

QINGHE_TEST(PermissionWindowTest)
#include "tst_permission_window.moc"
