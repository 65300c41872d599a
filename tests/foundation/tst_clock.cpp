#include "foundation/clock.h"
#include "support/test_registry.h"

#include <QTest>

class ClockTest : public QObject
{
    Q_OBJECT
private slots:
    void fixedDayIsToday()
    {
        Clock clock;
        clock.setFixed(QDate(2024, 11, 18));
        QCOMPARE(clock.today(), QDate(2024, 11, 18));
        clock.release();
        QCOMPARE(clock.today(), QDate::currentDate());
    }
};

QINGHE_TEST(ClockTest)
#include "tst_clock.moc"
