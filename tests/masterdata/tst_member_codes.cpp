// The proposals of a new member's code: after the last code of the member
// window, and the quick add dialog's rule over every member code.
#include "masterdata/member_codes.h"
#include "support/test_registry.h"

#include <QTest>

// Checks two functions that work on code strings alone, so no fixture or store is needed.
// nextCodeAfter gets one code, while quickAddProposal gets the whole list, whose order matters.
// Both answer with an empty string when there is nothing to propose.
class MemberCodesTest : public QObject
{
    Q_OBJECT
private slots:
    void theWindowCountsOnFromTheLastCode_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("next number, same width") << "0041"
                                                 << "0042";
        QTest::newRow("carry into the next digit") << "0099"
                                                   << "0100";
        // The carry out of the first digit is dropped, so 9999 turns to 0000 and not to 10000.
        QTest::newRow("the width never grows") << "9999"
                                               << "0000";
        QTest::newRow("a single 9") << "9"
                                    << "0";
        QTest::newRow("not a number") << "A07"
                                      << "";
        // One character that is no digit, wherever it stands, rules out a proposal.
        QTest::newRow("digits before a letter") << "12A"
                                                << "";
        QTest::newRow("a space inside") << "00 1"
                                        << "";
        QTest::newRow("no row") << ""
                                << "";
        // The number does not fit a signed 64-bit integer, so this row fails if the code is
        // converted to one instead of being counted up as text.
        QTest::newRow("longer than any integer") << "00000099999999999999999999"
                                                 << "00000100000000000000000000";
    }
    void theWindowCountsOnFromTheLastCode()
    {
        QFETCH(QString, last);
        QFETCH(QString, proposal);
        QCOMPARE(membercodes::nextCodeAfter(last), proposal);
    }

    void quickAddFollowsTheLargestNumberFrom999On_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposal");
        // Without 999 the last code is 002, which gives 003.
        QTest::newRow("below 999: after the last code, the walk-in customer left out")
            << QStringList{"001", "002", "999"} << "003";
        QTest::newRow("from 999 on: after the largest number")
            << QStringList{"001", "1200"} << "1201";
        // Counting on from the last code would give 31.
        QTest::newRow("the largest number need not be last")
            << QStringList{"1500", "2", "30"} << "1501";
        // 1500A counts as 1500, although a code with a letter gives no proposal when it is the
        // last code that decides.
        QTest::newRow("leading digits of a code with letters")
            << QStringList{"0002", "1500A"} << "1501";
        // The largest number is 500, below 999, so 080 decides and keeps its three digits: 081.
        QTest::newRow("below 999 the last code decides even when it is smaller")
            << QStringList{"0500", "080"} << "081";
        // 12AB counts only as 12, so the largest number stays below 999 and the last code decides.
        // It is not a number, hence no proposal.
        QTest::newRow("a last code that is no number") << QStringList{"0005", "12AB"} << "";
        QTest::newRow("no code but the walk-in customer") << QStringList{"999"} << "";
        QTest::newRow("no code at all") << QStringList{} << "";
    }
    void quickAddFollowsTheLargestNumberFrom999On()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposal);
        QCOMPARE(membercodes::quickAddProposal(codes), proposal);
    }
};

QINGHE_TEST(MemberCodesTest)
#include "tst_member_codes.moc"
