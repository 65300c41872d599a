#include "setup/demo_documents.h"

#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "photoorders/demo_returns.h"
#include "setup/installer.h"

void addDemoDocuments(const ProgramFolder& folder, const QString& keyFile)
{
    try {
        AppContext context(folder, keyFile);
        TDM_CS dm(context);
        dm.openConnection();
        const auto manager =
            dm.store().firstRow(QStringLiteral("SELECT BM, MC, QXQT FROM BM_YG WHERE BM = '001'"));
        if (!manager)
            throw InstallError(QStringLiteral("演示数据中没有员工 001"));
        LoginState login;
        login.employeeCode = manager->value(0).toString();
        login.employeeName = manager->value(1).toString();
        login.otherPermissions = manager->value(2).toString();
        login.loggedIn = true;
        dm.setLogin(login);

        demo_returns::add(dm);
    } catch (const InstallError&) {
        throw;
    } catch (const StoreError& e) {
        throw InstallError(QStringLiteral("准备演示单据失败：%1").arg(e.message()));
    } catch (const std::exception& e) {
        throw InstallError(
            QStringLiteral("准备演示单据失败：%1").arg(QString::fromStdString(e.what())));
    }
}
