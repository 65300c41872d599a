// The guard where events are delivered: an exception from a handler is shown
// in the standard error box and goes no further.
#include "foundation/event_guard.h"
#include "foundation/store.h"
#include "support/scripted_user_dialogs.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

// Runs small handlers through event_guard::deliver and checks both ways out of it. A handler that
// throws must make deliver return false and leave one Error entry whose text depends on what was
// thrown, while one that returns must get its own bool handed back. Qt Test calls the matching
// _data slot first, and each row builds its own ScriptedUserDialogs, so entries never carry over.
class EventGuardTest : public QObject
{
    Q_OBJECT
private slots:
    void aHandlerThatThrowsIsShownAndStops_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("overflow") << "overflow"
                                  << "数值超出范围！";
        QTest::newRow("store error") << "store"
                                     << "no such table: BM_X";
        QTest::newRow("other") << "runtime"
                               << "something broke";
        QTest::newRow("not an exception class") << "int"
                                                << "程序出现未知错误！";
    }
    void aHandlerThatThrowsIsShownAndStops()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, shown);
        ScriptedUserDialogs dialogs;
        const bool handled = event_guard::deliver(
            [&]() -> bool {
                // std::overflow_error is itself a std::runtime_error, so this row fails if the
                // guard shows what() as it does for the "other" row.
                if (thrown == u"overflow")
                    throw std::overflow_error("Decimal out of range");
                if (thrown == u"store")
                    throw StoreError(QStringLiteral("no such table: BM_X"));
                if (thrown == u"runtime")
                    throw std::runtime_error("something broke");
                throw 7;
            },
            dialogs);
        QVERIFY(!handled);
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
        QCOMPARE(dialogs.last().text, shown);
    }

    void aHandlerThatReturnsIsPassedThrough_data()
    {
        QTest::addColumn<bool>("result");
        QTest::newRow("handled") << true;
        QTest::newRow("not handled") << false;
    }
    void aHandlerThatReturnsIsPassedThrough()
    {
        QFETCH(bool, result);
        ScriptedUserDialogs dialogs;
        QCOMPARE(event_guard::deliver([&] { return result; }, dialogs), result);
        // A returned false looks just like a caught exception; only the absence of an entry tells
        // them apart.
        QVERIFY(dialogs.entries.isEmpty());
    }
};

QINGHE_TEST(EventGuardTest)
#include "tst_event_guard.moc"
