#include "foundation/ui/window_catalog.h"

#include "foundation/ui/tform1.h"
#include "maintenance/backup.h"
#include "maintenance/ui/backup_dialogs.h"
#include "maintenance/ui/tbmsz.h"
#include "maintenance/ui/tggmm.h"
#include "maintenance/ui/tggqx.h"
// Products, categories and packages
#include "foundation/ui/progress_window.h"
#include "masterdata/ui/tbm_splb.h"
#include "masterdata/ui/tbm_tp.h"
#include "masterdata/ui/tbm_tx.h"
#include "masterdata/ui/tbm_txlb.h"
#include "masterdata/ui/tformsp.h"
#include "masterdata/ui/txspx.h"
#include "masterdata/ui/txzsp.h"

void registerWindows(Tform1& main)
{
    using Placement = CommandDispatcher::Placement;
    CommandDispatcher& d = main.dispatcher();
    TDM_CS& dm = main.dataModule();

    d.registerAction(QStringLiteral("backup"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).backupOnDemand(dialogs);
    });
    d.registerAction(QStringLiteral("restore"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).restore(dialogs);
        main.refreshCompany();
    });
    d.registerAction(QStringLiteral("compact"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).compact(dialogs);
    });
    main.setCloseGuard([&dm, &main] {
        BackupDialogs dialogs(&main);
        return Backup(dm).confirmClose(dialogs);
    });

    d.registerWindow(QStringLiteral("permissions"), Placement::Child, [&dm] { return new TGGQX(dm); });
    d.registerWindow(QStringLiteral("systemSettings"), Placement::Child, [&dm] { return new TBMSZ(dm); });
    d.registerWindow(QStringLiteral("changePassword"), Placement::TopLevel,
                     [&dm, &main] { return new Tggmm(dm, &main); });

    // --- Products, categories and packages ---
    // The picture window and the two product pickers are made once and reused.
    if (!main.shared().get<ProgressWindow>())
        main.shared().add(new ProgressWindow(&main));
    main.shared().add(new TBM_TP(dm, &main));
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
}
