/*
 * Connects command ids to what they start: actions that run at once, and factories that build a
 * window when the dispatcher calls them. The shared pickers are the exception, since they are
 * constructed right here and filed by class for other windows to find. The stored lambdas refer to
 * the main window and the data module, so both must be alive whenever a command runs.
 */
#include "foundation/ui/window_catalog.h"

#include "foundation/ui/tform1.h"
#include "maintenance/backup.h"
#include "maintenance/ui/backup_dialogs.h"
#include "maintenance/ui/tbmsz.h"
#include "maintenance/ui/tggmm.h"
#include "maintenance/ui/tggqx.h"
#include "maintenance/ui/tsjfx.h"
#include "masterdata/ui/tbm_ghs.h"
#include "masterdata/ui/tbm_gsxx.h"
#include "masterdata/ui/tbm_yg.h"
#include "masterdata/ui/tbmxm.h"
#include "masterdata/ui/tjfsp.h"
#include "masterdata/ui/txz_xm.h"
#include "masterdata/ui/txzghs.h"
#include "masterdata/ui/txzjfsp.h"

void registerWindows(Tform1& main)
{
    using Placement = CommandDispatcher::Placement;
    CommandDispatcher& d = main.dispatcher();
    // A lambda that captures this reference by reference is bound to the data module itself, so it
    // stays valid after this function returns.
    TDM_CS& dm = main.dataModule();

    d.registerAction(QStringLiteral("backup"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).backupOnDemand(dialogs);
    });
    d.registerAction(QStringLiteral("restore"), [&dm, &main] {
        BackupDialogs dialogs(&main);
        Backup(dm).restore(dialogs);
        // The restored data may hold another company row, so banner and background are read again
        // after every return from restore().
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

    d.registerWindow(QStringLiteral("permissions"), Placement::Child,
                     [&dm] { return new TGGQX(dm); });
    d.registerWindow(QStringLiteral("systemSettings"), Placement::Child,
                     [&dm] { return new TBMSZ(dm); });
    d.registerWindow(QStringLiteral("changePassword"), Placement::TopLevel,
                     [&dm, &main] { return new Tggmm(dm, &main); });

    // Employees, suppliers, company, points products, income/expense items
    // and their pickers; the data analysis tool opened from the company window.
    main.shared().add(new Txzghs(dm, &main));
    // add() keeps only a QPointer under the static class: get() gives null once the window is
    // destroyed, and a second add() of the same class would replace the entry.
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
}
