/*
 * Hands a picked row to the callback registered under a tag, or under a picker and a tag together.
 * Each callback is tied to a QObject and ends with it. deliver() tells by its result whether a
 * callback got the row.
 */
#include "foundation/picker_callers.h"
#include "support/test_registry.h"

#include <QTest>
#include <memory>

class PickerCallersTest : public QObject
{
    Q_OBJECT
private slots:
    void choicesReachTheCallerNamedByTheTag()
    {
        PickerCallers callers;
        QString photoOrder, company;
        // Held by pointer so that it can be destroyed in the middle of the test, while the other
        // window lives on.
        auto orderWindow = std::make_unique<QObject>();
        QObject companyWindow;
        callers.connect(QStringLiteral("TXSD"), orderWindow.get(), [&](const QVariantMap& row) {
            photoOrder = row.value(QStringLiteral("BM")).toString();
        });
        callers.connect(QStringLiteral("TGSXX"), &companyWindow, [&](const QVariantMap& row) {
            company = row.value(QStringLiteral("BM")).toString();
        });
        QVERIFY(callers.deliver(QStringLiteral("TGSXX"),
                                {{QStringLiteral("BM"), QStringLiteral("0007")}}));
        QCOMPARE(company, QStringLiteral("0007"));
        // The other tag's callback must not have run.
        QCOMPARE(photoOrder, QString());
        // A caller that has closed receives nothing.
        orderWindow.reset();
        QVERIFY(!callers.deliver(QStringLiteral("TXSD"),
                                 {{QStringLiteral("BM"), QStringLiteral("1")}}));
        // A tag nobody connected is answered with false, just like one whose window is gone.
        QVERIFY(!callers.deliver(QStringLiteral("nobody"), {}));
    }

    void pickersKeepTheirTagsApart()
    {
        PickerCallers callers;
        QObject photoOrder, purchaseReceipt;
        QString member, supplier;
        // Both connections use the tag TXSD and differ only in the picker, so the second must not
        // replace the first, nor may a delivery to one reach the other.
        callers.connect(
            QStringLiteral("Txzkh"), QStringLiteral("TXSD"), &photoOrder,
            [&](const QVariantMap& row) { member = row.value(QStringLiteral("MC")).toString(); });
        callers.connect(
            QStringLiteral("Txzghs"), QStringLiteral("TXSD"), &purchaseReceipt,
            [&](const QVariantMap& row) { supplier = row.value(QStringLiteral("MC")).toString(); });
        QVERIFY(callers.deliver(QStringLiteral("Txzghs"), QStringLiteral("TXSD"),
                                {{QStringLiteral("MC"), QStringLiteral("通用供货商")}}));
        QCOMPARE(supplier, QStringLiteral("通用供货商"));
        QCOMPARE(member, QString());
    }
};

QINGHE_TEST(PickerCallersTest)
#include "tst_picker_callers.moc"
