/*
 * Writes sample top-ups and one points redemption through the document classes, logged in as the
 * manager and with the clock set back to the day of each document. require() checks the steps and
 * turns a refusal into a StoreError. Because a single transaction surrounds them all, such an
 * error leaves before the commit and none of the documents stay.
 */
#include "setup/demo_member_accounts.h"

#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/login_state.h"
#include "foundation/store.h"
#include "foundation/user_dialogs.h"
#include "memberaccounts/member_topup.h"
#include "memberaccounts/points_redemption.h"
#include <QSqlRecord>

namespace {

/// No one is at the screen: messages are kept for a failure's reason,
/// questions answered No.
class DemoDialogs : public UserDialogs
{
public:
    void message(const QString& text, const QString&, Icon) override { last = text; }
    void error(const QString& text) override { last = text; }
    Answer askQuestion(const Question&) override { return Answer::No; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }

    QString last;
};

// The reason in the error is the last text the dialogs received, so the same dialogs object has to
// be passed to the document and to this check.
void require(bool done, const DemoDialogs& dialogs, const char* what)
{
    if (!done)
        throw StoreError(
            QStringLiteral("演示数据“%1”：%2").arg(QString::fromUtf8(what), dialogs.last));
}

// One sample top-up, with daysAgo counted back from today. The approve flag decides between
// approving the document and merely saving it.
struct TopUp
{
    const char* member;
    int daysAgo;
    const char *amount, *bonus, *points;
    bool approve;
};

} // namespace

void addDemoMemberAccounts(const ConnectionSpec& spec, const ProgramFolder& folder, QDate today)
{
    AppContext context(folder);
    TDM_CS dm(context);
    dm.store().open(spec, Store::OpenMode::Prepared);
    LoginState manager;
    manager.employeeCode = QStringLiteral("001");
    manager.employeeName = QString::fromUtf8("张经理");
    manager.otherPermissions = QStringLiteral("QX-10,11,12,13,14,15,16,17,18,");
    manager.loggedIn = true;
    dm.setLogin(manager);
    DemoDialogs dialogs;

    // One transaction around all of them: the documents' own ones join it.
    Transaction tx(dm.store());
    const TopUp topUps[] = {
        {"0003", 20, "1000", "200", "50", true},
        {"0008", 12, "500", "", "", true},
        {"0015", 2, "300", "", "", false},
    };
    for (const TopUp& t : topUps) {
        // Set before the document is created, so that it is dated on that day.
        context.clock.setFixed(today.addDays(-t.daysAgo));
        MemberTopUp topUp(dm, dialogs);
        topUp.newDocument();
        // Chosen as the member picker hands a member over.
        const auto row =
            dm.store().firstRow(QStringLiteral("SELECT BM, MC, ZHYE, SYJF FROM BM_KH WHERE BM = ?"),
                                {QString::fromLatin1(t.member)});
        // Must come before the row is read: a store without this member ends here instead of
        // dereferencing an empty result.
        require(row.has_value(), dialogs, "会员充值单");
        // Keys are upper-cased so that they do not depend on how the database spells the column
        // names.
        QVariantMap chosen;
        for (int i = 0; i < row->count(); ++i)
            chosen.insert(row->fieldName(i).toUpper(), row->value(i));
        topUp.setMember(chosen);
        topUp.setAmount(QString::fromLatin1(t.amount));
        topUp.setBonus(QString::fromLatin1(t.bonus));
        topUp.setBonusPoints(QString::fromLatin1(t.points));
        topUp.setRemark(QString::fromUtf8(t.bonus[0] ? "充一千送二百" : ""));
        require(t.approve ? topUp.setApproved(true) : topUp.save(), dialogs, "会员充值单");
    }

    // A member with points enough for a frame and a calendar exchanges them.
    const QString member =
        dm.store().scalar(QStringLiteral("SELECT MIN(BM) FROM BM_KH WHERE SYJF >= 800")).toString();
    // MIN over no rows gives null and so an empty string; the redemption is then left out without
    // an error. The 800 points cover gift 01 at 500 and gift 02 at 300, as the demo studio defines
    // them.
    if (!member.isEmpty()) {
        context.clock.setFixed(today.addDays(-5));
        DocumentForm redemption(dm, dialogs, PointsRedemptionRules::type(),
                                std::make_unique<PointsRedemptionRules>());
        redemption.newDocument();
        require(redemption.counterpartEntered(member), dialogs, "兑换积分单");
        for (const char* gift : {"01", "02"})
            require(redemption.addProductLine(QString::fromLatin1(gift)), dialogs, "兑换积分单");
        redemption.setHeader(QStringLiteral("BZ"), QString::fromUtf8("积分兑换礼品"));
        require(redemption.Shtg(true), dialogs, "兑换积分单");
    }
    // Reached only when no check has thrown.
    tx.commit();
    // The context's clock is let go from the last fixed day.
    context.clock.release();
}
