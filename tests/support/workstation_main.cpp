// qinghe-test-workstation: one workstation of the program as a process of its
// own, for the tests that run several of them on one store at once or kill
// one at a random moment. It logs in (the password comes from
// QINGHE_WORKSTATION_PASSWORD, never the command line), then runs its actions
// through the same logic classes the windows drive, `--rounds` times, and
// prints one line per outcome:
//
//   <step> <kind> <number> ok|failed <milliseconds> [the messages, " | " between]
//
// Usage: qinghe-test-workstation STORE [--login NAME] [--rounds N]
//                                [--lock-wait-ms MS] [--go-on-input] ACTION...
// --go-on-input waits for a line on stdin after the login, so that a test can
// line several workstations up. STORE is a SQLite data file or a postgresql:// address (as
// Default.ini names it). Actions:
//   receipt:PRODUCT:QUANTITY:PRICE[:cancel]  purchase receipt: save, approve (and cancel)
//   return:PRODUCT:QUANTITY:PRICE[:cancel]   purchase return
//   topup:MEMBER:AMOUNT[:cancel]             member top-up
//   payment:SUPPLIER[:cancel]                payment voucher settling all that the
//                                            supplier's approved documents owe
//   collect:MEMBER[:stored][:cancel]         receipt voucher settling all that the
//                                            member's open documents owe (from the
//                                            stored value with "stored")
//   order:MEMBER:PRODUCT:QUANTITY[:unpick|:unshoot]
//                                            photo order: save, appointment, shooting
//                                            and pickup, each paying part in cash
//                                            (then the pickup or the shooting undone)
//   salesreturn:MEMBER:PRODUCT:QUANTITY[:cancel]
//                                            sales return refunded in full
//   stocktake:PRODUCT:COUNT[:cancel]         stock-take of one product
//   income:AMOUNT, expense:AMOUNT            other income and expense documents
//   redeem:MEMBER:GIFT:QUANTITY[:cancel]     points redemption
//   hold:product|member:CODE:MS              a transaction that keeps the row (on
//                                            SQLite the file) for MS ms
// A new document kind is one more entry in kKinds.
#include "cash/income_expense_document.h"
#include "cash/settlement_documents.h"
#include "documents/document_form.h"
#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/login.h"
#include "foundation/user_dialogs.h"
#include "memberaccounts/member_topup.h"
#include "memberaccounts/points_redemption.h"
#include "photoorders/photo_order.h"
#include "photoorders/photo_order_stages.h"
#include "photoorders/sales_return.h"
#include "purchasing/purchase_documents.h"
#include "purchasing/stock_take.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

// Records what a user would have seen; every question is answered with its
// default (or yes), as a user who clicks through would.
class RecordingDialogs : public UserDialogs
{
public:
    void message(const QString& text, const QString&, Icon) override { texts << text; }
    void error(const QString& text) override { texts << text; }
    Answer askQuestion(const Question& question) override
    {
        texts << question.text;
        if (question.preferred)
            return *question.preferred;
        return question.buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList take()
    {
        QStringList all = texts;
        texts.clear();
        return all;
    }
    QStringList texts;
};

struct Workstation
{
    TDM_CS& dm;
    RecordingDialogs& dialogs;
};

void report(const char* step, const QString& kind, const QString& number, bool ok,
            const QElapsedTimer& timer, const QStringList& messages)
{
    std::printf("%s %s %s %s %lld %s\n", step, qPrintable(kind),
                qPrintable(number.isEmpty() ? QStringLiteral("-") : number), ok ? "ok" : "failed",
                static_cast<long long>(timer.elapsed()), qPrintable(messages.join(" | ")));
    std::fflush(stdout);
}

// Runs one step of a document and prints its outcome; false stops the action.
bool step(Workstation& w, const char* name, const QString& kind,
          const std::function<QString()>& number, const std::function<bool()>& action)
{
    QElapsedTimer timer;
    timer.start();
    w.dialogs.take();
    const bool ok = action();
    report(name, kind, number(), ok, timer, w.dialogs.take());
    return ok;
}

// The approval of a saved document, and its cancel when the action asks for it.
bool approveAndCancel(Workstation& w, const QString& kind, const std::function<QString()>& number,
                      const std::function<bool(bool)>& approve, bool cancel)
{
    if (!step(w, "approve", kind, number, [&] { return approve(true); }))
        return false;
    return !cancel || step(w, "cancel", kind, number, [&] { return approve(false); });
}

// A document of the DocumentForm family with one product line.
bool lineDocument(Workstation& w, const QString& kind, std::unique_ptr<DocumentForm> form,
                  const QStringList& args)
{
    if (args.size() < 3)
        return false;
    const auto quantity = Decimal::parse(args.at(1));
    const auto price = Decimal::parse(args.at(2));
    if (!quantity || !price)
        return false;
    const bool cancel = args.value(3) == QLatin1String("cancel");
    auto number = [&] { return form->number(); };
    if (!step(w, "save", kind, number, [&] {
            form->newDocument();
            return form->hasDocument() && form->addProductLine(args.at(0)) &&
                   form->editLine(0, QStringLiteral("SL"), QVariant::fromValue(*quantity)) &&
                   form->editLine(0, QStringLiteral("DJ"), QVariant::fromValue(*price)) &&
                   form->save();
        }))
        return false;
    return approveAndCancel(w, kind, number, [&](bool on) { return form->Shtg(on); }, cancel);
}

// A voucher filled with the counterpart's open documents, each settled in full.
bool settlement(Workstation& w, const QString& kind, std::unique_ptr<DocumentForm> form,
                const QStringList& args, SettlementRules* receipt = nullptr)
{
    if (args.isEmpty())
        return false;
    const bool cancel = args.contains(QStringLiteral("cancel"));
    auto number = [&] { return form->number(); };
    // Filled first: with nothing open there is no voucher to save.
    if (!step(w, "fill", kind, number, [&] {
            form->newDocument();
            return form->hasDocument() && form->counterpartEntered(args.at(0));
        }))
        return false;
    if (form->lines().rowCount() == 0)
        return true;
    if (receipt && args.contains(QStringLiteral("stored")))
        receipt->setUseStoredValue(*form, true);
    if (!step(w, "save", kind, number, [&] { return form->save(); }))
        return false;
    return approveAndCancel(w, kind, number, [&](bool on) { return form->Shtg(on); }, cancel);
}

bool topUp(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.size() < 2)
        return false;
    MemberTopUp t(w.dm, w.dialogs);
    const bool cancel = args.value(2) == QLatin1String("cancel");
    auto number = [&] { return t.number(); };
    if (!step(w, "save", kind, number, [&] {
            t.newDocument();
            return !t.number().isEmpty() &&
                   t.memberEntered(args.at(0)) == MemberTopUp::MemberSearch::Found &&
                   t.setAmount(args.at(1)) && t.save();
        }))
        return false;
    return approveAndCancel(w, kind, number, [&](bool on) { return t.setApproved(on); }, cancel);
}

// A photo order through its three paid stages, each paying part of what is
// due in cash through the checkout's confirmation, then perhaps undone.
bool photoOrder(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.size() < 3)
        return false;
    const auto quantity = Decimal::parse(args.at(2));
    if (!quantity)
        return false;
    PhotoOrderRules* rules = nullptr;
    std::unique_ptr<DocumentForm> form = PhotoOrderRules::createForm(w.dm, w.dialogs, &rules);
    PhotoOrderStages stages(*form, *rules, PhotoOrderStages::environmentOf(*form));
    std::optional<Decimal> offered;
    QObject::connect(&stages, &PhotoOrderStages::checkoutRequested,
                     [&offered](OrderStage, const Decimal& due) { offered = due; });
    auto number = [&] { return form->number(); };
    if (!step(w, "save", kind, number, [&] {
            if (!rules->newOrder(*form))
                return false;
            rules->customerPicked(*form, args.at(0));
            return form->addProductLine(args.at(1)) &&
                   form->editLine(0, QStringLiteral("SL"), QVariant::fromValue(*quantity)) &&
                   form->save();
        }))
        return false;
    // The first pass opens the checkout; its confirmation performs the stage.
    const auto pay = [&](OrderStage stage, const std::function<bool()>& run, int share) {
        offered.reset();
        if (!run() || !offered)
            return false;
        const Decimal amount =
            share == 1 ? *offered : (*offered / Decimal::fromInt(share)).roundedHalfAwayFromZero(2);
        stages.confirmCheckout(stage, {amount, QStringLiteral("现金"), amount, Decimal()});
        // Done when the stored order is in the stage's state.
        const StageButtons now = stages.buttons();
        return stage == OrderStage::Appointment ? now.cancelAppointment
               : stage == OrderStage::Shooting  ? now.pickup
                                                : now.reversePickup;
    };
    if (!step(w, "appoint", kind, number, [&] {
            return pay(
                OrderStage::Appointment, [&] { return stages.approveAppointment(); }, 3);
        }))
        return false;
    if (!step(w, "shoot", kind, number, [&] {
            return pay(
                OrderStage::Shooting, [&] { return stages.approveShooting(); }, 2);
        }))
        return false;
    if (!step(w, "pickup", kind, number, [&] {
            return pay(
                OrderStage::Pickup, [&] { return stages.confirmPickup(); }, 1);
        }))
        return false;
    const QString undo = args.value(3);
    if (undo == QLatin1String("unpick") || undo == QLatin1String("unshoot"))
        if (!step(w, "unpick", kind, number, [&] { return stages.reversePickup(); }))
            return false;
    if (undo == QLatin1String("unshoot"))
        return step(w, "unshoot", kind, number, [&] { return stages.cancelShooting(); });
    return true;
}

// A sales return of one product, refunded in full.
bool salesReturn(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.size() < 3)
        return false;
    const auto quantity = Decimal::parse(args.at(2));
    if (!quantity)
        return false;
    SalesReturnRules* rules = nullptr;
    std::unique_ptr<DocumentForm> form = SalesReturnRules::createForm(w.dm, w.dialogs, &rules);
    auto number = [&] { return form->number(); };
    if (!step(w, "save", kind, number, [&] {
            if (!rules->newReturn(*form))
                return false;
            rules->customerPicked(*form, args.at(0));
            return form->addProductLine(args.at(1)) &&
                   form->editLine(0, QStringLiteral("SL"), QVariant::fromValue(*quantity)) &&
                   form->save();
        }))
        return false;
    return approveAndCancel(w, kind, number, [&](bool on) { return rules->approve(*form, on); },
                            args.value(3) == QLatin1String("cancel"));
}

// A stock-take of one product counted at COUNT.
bool stockTake(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.size() < 2)
        return false;
    const auto counted = Decimal::parse(args.at(1));
    if (!counted)
        return false;
    DocumentForm form(w.dm, w.dialogs, StockTakeRules::type(), std::make_unique<StockTakeRules>());
    auto number = [&] { return form.number(); };
    if (!step(w, "save", kind, number, [&] {
            form.newDocument();
            return form.hasDocument() && form.addProductLine(args.at(0)) &&
                   form.editLine(0, QStringLiteral("XSL"), QVariant::fromValue(*counted)) &&
                   form.save();
        }))
        return false;
    return approveAndCancel(w, kind, number, [&](bool on) { return form.Shtg(on); },
                            args.value(2) == QLatin1String("cancel"));
}

// Other income or an expense: one saved row.
bool incomeOrExpense(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.isEmpty())
        return false;
    IncomeExpenseDocument d(w.dm, w.dialogs,
                            kind == QLatin1String("income") ? IncomeExpenseDocument::Kind::Income
                                                            : IncomeExpenseDocument::Kind::Expense);
    auto number = [&] { return d.number(); };
    return step(w, "save", kind, number, [&] {
        d.newDocument();
        d.setItem(QStringLiteral("杂项"));
        return !d.number().isEmpty() && d.setAmount(args.at(0)) && d.save();
    });
}

// A points redemption of a gift.
bool redemption(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.size() < 3)
        return false;
    const auto quantity = Decimal::parse(args.at(2));
    if (!quantity)
        return false;
    DocumentForm form(w.dm, w.dialogs, PointsRedemptionRules::type(),
                      std::make_unique<PointsRedemptionRules>());
    auto number = [&] { return form.number(); };
    if (!step(w, "save", kind, number, [&] {
            form.newDocument();
            return form.hasDocument() && form.counterpartEntered(args.at(0)) &&
                   form.setLineProduct(form.insertLine(), args.at(1)) &&
                   form.editLine(0, QStringLiteral("SL"), QVariant::fromValue(*quantity)) &&
                   form.save();
        }))
        return false;
    return approveAndCancel(w, kind, number, [&](bool on) { return form.Shtg(on); },
                            args.value(3) == QLatin1String("cancel"));
}

// Another workstation in the middle of a long approval: it keeps a product's
// or a member's row (on SQLite the whole file) for a while.
bool hold(Workstation& w, const QString& kind, const QStringList& args)
{
    if (args.size() < 3)
        return false;
    const QString table = args.at(0) == QLatin1String("member")    ? QStringLiteral("BM_KH")
                          : args.at(0) == QLatin1String("product") ? QStringLiteral("BM_SP")
                                                                   : QString();
    if (table.isEmpty())
        return false;
    Store& store = w.dm.store();
    QElapsedTimer timer;
    timer.start();
    try {
        Transaction tx(store);
        store.execute(QStringLiteral("UPDATE %1 SET BZ = BZ WHERE BM = ?").arg(table),
                      {args.at(1)});
        report("hold", kind, args.at(1), true, timer, {});
        QThread::msleep(args.at(2).toULong());
    } catch (const StoreError& e) {
        report("hold", kind, args.at(1), false, timer, {e.message()});
        return false;
    }
    return true;
}

using Runner = std::function<bool(Workstation&, const QString&, const QStringList&)>;

struct Kind
{
    const char* name;
    Runner run;
};

const QList<Kind>& kinds()
{
    static const QList<Kind> all{
        {"receipt",
         [](Workstation& w, const QString& kind, const QStringList& args) {
             return lineDocument(w, kind,
                                 std::make_unique<DocumentForm>(
                                     w.dm, w.dialogs, PurchaseRules::receiptType(),
                                     std::make_unique<PurchaseRules>(PurchaseRules::Kind::Receipt)),
                                 args);
         }},
        {"return",
         [](Workstation& w, const QString& kind, const QStringList& args) {
             return lineDocument(w, kind,
                                 std::make_unique<DocumentForm>(
                                     w.dm, w.dialogs, PurchaseRules::returnType(),
                                     std::make_unique<PurchaseRules>(PurchaseRules::Kind::Return)),
                                 args);
         }},
        {"topup", topUp},
        {"payment",
         [](Workstation& w, const QString& kind, const QStringList& args) {
             return settlement(w, kind,
                               std::make_unique<DocumentForm>(w.dm, w.dialogs,
                                                              SettlementRules::paymentType(),
                                                              std::make_unique<SettlementRules>()),
                               args);
         }},
        {"collect",
         [](Workstation& w, const QString& kind, const QStringList& args) {
             auto rules = std::make_unique<SettlementRules>(SettlementRules::Kind::Receipt);
             SettlementRules* r = rules.get();
             return settlement(w, kind,
                               std::make_unique<DocumentForm>(w.dm, w.dialogs,
                                                              SettlementRules::receiptType(),
                                                              std::move(rules)),
                               args, r);
         }},
        {"order", photoOrder},
        {"salesreturn", salesReturn},
        {"stocktake", stockTake},
        {"income", incomeOrExpense},
        {"expense", incomeOrExpense},
        {"redeem", redemption},
        {"hold", hold},
    };
    return all;
}

int usage()
{
    std::fprintf(stderr, "usage: qinghe-test-workstation STORE [--login NAME] [--rounds N] "
                         "[--lock-wait-ms MS] [--go-on-input] ACTION...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString target = args.takeFirst();
    QString loginName = QStringLiteral("sa");
    int rounds = 1;
    int lockWait = -1;
    bool goOnInput = false;
    QStringList actions;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--login") && !args.isEmpty())
            loginName = args.takeFirst();
        else if (arg == QLatin1String("--rounds") && !args.isEmpty())
            rounds = args.takeFirst().toInt();
        else if (arg == QLatin1String("--lock-wait-ms") && !args.isEmpty())
            lockWait = args.takeFirst().toInt();
        else if (arg == QLatin1String("--go-on-input"))
            goOnInput = true;
        else if (arg.startsWith(u'-'))
            return usage();
        else
            actions << arg;
    }

    // A program folder of its own: its Default.ini names the shared store.
    QTemporaryDir folderDir;
    const ProgramFolder folder(folderDir.path());
    AppContext context(folder, folderDir.filePath(QStringLiteral("config/secret.key")));
    context.settings.setValue(keys::DbUsePath, QStringLiteral("T"));
    context.settings.setValue(keys::DbPath, target);
    TDM_CS dm(context);
    RecordingDialogs dialogs;
    Workstation w{dm, dialogs};

    QElapsedTimer timer;
    timer.start();
    Login login(dm, dialogs);
    login.loginName = loginName;
    login.password = qEnvironmentVariable("QINGHE_WORKSTATION_PASSWORD");
    const bool in = login.attempt() == Login::Outcome::Accepted;
    if (in && lockWait >= 0)
        dm.store().setLockWait(lockWait);
    report("login", loginName, QString(), in, timer, dialogs.take());
    if (!in)
        return 1;
    if (goOnInput) {
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
    }

    bool allOk = true;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& action : actions) {
            QStringList parts = action.split(u':');
            const QString kind = parts.takeFirst();
            const auto found = std::find_if(kinds().begin(), kinds().end(), [&](const Kind& k) {
                return kind == QLatin1String(k.name);
            });
            if (found == kinds().end()) {
                std::fprintf(stderr, "unknown action %s\n", qPrintable(action));
                return 2;
            }
            allOk = found->run(w, kind, parts) && allOk;
        }
    }
    std::printf("done\n");
    std::fflush(stdout);
    return allOk ? 0 : 1;
}
