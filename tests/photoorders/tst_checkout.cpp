// The checkout of a paid stage: the change rules, "不找零（F1）", the method
// kept between checkouts, and the dialog's keys on the offscreen screen.
#include "photoorders/checkout.h"
#include "photoorders/ui/txsdjz.h"
#include "support/decimal_text.h"
#include "support/logged_in_main_window.h"
#include "support/named_child.h"
#include "support/scripted_user_dialogs.h"
#include "support/studio_fixture.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testsupport::child;
using testsupport::dec;

// Checks the checkout twice: CheckoutTest calls the Checkout logic directly, and
// CheckoutDialogTest reaches it through the widgets and keys of TXSDJZ. A checkout is opened with
// a stage and the amount due, then started, edited and confirmed; confirming yields a
// StagePayment, or nothing when the amount is not a number. In the dialog the start comes later
// from a timer, and the result leaves through the confirmed signal. The metatype declarations let
// the signal's stage and payment be stored as variants, from which the tests read them.
Q_DECLARE_METATYPE(OrderStage)
Q_DECLARE_METATYPE(StagePayment)

class CheckoutTest : public QObject
{
    Q_OBJECT
private slots:
    // In the rows below, collected is what was tendered less the change: 500 received for 300
    // gives 500 - 200 = 300.
    void payment_data()
    {
        QTest::addColumn<QString>("due");
        // Steps: a number is typed as the amount received, "F1" ticks the
        // no-change box, "leave" leaves the amount field.
        QTest::addColumn<QStringList>("steps");
        // Compared as displayed text, so it needs its two decimals; the two amount columns after
        // it are parsed and may be written short.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("collected");
        QTest::addColumn<QString>("tendered");

        // With no steps, the amount received is the due that opening filled in, here 0.
        QTest::newRow("nothing due") << "0" << QStringList{} << "0.00"
                                     << "0"
                                     << "0";
        QTest::newRow("exactly the due") << "300" << QStringList{} << "0.00"
                                         << "300"
                                         << "300";
        QTest::newRow("500 for 300 gives change") << "300" << QStringList{"500"} << "200.00"
                                                  << "300"
                                                  << "500";
        // Ticking the box drops the 200 of change to 0, so the whole 500 counts as collected.
        QTest::newRow("500 for 300 without change") << "300" << QStringList{"500", "F1"} << "0.00"
                                                    << "500"
                                                    << "500";
        // Paying less than the due gives a change of 0, not -200, and only the 100 is collected.
        QTest::newRow("part payment") << "300" << QStringList{"100"} << "0.00"
                                      << "100"
                                      << "100";
        // Typing after the tick works the change out again: 400 - 300 = 100. The order of the
        // steps therefore matters, and this row differs from the one that ticks last.
        QTest::newRow("F1 then a new amount") << "300" << QStringList{"F1", "400"} << "100.00"
                                              << "300"
                                              << "400";
        // 20 - 12.35 = 7.65. Leaving the field reformats the amount but must not alter the change.
        QTest::newRow("cents") << "12.35" << QStringList{"20", "leave"} << "7.65"
                               << "12.35"
                               << "20";
        // "0.00" and an empty text leave the change as it was.
        QTest::newRow("0.00 keeps the change") << "300" << QStringList{"500", "0.00"} << "200.00"
                                               << "-200"
                                               << "0";
        // The change of 350 - 300 = 50 survives the emptied field. The empty collected column
        // tells payment() to expect a refusal.
        QTest::newRow("empty keeps the change") << "300" << QStringList{"350", ""} << "50.00"
                                                << ""
                                                << "";
    }
    void payment()
    {
        QFETCH(QString, due);
        QFETCH(QStringList, steps);
        QFETCH(QString, change);
        QFETCH(QString, collected);
        QFETCH(QString, tendered);

        ScriptedUserDialogs dialogs;
        Checkout checkout(dialogs);
        // start() must follow open(), in the same order as the dialog runs them.
        checkout.open(OrderStage::Shooting, *Decimal::parse(due));
        checkout.start();
        // Any step that is not one of the two words is passed on as typed text, the empty string
        // included.
        for (const QString& step : steps) {
            if (step == QLatin1String("F1"))
                checkout.setNoChange(true);
            else if (step == QLatin1String("leave"))
                checkout.leaveReceived();
            else
                checkout.setReceivedText(step);
        }
        QCOMPARE(checkout.changeText(), change);
        const std::optional<StagePayment> payment = checkout.confirm();
        // A refusal returns no payment and shows exactly one error dialog. The return keeps the
        // checks below from reading an empty result.
        if (collected.isEmpty()) { // an empty amount received is no number
            QVERIFY(!payment);
            QCOMPARE(dialogs.entries.size(), 1);
            QCOMPARE(dialogs.last().kind, ScriptedUserDialogs::Kind::Error);
            return;
        }
        QVERIFY(payment);
        QCOMPARE(payment->collected, *Decimal::parse(collected));
        QCOMPARE(payment->tendered, *Decimal::parse(tendered));
        QCOMPARE(payment->change, *Decimal::parse(change));
        // No step chooses a method, so this is the one a new Checkout begins with.
        QCOMPARE(payment->method, QStringLiteral("现金"));
        QVERIFY(dialogs.entries.isEmpty());
    }

    // Both texts are filled by open() alone, before start() is called, and formatted to two
    // decimals: 88.5 becomes "88.50".
    void openingShowsTheDueAsReceived()
    {
        ScriptedUserDialogs dialogs;
        Checkout checkout(dialogs);
        checkout.open(OrderStage::Appointment, dec("88.5"));
        QCOMPARE(checkout.dueText(), QStringLiteral("88.50"));
        QCOMPARE(checkout.receivedText(), QStringLiteral("88.50"));
        checkout.setReceivedText(QStringLiteral("100"));
        // The typed "100" is only rewritten as "100.00" when the field is left. The change is 100
        // - 88.50 = 11.50.
        checkout.leaveReceived();
        QCOMPARE(checkout.receivedText(), QStringLiteral("100.00"));
        QCOMPARE(checkout.changeText(), QStringLiteral("11.50"));
        // A second checkout starts from its own due, the change from 0.
        checkout.open(OrderStage::Pickup, dec("40"));
        checkout.start();
        QCOMPARE(checkout.receivedText(), QStringLiteral("40.00"));
        QCOMPARE(checkout.changeText(), QStringLiteral("0.00"));
        QCOMPARE(checkout.mode(), QStringLiteral("QX"));
    }

    // Opening again resets the amounts but not the method or the no-change tick, so one Checkout
    // object has to serve all checkouts for them to be kept.
    void methodAndNoChangeKeptBetweenCheckouts()
    {
        ScriptedUserDialogs dialogs;
        Checkout checkout(dialogs);
        QCOMPARE(checkout.method(), QStringLiteral("现金"));
        checkout.open(OrderStage::Appointment, dec("100"));
        checkout.start();
        checkout.setMethod(QStringLiteral("充值抵扣"));
        checkout.setNoChange(true);
        QVERIFY(checkout.confirm());
        checkout.open(OrderStage::Shooting, dec("50"));
        checkout.start();
        QCOMPARE(checkout.method(), QStringLiteral("充值抵扣"));
        QVERIFY(checkout.noChange());
        QCOMPARE(checkout.confirm()->method, QStringLiteral("充值抵扣"));
    }

    // Compares the whole list, so adding, removing or moving a method fails here.
    void methodsInListOrder()
    {
        QCOMPARE(
            Checkout::paymentMethods(),
            QStringList({QStringLiteral("现金"), QStringLiteral("刷卡"), QStringLiteral("充值抵扣"),
                         QStringLiteral("微信支付"), QStringLiteral("支付宝支付"),
                         QStringLiteral("转账"), QStringLiteral("微信、支付宝条码支付")}));
    }

    void modes()
    {
        QCOMPARE(checkoutMode(OrderStage::Appointment), QStringLiteral("YY"));
        QCOMPARE(checkoutMode(OrderStage::Shooting), QStringLiteral("ZX"));
        QCOMPARE(checkoutMode(OrderStage::Pickup), QStringLiteral("QX"));
    }

    // The check sees one character at a time and knows nothing of the text already typed.
    // Backspace arrives as a character too and has to pass, or a typed amount could not be
    // corrected.
    void amountKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        QTest::newRow("digit") << "7" << true;
        QTest::newRow("point") << "." << true;
        QTest::newRow("backspace") << "\b" << true;
        QTest::newRow("letter") << "a" << false;
        QTest::newRow("minus") << "-" << false;
        QTest::newRow("blank") << " " << false;
        // Unicode counts this character as a digit, so a test by QChar::isDigit() would let it in;
        // only the ASCII digits are wanted.
        QTest::newRow("full-width digit") << QStringLiteral("７") << false;
    }
    void amountKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, taken);
        // Takes the first character, so a row's key must not be empty.
        QCOMPARE(Checkout::acceptsAmountKey(key.at(0)), taken);
    }
};
QINGHE_TEST(CheckoutTest)

class CheckoutDialogTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TXSDJZ> dialog;
    // Widgets are looked up by object name on each call, so the helpers follow the dialog that
    // init() has just made. Renaming a widget in the dialog breaks them.
    QLineEdit* received() { return child<QLineEdit>(dialog.get(), "Edit1"); }
    QLineEdit* change() { return child<QLineEdit>(dialog.get(), "Edit5"); }

    // Opens the dialog and waits for the start the timer runs.
    void openFor(OrderStage stage, const char* due)
    {
        // Until the start has run, the amount field is disabled and would take no keys. The first
        // check comes before the event loop gets a turn; the waiting comparison then runs the loop
        // until the field has the focus. Tests that send keys rely on this wait.
        dialog->openFor(stage, dec(due));
        QVERIFY(!received()->isEnabled());
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_COMPARE(dialog->focusWidget(), static_cast<QWidget*>(received()));
        QVERIFY(received()->isEnabled());
    }

private slots:
    void initTestCase()
    {
        // Registered once, before any signal spy has to copy these argument types.
        qRegisterMetaType<OrderStage>();
        qRegisterMetaType<StagePayment>();
    }
    // A new dialog for each test, because the method and the no-change tick outlast a checkout and
    // would otherwise carry over.
    void init() { dialog = std::make_unique<TXSDJZ>(); }
    void cleanup() { dialog.reset(); }

    void captionsInRowOrder()
    {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("付款"));
        QStringList captions;
        // Collects the captions in whatever order the children come, so the loop below checks only
        // that each exists; the rows' order is checked by position at the end.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            captions << label->text();
        for (const char* text : {"应付金额：", "找　　零：", "收款金额：", "收款方式："})
            QVERIFY2(captions.contains(QString::fromUtf8(text)), text);
        QCOMPARE(child<QCheckBox>(dialog.get(), "CheckBox1")->text(),
                 QStringLiteral("不找零（F1）"));
        QCOMPARE(child<QPushButton>(dialog.get(), "BitBtn1")->text(),
                 QStringLiteral("确　定 (/或F5)"));
        QCOMPARE(child<QPushButton>(dialog.get(), "BitBtn2")->text(),
                 QStringLiteral("退　出 (F4)"));
        QCOMPARE(child<QComboBox>(dialog.get(), "ComboBox2")->currentText(),
                 QStringLiteral("现金"));
        QVERIFY(!dialog->isModal());
        // Amount due above the change above the amount received.
        dialog->layout()->activate();
        // The dialog is not shown in this test, so these positions exist only because the layout
        // was activated just before.
        QVERIFY(child<QLabel>(dialog.get(), "Label6")->y() < change()->y());
        QVERIFY(change()->y() < received()->y());
    }

    void typedAmountAndF5Confirm()
    {
        // The spy has to exist before the confirmation, since it records only signals sent after
        // its creation.
        QSignalSpy spy(dialog.get(), &TXSDJZ::confirmed);
        openFor(OrderStage::Shooting, "300");
        QCOMPARE(child<QLabel>(dialog.get(), "Label6")->text(), QStringLiteral("300.00"));
        QCOMPARE(received()->text(), QStringLiteral("300.00"));
        QCOMPARE(change()->text(), QStringLiteral("0.00"));
        // Selects the prefilled "300.00", so that the first key replaces it instead of adding to
        // it.
        received()->selectAll();
        // The letter and the minus are dropped on the way in, leaving "500". It has no decimals
        // yet because the field has not been left, while the change already follows: 500 - 300 =
        // 200.
        QTest::keyClicks(received(), QStringLiteral("5a0-0"));
        QCOMPARE(received()->text(), QStringLiteral("500"));
        QCOMPARE(change()->text(), QStringLiteral("200.00"));
        QTest::keyClick(received(), Qt::Key_F5);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].value<OrderStage>(), OrderStage::Shooting);
        const auto payment = spy[0][1].value<StagePayment>();
        QCOMPARE(payment.collected, dec("300"));
        QCOMPARE(payment.tendered, dec("500"));
        QCOMPARE(payment.change, dec("200"));
        QCOMPARE(payment.method, QStringLiteral("现金"));
        // Confirming also hides the dialog.
        QVERIFY(!dialog->isVisible());
    }

    void f1AndKeypadSlash()
    {
        QSignalSpy spy(dialog.get(), &TXSDJZ::confirmed);
        openFor(OrderStage::Appointment, "300");
        received()->selectAll();
        QTest::keyClicks(received(), QStringLiteral("500"));
        // Sent to the amount field, not to the box, to show that the key works while an amount is
        // being typed.
        QTest::keyClick(received(), Qt::Key_F1);
        QVERIFY(child<QCheckBox>(dialog.get(), "CheckBox1")->isChecked());
        QCOMPARE(change()->text(), QStringLiteral("0.00"));
        // The "/" of the main keyboard is no confirmation, the keypad's is.
        QTest::keyClick(received(), Qt::Key_Slash);
        // The main keyboard's slash must not end up in the amount either, so the text is checked
        // as well as the signal count.
        QCOMPARE(spy.size(), 0);
        QCOMPARE(received()->text(), QStringLiteral("500"));
        QTest::keyClick(received(), Qt::Key_Slash, Qt::KeypadModifier);
        QCOMPARE(spy.size(), 1);
        // With the box ticked nothing is given back: all 500 is collected for a due of 300.
        QCOMPARE(spy[0][1].value<StagePayment>().collected, dec("500"));
        QCOMPARE(spy[0][1].value<StagePayment>().change, dec("0"));
    }

    void f4ClosesWithoutEffect()
    {
        QSignalSpy spy(dialog.get(), &TXSDJZ::confirmed);
        openFor(OrderStage::Pickup, "20");
        QTest::keyClick(received(), Qt::Key_F4);
        QVERIFY(!dialog->isVisible());
        // F4 hides the dialog just as a confirmation does, so the silent signal is what tells the
        // two apart.
        QCOMPARE(spy.size(), 0);
    }

    void enterMovesOnAndLeavingReformats()
    {
        openFor(OrderStage::Shooting, "10");
        received()->selectAll();
        QTest::keyClicks(received(), QStringLiteral("12.5"));
        // Return moves the focus on, and leaving the field is what turns "12.5" into "12.50".
        QTest::keyClick(received(), Qt::Key_Return);
        QCOMPARE(received()->text(), QStringLiteral("12.50"));
        auto* method = child<QComboBox>(dialog.get(), "ComboBox2");
        // The focus may sit on the combo box itself or on a widget inside it, so either is
        // accepted.
        QVERIFY(method->isAncestorOf(dialog->focusWidget()) || dialog->focusWidget() == method);
        QVERIFY(dialog->isVisible()); // Enter confirms nothing
    }

    // Uses the same dialog twice, since the method is kept by the dialog object and a new one
    // would start with the default again.
    void methodKeptForTheNextCheckout()
    {
        QSignalSpy spy(dialog.get(), &TXSDJZ::confirmed);
        openFor(OrderStage::Appointment, "10");
        child<QComboBox>(dialog.get(), "ComboBox2")->setCurrentText(QStringLiteral("刷卡"));
        child<QPushButton>(dialog.get(), "BitBtn1")->click();
        // The second opening must disable the amount field and start over, which openFor() checks
        // on the way; the amount then comes from the new due of 20.
        openFor(OrderStage::Shooting, "20");
        QCOMPARE(child<QComboBox>(dialog.get(), "ComboBox2")->currentText(),
                 QStringLiteral("刷卡"));
        QCOMPARE(received()->text(), QStringLiteral("20.00"));
        QTest::keyClick(received(), Qt::Key_F5);
        // The spy keeps the first confirmation, so the second one is at index 1.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[1][1].value<StagePayment>().method, QStringLiteral("刷卡"));
        QCOMPARE(spy[1][0].value<OrderStage>(), OrderStage::Shooting);
    }

    // Works on the instance held by the main window and not on the one from init().
    void madeOnceByTheMainWindow()
    {
        StudioFixture f(testsupport::Engine::Sqlite);
        QINGHE_REQUIRE_FIXTURE(&f);
        auto main = testsupport::loggedInMainWindow(f);
        QVERIFY(main);
        TXSDJZ* shared = main->shared().get<TXSDJZ>();
        QVERIFY(shared);
        QVERIFY(!shared->isVisible());
        // Being a child of the main window, the dialog is deleted by Qt together with it, so
        // callers must not delete it.
        QCOMPARE(shared->parentWidget(), static_cast<QWidget*>(main.get()));
    }
};
// Registered apart from CheckoutTest, as this class needs real widgets; the .moc include at the
// end serves both classes.
QINGHE_TEST(CheckoutDialogTest)

#include "tst_checkout.moc"
