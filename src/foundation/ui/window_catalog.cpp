#include "foundation/ui/window_catalog.h"

#include "foundation/ui/tform1.h"
#include "maintenance/ui/tggmm.h"
#include "maintenance/ui/tggqx.h"

void registerWindows(Tform1& main)
{
    using Placement = CommandDispatcher::Placement;
    CommandDispatcher& d = main.dispatcher();
    TDM_CS& dm = main.dataModule();

    d.registerWindow(QStringLiteral("permissions"), Placement::Child, [&dm] { return new TGGQX(dm); });
    d.registerWindow(QStringLiteral("changePassword"), Placement::TopLevel,
                     [&dm, &main] { return new Tggmm(dm, &main); });
}
