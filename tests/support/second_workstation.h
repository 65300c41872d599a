#pragma once

#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "support/scripted_user_dialogs.h"

namespace testsupport {

/// Another program on the same store: its own data module and connection,
/// logged in as the fixtures' manager 001 "张经理" with the unapprove right.
struct SecondWorkstation
{
    explicit SecondWorkstation(AppContext& context) : dm(context)
    {
        dm.openConnection();
        LoginState state;
        state.employeeCode = QStringLiteral("001");
        state.employeeName = QStringLiteral("张经理");
        state.otherPermissions = QStringLiteral("QX-12,");
        state.loggedIn = true;
        dm.setLogin(state);
    }
    TDM_CS dm;
    ScriptedUserDialogs dialogs;
};

} // namespace testsupport
