// Start-up: one run per installation folder, the application title, the
// data module, the main window with its login, then the message loop.
#include "app/tform1.h"
#include "foundation/app_context.h"
#include "foundation/data_module.h"
#include "foundation/fonts.h"
#include "foundation/platform/single_instance.h"
#include "foundation/qt_translations.h"
#include "foundation/ui/guarded_application.h"
#include "foundation/ui/program_icon.h"
#include "foundation/ui/widget_user_dialogs.h"
#include "reports/report_table_printer.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
#if defined(Q_OS_LINUX)
    // Qt aborts while building the application object when it finds no display, so the test comes
    // before it. A set QT_QPA_PLATFORM skips the test, since a platform such as offscreen needs no
    // display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(
            "qinghe: 没有图形显示 (no display: neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
            "Start it from a desktop session, or under a virtual display: xvfb-run ./qinghe\n",
            stderr);
        return 1;
    }
#endif
    // Must exist before any widget, including the message boxes shown when the lock is refused.
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qinghe"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installChineseFontSubstitutes();
    // Qt's own dialogs speak Chinese too; without the file they stay English.
    const std::unique_ptr<QTranslator> qtTexts = qt_translations::chinese();
    // installTranslator takes no ownership. The pointer is declared after app, so the translator
    // is destroyed before the application.
    if (qtTexts)
        QApplication::installTranslator(qtTexts.get());
    else
        std::fprintf(stderr, "qinghe: Qt's Chinese translations are missing in %s\n",
                     qPrintable(qt_translations::folder()));
    QApplication::setWindowIcon(programIcon());

    const ProgramFolder folder = ProgramFolder::locate();
    // Declared before the data module and the window, so the lock object outlives both and stays
    // in scope until main returns.
    platform::SingleInstanceLock lock(folder.path());
    switch (lock.acquire()) {
    case platform::SingleInstanceLock::Result::Acquired:
        break;
    case platform::SingleInstanceLock::Result::HeldElsewhere:
        WidgetUserDialogs().inform(QStringLiteral("程序已运行！"), QStringLiteral("提示"));
        return 0;
    case platform::SingleInstanceLock::Result::Unavailable:
        // The two-argument arg fills both places in one pass, so a percent sign in the path is
        // left alone.
        WidgetUserDialogs().warn(
            QStringLiteral("无法在安装目录中建立运行锁文件“%1”，请检查该目录是否存在、可写。\n%2")
                .arg(QDir::toNativeSeparators(lock.lockFilePath()), lock.error()),
            QStringLiteral("提示"));
        return 1;
    }

    AppContext context(folder);
    TDM_CS dataModule(context);
    dataModule.setTablePrinter(std::make_unique<ReportTablePrinter>(dataModule));

    // The window keeps a reference to the data module, so it is declared later and destroyed
    // first.
    Tform1 mainWindow(dataModule);
    // The login runs its own event loop inside this call. Cancelling it ends the program with exit
    // code 0 before app.exec() starts.
    if (!mainWindow.runLogin())
        return 0;
    mainWindow.showMaximized();
    return app.exec();
}
