// qinghe-setup: lays out an installation folder and prepares its data.
#include "foundation/fonts.h"
#include "foundation/program_folder.h"
#include "foundation/secrets.h"
#include "foundation/ui/widget_user_dialogs.h"
#include "reports/engine/sample_data.h"
#include "reports/engine/template_file.h"
#include "setup/installer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

// Chooses one of four jobs, tested in this order: render a template to PDF, lay out a folder at a
// first start, store only the SMS password in an installed folder, or run a full installation.
// Returns 0 on success, 1 when the job fails and 2 for the usage errors checked here;
// parser.process ends the program by itself for --help and unknown options.
int main(int argc, char** argv)
{
    // The pictures are drawn without a screen; only the first start of a
    // packaged installation says on the screen where its folder went.
    bool firstStart = false;
    // Looked up by hand because the answer is needed before QApplication exists, and the parser
    // runs only after it.
    for (int i = 1; i < argc; ++i)
        firstStart = firstStart || qstrcmp(argv[i], "--first-start") == 0;
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // QApplication reads this variable in its constructor, so it has to be set before. A value
    // from the environment wins; otherwise only a first start with a display gets a real platform,
    // and a --render run on a desktop is still offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !(firstStart && display))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Asks Qt which platform was really loaded, since the environment may have forced offscreen
    // even at a first start. A message box there would wait for a click nobody can make.
    const bool onScreen =
        firstStart && QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal");
    // The name the command line parser signs its messages with.
    QGuiApplication::setApplicationName(QStringLiteral("qinghe-setup"));
    // Done before anything is drawn or shown, because the studio name in the pictures and the
    // message texts are Chinese.
    installChineseFontSubstitutes();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("青禾影楼收费管理系统 安装工具"));
    parser.addHelpOption();
    const QCommandLineOption installOption(QStringLiteral("install"),
                                           QStringLiteral("Lay out the installation folder DIR."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("Prepare the PostgreSQL database postgresql://user@host:port/dbname "
                       "instead of the data file data/data.db."),
        QStringLiteral("URL"));
    const QCommandLineOption passwordStdinOption(
        QStringLiteral("database-password-stdin"),
        QStringLiteral(
            "Read the PostgreSQL password from the first line of standard input and keep "
            "it, protected, in Installation.ini."));
    const QCommandLineOption smsPasswordOption(
        QStringLiteral("sms-password-stdin"),
        QStringLiteral("Read the SMS gateway's default password from standard input (the line "
                       "after the database password when both are read) and keep it, "
                       "protected, in Installation.ini. On a folder already installed only "
                       "the password is written."));
    const QCommandLineOption joinOption(
        QStringLiteral("join"),
        QStringLiteral("With --database: set up another workstation on an already prepared "
                       "PostgreSQL database (nothing in the database is changed)."));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Add a sample studio to the new data."));
    // The default makes value() return small when the option is absent, while isSet() stays false;
    // so --demo-size small turns the demo on, and leaving it out does not.
    const QCommandLineOption demoSizeOption(
        QStringLiteral("demo-size"),
        QStringLiteral("The sample studio: small (default); large, ten years of a busy studio "
                       "(50,000 members, 5,000 products, 200,000 photo orders with 1,000,000 "
                       "lines and the purchases, vouchers, top-ups and returns to match); or "
                       "twenty-years, twenty years of it (400,000 photo orders with about "
                       "2,000,000 lines). Implies --demo."),
        QStringLiteral("SIZE"), QStringLiteral("small"));
    const QCommandLineOption adminOption(
        QStringLiteral("admin-password"),
        QStringLiteral("The administrator's initial password (default: a random one)."),
        QStringLiteral("PASSWORD"));
    const QCommandLineOption renderOption(
        QStringLiteral("render"),
        QStringLiteral("Render the print template FILE with made-up data for its datasets and "
                       "variables (needs --out)."),
        QStringLiteral("FILE"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("The PDF that --render writes."),
                                       QStringLiteral("FILE.pdf"));
    const QCommandLineOption rowsOption(
        QStringLiteral("rows"), QStringLiteral("Rows of made-up data for --render (default 12)."),
        QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption firstStartOption(
        QStringLiteral("first-start"),
        QStringLiteral("With --install: the first start of a packaged installation. Lays out DIR "
                       "only when it holds no installation yet, and says where (in a message "
                       "box too when there is a display); does nothing otherwise."));
    // Registered so that the parser accepts it and lists it in the help; the code below goes by
    // the firstStart flag found earlier.
    parser.addOption(firstStartOption);
    parser.addOptions({installOption, databaseOption, passwordStdinOption, smsPasswordOption,
                       joinOption, demoOption, demoSizeOption, adminOption, renderOption, outOption, rowsOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Comes before the --install check, because rendering needs no installation folder and touches
    // none.
    if (parser.isSet(renderOption)) {
        if (!parser.isSet(outOption)) {
            err << "qinghe-setup: --render needs --out FILE.pdf\n";
            return 2;
        }
        bool ok = false;
        // The default 12 passes through here as well. 0 is accepted; -1 and abc end with exit code
        // 2.
        const int rows = parser.value(rowsOption).toInt(&ok);
        if (!ok || rows < 0) {
            err << "qinghe-setup: --rows needs a number\n";
            return 2;
        }
        // A failure can arrive in two ways, as false with the reason in why or as a TemplateError,
        // and both end with exit code 1.
        try {
            QString why;
            if (!renderTemplateSample(parser.value(renderOption), parser.value(outOption), &why,
                                      rows)) {
                err << "qinghe-setup: " << why << "\n";
                return 1;
            }
            out << parser.value(outOption) << "\n";
            return 0;
        } catch (const TemplateError& e) {
            err << "qinghe-setup: " << e.message() << "\n";
            return 1;
        }
    }
    if (!parser.isSet(installOption)) {
        err << "qinghe-setup: --install DIR (or --render FILE --out FILE.pdf) is required\n"
            << parser.helpText();
        return 2;
    }

    InstallOptions options;
    options.folder = parser.value(installOption);
    options.databaseUrl = parser.value(databaseOption);
    options.demo = parser.isSet(demoOption) || parser.isSet(demoSizeOption);
    const QString demoSize = parser.value(demoSizeOption);
    // Any other word is refused here, before standard input is read or a folder is made.
    if (demoSize == QLatin1String("large")) {
        options.demoSize = InstallOptions::DemoSize::Large;
    } else if (demoSize == QLatin1String("twenty-years")) {
        options.demoSize = InstallOptions::DemoSize::TwentyYears;
    } else if (demoSize != QLatin1String("small")) {
        err << "qinghe-setup: --demo-size is small, large or twenty-years\n";
        return 2;
    }
    // One line that keeps being rewritten on a terminal; a line per stage otherwise.
    const bool terminal = isatty(fileno(stdout)) != 0;
    QString lastStage;
    // Captures locals of main by reference, which holds because installStudio finishes before main
    // returns. Only the two big demo sizes call it.
    options.progress = [&](const QString& stage, int percent) {
        if (terminal) {
            // \r goes back to the start of the line and \x1b[K clears what a longer earlier text
            // left behind. The line break comes only at 100, so later output starts on its own
            // line.
            out << "\r生成演示数据：" << stage << " " << percent << "%\x1b[K";
            if (percent >= 100)
                out << "\n";
        } else if (stage != lastStage) {
            out << "生成演示数据：" << stage << " " << percent << "%\n";
        }
        lastStage = stage;
        // Without a line break the text could sit in the stream's buffer, and the progress would
        // not be seen.
        out.flush();
    };
    options.joinExisting = parser.isSet(joinOption);
    options.adminPassword = parser.value(adminOption);
    // One stream serves both reads, because QTextStream reads ahead and a second one could miss
    // the next line. With both options the first line is the database password and the second the
    // SMS one; with --sms-password-stdin alone the first line is the SMS password.
    QTextStream in(stdin);
    if (parser.isSet(passwordStdinOption))
        options.databasePassword = in.readLine();
    if (parser.isSet(smsPasswordOption))
        options.smsPassword = in.readLine();

    SecretStore secrets(SecretStore::defaultKeyFilePath());
    if (firstStart) {
        const ProgramFolder folder(QDir(options.folder).absolutePath());
        // Lets a launcher pass --first-start every time: once the ini file exists the program ends
        // quietly with 0, whatever other options were given.
        if (QFileInfo::exists(folder.installationIni()))
            return 0; // made at an earlier start
        WidgetUserDialogs dialogs;
        try {
            installStudio(options, secrets);
        } catch (const std::exception& e) {
            // InstallError carries its text as a QString, which is taken as it is. For other
            // exceptions only the bytes of what() are there, and they are read in the local
            // encoding.
            const InstallError* install = dynamic_cast<const InstallError*>(&e);
            const QString why =
                install ? install->message() : QString::fromLocal8Bit(e.what());
            err << "qinghe-setup: " << why << "\n";
            if (onScreen)
                dialogs.error(QStringLiteral("无法建立安装文件夹 %1：\n%2").arg(folder.path(), why));
            return 1;
        }
        // The initial password is not shown: this account's login window fills it in.
        const QString text =
            QStringLiteral("已为您建立本系统的安装文件夹：\n%1\n\n数据、设置、打印格式和备份都保存在"
                           "这里。\n首次登录：登录名称 sa，登录窗口会自动填入"
                           "初始密码，登录后请修改密码。")
                .arg(QDir::toNativeSeparators(folder.path()));
        out << text << "\n";
        // Flushed so that the text is out before the message box opens.
        out.flush();
        if (onScreen)
            dialogs.inform(text, QStringLiteral("提示"));
        return 0;
    }
    // An installed folder only takes the SMS password.
    if (options.smsPassword && !parser.isSet(databaseOption) && !options.demo &&
        QFileInfo::exists(ProgramFolder(options.folder).installationIni())) {
        try {
            // With --database or --demo, or in a folder without the ini file, the request goes on
            // to installStudio instead. Sent there, an existing SQLite installation would be
            // refused because its data file is already there.
            setSmsPassword(options.folder, *options.smsPassword, secrets);
            out << "短信密码已保存（加密）：" << ProgramFolder(options.folder).installationIni()
                << "\n";
            return 0;
        } catch (const InstallError& e) {
            err << "qinghe-setup: " << e.message() << "\n";
            return 1;
        }
    }
    try {
        const InstallResult result = installStudio(options, secrets);
        out << "安装完成：" << options.folder << "\n";
        out << "数据：" << result.dataLocation << "\n";
        // Empty after --join, where no administrator was created and the existing logins apply.
        if (!result.adminPassword.isEmpty())
            out << "初始登录：登录名称 sa，初始密码 " << result.adminPassword << "\n";
        if (options.demo)
            out << "演示员工：登录名称 zhang、li、wang，密码与 sa 的初始密码相同\n";
        return 0;
    } catch (const InstallError& e) {
        // Stands before the std::exception handler, which would catch InstallError too, as it
        // derives from std::runtime_error; here the QString message is printed instead of the
        // bytes of what().
        err << "qinghe-setup: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "qinghe-setup: " << e.what() << "\n";
        return 1;
    }
}
