/*
 * Fills the main window's dispatcher with a factory or an action for each command name, and its
 * shared store with the dialogs that are built once. The shared dialogs are constructed while
 * registration runs; the factories are lambdas that build a window when they are called later.
 * What windows need from each other travels as callbacks: a bundle of pickers for the document
 * windows and an opener for the query windows. These callbacks look up their target at the moment
 * of the call, by class in the shared store or by command name in the dispatcher. The lambdas
 * refer to the main window and its data module, so both have to outlive the registrations.
 */
#include "app/window_catalog.h"

#include "app/tform1.h"
#include "cash/ui/income_expense_window.h"
#include "cash/ui/tfkd.h"
#include "cash/ui/tskd.h"
#include "foundation/ui/progress_window.h"
#include "maintenance/backup.h"
#include "maintenance/ui/backup_dialogs.h"
#include "maintenance/ui/tcsh.h"
#include "maintenance/ui/tczrz.h"
#include "maintenance/ui/tdrdc.h"
#include "maintenance/ui/tbmsz.h"
#include "maintenance/ui/tggmm.h"
#include "maintenance/ui/tggqx.h"
#include "maintenance/ui/tztsj.h"
#include "maintenance/ui/tsjfx.h"
#include "masterdata/ui/tbm_ghs.h"
#include "masterdata/ui/tbm_gsxx.h"
#include "masterdata/ui/tbm_kh.h"
#include "masterdata/ui/tbm_khjb.h"
#include "masterdata/ui/tbm_splb.h"
#include "masterdata/ui/tbm_tp.h"
#include "masterdata/ui/tbm_tx.h"
#include "masterdata/ui/tbm_txlb.h"
#include "masterdata/ui/tbm_yg.h"
#include "masterdata/ui/tbmxm.h"
#include "masterdata/ui/tformsp.h"
#include "masterdata/ui/tjfsp.h"
#include "masterdata/ui/ttjkh.h"
#include "masterdata/ui/txspx.h"
#include "masterdata/ui/txz_xm.h"
#include "masterdata/ui/txzghs.h"
#include "masterdata/ui/txzjfsp.h"
#include "masterdata/ui/txzkh.h"
#include "masterdata/ui/txzsp.h"
#include "memberaccounts/ui/tczd.h"
#include "memberaccounts/ui/tdxjfd.h"
#include "photoorders/ui/txtd.h"
#include "photoorders/ui/txsd.h"
#include "photoorders/ui/txsdjz.h"
#include "purchasing/ui/purchase_window.h"
#include "purchasing/ui/tkc_kcdtb.h"
#include "purchasing/ui/tpdd.h"
#include "queries/ui/document_query_window.h"
#include "queries/ui/photo_order_reminder_windows.h"
#include "queries/ui/tbblr.h"
#include "queries/ui/tbbrb.h"
#include "queries/ui/tbbxsdhz.h"
#include "queries/ui/tbbxsdmxtj.h"
#include "queries/ui/tjbjz.h"
#include "reminders/ui/tbbhqtx.h"
#include "reminders/ui/tsrtx.h"
#include "reminders/ui/txftx.h"
#include "sms/ui/tdx_qf.h"

#include <QLineEdit>

namespace {

// The pickers the document windows show, for their caller tags.
DocumentPickers documentPickers(Tform1& main)
{
    // The callbacks hold nothing but a reference to the main window and fetch their dialog when
    // they run. This function may therefore be called before or after the dialogs are added, and a
    // dialog that is absent turns the call into a no-op.
    DocumentPickers pickers;
    pickers.products = [&main](const QString& tag) {
        if (TXZSP* picker = main.shared().get<TXZSP>())
            picker->execFor(tag);
    };
    // The typed text and the stock filter are handed through with the tag, so the search itself is
    // Txspx's work and not the document window's.
    pickers.matches = [&main](const QString& tag, const QString& typed, bool onlyInStock) {
        if (Txspx* picker = main.shared().get<Txspx>())
            picker->showMatches(tag, typed, onlyInStock);
    };
    // Txzghs is the default counterpart picker. registerWindows copies the bundle and puts Txzkh
    // in its place for the windows whose counterpart is a member.
    pickers.counterpart = [&main](const QString& tag) {
        if (Txzghs* picker = main.shared().get<Txzghs>())
            picker->pick(tag);
    };
    return pickers;
}

// A query window opens a stored document: the document's command, then its
// number written into that window's number box, which loads it.
DocumentOpener documentOpener(Tform1& main)
{
    // The lambda captures the main window by reference and is copied into each window that gets
    // it, so a copy is usable for as long as the main window exists.
    return [&main](const QString& command, const QString& number) {
        // The command has to run before the lookup: it is what brings the window up, and
        // openWindow then finds it under the same name. If no window is there afterwards, the
        // number is dropped.
        main.runCommand(command);
        QWidget* window = main.dispatcher().openWindow(command);
        if (!window)
            return;
        // DocumentWindow classes take the number through openNumber. The return keeps such a
        // window from also getting the text through its number box, which would load the document
        // a second time.
        if (auto* document = qobject_cast<DocumentWindow*>(window)) {
            document->openNumber(number);
            return;
        }
        // Other windows are reached by the object name of their number box. Renaming Edit_id in
        // one of them compiles, but then the window opens without its document.
        if (auto* box = window->findChild<QLineEdit*>(QStringLiteral("Edit_id")))
            box->setText(number);
    };
}

} // namespace

// The command strings are the keys that tie a caller to a window, and some are used again inside
// this function: "bulkSms" by the greeting starter, "operationsLogWindow" by the log action. A
// rename has to cover these uses too, since the compiler doesn't compare them.
void registerWindows(Tform1& main)
{
    using Placement = CommandDispatcher::Placement;
    // The lambdas below capture main and dm by reference and run long after this function has
    // returned. That works because both names are themselves references: a capture binds to the
    // object behind them, not to the local name. The same is not true of plain locals such as
    // pickers and opener, which must be captured by value.
    CommandDispatcher& d = main.dispatcher();
    TDM_CS& dm = main.dataModule();

    // --- Windows made once and reused as dialogs ---
    main.shared().add(new ProgressWindow(&main));

    // --- System maintenance ---
    d.registerAction(QStringLiteral("backup"), [&dm, &main] {
        // The dialogs object lives on the stack for one run of the action, so the backup must be
        // finished with it when the call returns. The same pattern serves restore, compact and the
        // close guard.
        BackupDialogs dialogs(&main);
        Backup(dm).backupOnDemand(dialogs);
    });
    d.registerAction(QStringLiteral("restore"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).restore(dialogs);
        // Runs after the restore returns, without looking at a result, because the data behind the
        // company shown in the main window may have been replaced.
        main.refreshCompany();
    });
    d.registerAction(QStringLiteral("compact"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).compact(dialogs);
    });
    // Unlike the actions, the guard gives an answer back: the result of confirmClose goes to the
    // main window unchanged.
    main.setCloseGuard([&dm, &main] {
        BackupDialogs dialogs(&main);
        return Backup(dm).confirmClose(dialogs);
    });
    // Factories for TopLevel windows pass the main window as a pointer in the last argument. Those
    // for Child windows pass no such pointer, and take main by reference where the window needs
    // it.
    d.registerWindow(QStringLiteral("initialization"), Placement::TopLevel,
                     [&dm, &main] { return new Tcsh(dm, &main); });
    d.registerWindow(QStringLiteral("accountSetUpgrade"), Placement::TopLevel,
                     [&dm, &main] { return new Tztsj(dm, &main); });
    d.registerWindow(QStringLiteral("importExport"), Placement::TopLevel,
                     [&dm, &main] { return new Tdrdc(dm, &main); });
    d.registerWindow(QStringLiteral("permissions"), Placement::Child,
                     [&dm] { return new TGGQX(dm); });
    d.registerWindow(QStringLiteral("systemSettings"), Placement::Child,
                     [&dm] { return new TBMSZ(dm); });
    // The log's window opens for the administrator only.
    d.registerWindow(QStringLiteral("operationsLogWindow"), Placement::Child,
                     [&dm] { return new TCZRZ(dm); });
    // One window, two commands: this action asks mayOpen first and then runs the window's own
    // command. The check belongs to "operationsLog", so that is the name for a menu item to use.
    d.registerAction(QStringLiteral("operationsLog"), [&dm, &main] {
        WidgetUserDialogs dialogs(&main);
        if (OperationsLog::mayOpen(dm, dialogs))
            main.dispatcher().run(QStringLiteral("operationsLogWindow"));
    });
    d.registerWindow(QStringLiteral("changePassword"), Placement::TopLevel,
                     [&dm, &main] { return new Tggmm(dm, &main); });

    // --- Members and member levels, the quick add member dialog and the member picker ---
    d.registerWindow(QStringLiteral("memberLevels"), Placement::Child,
                     [&dm] { return new TBM_KHJB(dm); });
    d.registerWindow(QStringLiteral("members"), Placement::Child,
                     [&dm, &main] { return new TBM_KH(dm, main); });
    // Kept in the shared store because several windows reach this dialog: the member picker and
    // the search callback further down both fetch it by class.
    main.shared().add(new Txzkh(dm, &main));
    main.shared().add(new TTJKH(dm, main));

    // --- Products, categories and packages; the picture window and the product pickers ---
    main.shared().add(new TBM_TP(dm, &main));
    // The store is asked by class, so one instance serves the document windows. The tag passed on
    // each call tells it for whom it is picking.
    main.shared().add(new TXZSP(dm, main));
    main.shared().add(new Txspx(dm, &main));
    d.registerWindow(QStringLiteral("productCategories"), Placement::Child,
                     [&dm] { return new TBM_SPLB(dm); });
    d.registerWindow(QStringLiteral("products"), Placement::Child,
                     [&dm, &main] { return new TFormSP(dm, main); });
    d.registerWindow(QStringLiteral("packages"), Placement::Child,
                     [&dm] { return new TBM_TXLB(dm); });
    d.registerWindow(QStringLiteral("packageContents"), Placement::Child,
                     [&dm, &main] { return new TBM_TX(dm, main); });

    // --- Employees, suppliers, company, points products, income/expense items and
    // their pickers; the data analysis tool opened from the company window ---
    main.shared().add(new Txzghs(dm, &main));
    main.shared().add(new TXZJFSP(dm, &main));
    main.shared().add(new Txz_xm(dm, &main));
    main.shared().add(new TSJFX(dm, &main));
    d.registerWindow(QStringLiteral("company"), Placement::Child,
                     [&dm, &main] { return new TBM_GSXX(dm, main); });
    d.registerWindow(QStringLiteral("employees"), Placement::Child,
                     [&dm] { return new TBM_YG(dm); });
    d.registerWindow(QStringLiteral("suppliers"), Placement::Child,
                     [&dm] { return new TBM_GHS(dm); });
    d.registerWindow(QStringLiteral("pointsProducts"), Placement::Child,
                     [&dm] { return new TJFSP(dm); });
    d.registerWindow(QStringLiteral("incomeExpenseItems"), Placement::Child,
                     [&dm] { return new TBMXM(dm); });

    // --- Photo orders: the checkout dialog, made once and reused ---
    main.shared().add(new TXSDJZ(&main));

    // --- Purchasing and stock ---
    const DocumentPickers pickers = documentPickers(main);
    d.registerWindow(QStringLiteral("purchaseReceipt"), Placement::Child,
                     [&main, pickers] { return new Trkd(main, pickers); });
    d.registerWindow(QStringLiteral("purchaseReturn"), Placement::Child,
                     [&main, pickers] { return new Tthd(main, pickers); });
    d.registerWindow(QStringLiteral("stockTake"), Placement::Child,
                     [&main, pickers] { return new Tpdd(main, pickers); });
    d.registerWindow(QStringLiteral("stockList"), Placement::Child,
                     [&main] { return new TKC_KCDTB(main); });

    // --- Reminders ---
    // The birthday and churn reminders are made at start-up with their lists
    // and only hidden when closed.
    TSRTX* birthdays = main.shared().add(new TSRTX(dm, &main));
    // The day's greeting goes out through the bulk SMS window's "查询并发送".
    birthdays->setGreetingStarter([&main] {
        // The window is opened first and then looked up. qobject_cast yields null both for a
        // missing window and for one of another class, so nothing is sent unless the bulk window
        // is really there.
        main.runCommand(QStringLiteral("bulkSms"));
        if (auto* sms =
                qobject_cast<TDX_QF*>(main.dispatcher().openWindow(QStringLiteral("bulkSms"))))
            sms->queryAndSend();
    });
    // Registered as an action and not as a window, because the reminder already exists: the
    // command shows that one object again instead of building a new one.
    d.registerAction(QStringLiteral("birthdayReminder"), [&main] {
        if (TSRTX* reminder = main.shared().get<TSRTX>())
            reminder->showReminder();
    });
    main.shared().add(new TXFTX(dm, &main));
    d.registerAction(QStringLiteral("churnReminder"), [&main] {
        if (TXFTX* reminder = main.shared().get<TXFTX>())
            reminder->showReminder();
    });
    d.registerWindow(QStringLiteral("bulkSms"), Placement::Child,
                     [&dm, &main] { return new TDX_QF(dm, main); });
    d.registerWindow(QStringLiteral("weddingReminder"), Placement::Child,
                     [&dm, &main] { return new TBBHQTX(dm, main); });

    // --- Cash documents ---
    DocumentPickers memberPickers = pickers;
    // Only the counterpart callback changes in this copy; products and matches stay as they were.
    // The original bundle keeps Txzghs for the purchase windows and the payment voucher.
    memberPickers.counterpart = [&main](const QString& tag) {
        if (Txzkh* picker = main.shared().get<Txzkh>())
            picker->choose(tag);
    };
    d.registerWindow(QStringLiteral("receiptVoucher"), Placement::Child,
                     [&main, memberPickers] { return new Tskd(main, memberPickers); });
    // --- Photo orders ---
    d.registerWindow(QStringLiteral("photoOrder"), Placement::Child,
                     [&main, memberPickers] { return new Txsd(main, memberPickers); });
    // The counterpart callback has room for a tag alone. The sales return also passes a search
    // text, so it gets this second callback next to its pickers.
    const auto chooseMember = [&main](const QString& tag, const QString& search) {
        if (Txzkh* picker = main.shared().get<Txzkh>())
            picker->choose(tag, search);
    };
    d.registerWindow(QStringLiteral("salesReturn"), Placement::Child,
                     [&main, memberPickers, chooseMember] {
                         return new Txtd(main, memberPickers, chooseMember);
                     });
    // Takes the unchanged bundle, since a payment's counterpart is stored in BM_GHS (see
    // SettlementRules::paymentType) and not among the members.
    d.registerWindow(QStringLiteral("paymentVoucher"), Placement::Child,
                     [&main, pickers] { return new Tfkd(main, pickers); });
    d.registerWindow(QStringLiteral("otherIncome"), Placement::Child,
                     [&main] { return new TSRD(main); });
    d.registerWindow(QStringLiteral("expense"), Placement::Child,
                     [&main] { return new TZCD(main); });

    // --- Member account documents ---
    d.registerWindow(QStringLiteral("memberTopUp"), Placement::Child,
                     [&main] { return new TCZD(main); });
    // The gifts of a redemption come from the points-product picker.
    DocumentPickers redemptionPickers = memberPickers;
    // The caller's tag is ignored and the fixed PickerTag is sent instead, so the choice comes
    // back under the tag of the redemption rules.
    redemptionPickers.products = [&main](const QString&) {
        if (TXZJFSP* picker = main.shared().get<TXZJFSP>())
            picker->pick(QString::fromLatin1(PointsRedemptionRules::PickerTag));
    };
    // Cleared so that typed text doesn't bring up ordinary products from Txspx. The callback is
    // empty from here on and has to be tested before it is called.
    redemptionPickers.matches = nullptr;
    d.registerWindow(QStringLiteral("pointsRedemption"), Placement::Child,
                     [&main, redemptionPickers] { return new TDXJFD(main, redemptionPickers); });
    // --- Document queries, the shooting and pickup reminders, the progress query ---
    const DocumentOpener opener = documentOpener(main);
    // One window class serves the whole list, with the member as its description, so a new entry
    // gets its command here without another line. The member is captured by value because the loop
    // variable is gone by the time a factory runs.
    for (const QueryMember& member : querymembers::all())
        d.registerWindow(member.command, Placement::Child, [&main, opener, member] {
            return new DocumentQueryWindow(main, member, opener);
        });
    // Both reminders are the same class, told apart by the Kind argument; each has its own command
    // and so its own window.
    d.registerWindow(QStringLiteral("shootingReminder"), Placement::Child, [&main, opener] {
        return new TbbxsdReminder(main, PhotoOrderReminder::Kind::Shooting, opener);
    });
    d.registerWindow(QStringLiteral("pickupReminder"), Placement::Child, [&main, opener] {
        return new TbbxsdReminder(main, PhotoOrderReminder::Kind::Pickup, opener);
    });
    d.registerWindow(QStringLiteral("progressQuery"), Placement::Child,
                     [&main, opener] { return new TbbxsdJD(main, opener); });

    // --- Computed reports ---
    d.registerWindow(QStringLiteral("profitQuery"), Placement::Child,
                     [&dm, &main] { return new Tbblr(dm, main); });
    d.registerWindow(QStringLiteral("cashDailyReport"), Placement::Child,
                     [&dm, &main] { return new Tbbrb(dm, main); });
    d.registerWindow(QStringLiteral("performanceSummary"), Placement::Child,
                     [&dm, &main] { return new Tbbxsdhz(dm, main); });
    d.registerWindow(QStringLiteral("salesRanking"), Placement::Child,
                     [&dm, &main] { return new Tbbxsdmxtj(dm, main); });
    d.registerWindow(QStringLiteral("shiftCashUp"), Placement::Child,
                     [&dm, &main] { return new Tjbjz(dm, main); });
}
