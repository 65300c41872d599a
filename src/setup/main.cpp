// qinghe-setup: lays out an installation folder and prepares its data.
#include "foundation/fonts.h"
#include "foundation/program_folder.h"
#include "foundation/secrets.h"
#include "reports/engine/sample_data.h"
#include "reports/engine/template_file.h"
#include "setup/installer.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The name the command line parser signs its messages with.
    QGuiApplication::setApplicationName(QStringLiteral("qinghe-setup"));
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
    const QCommandLineOption demoSizeOption(
        QStringLiteral("demo-size"),
        QStringLiteral("The sample studio: small (default) or large, ten years of a busy studio "
                       "(50,000 members, 5,000 products, 200,000 photo orders with 1,000,000 "
                       "lines and the purchases, vouchers, top-ups and returns to match). "
                       "Implies --demo."),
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
    parser.addOptions({installOption, databaseOption, passwordStdinOption, smsPasswordOption,
                       joinOption, demoOption, demoSizeOption, adminOption, renderOption, outOption, rowsOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(renderOption)) {
        if (!parser.isSet(outOption)) {
            err << "qinghe-setup: --render needs --out FILE.pdf\n";
            return 2;
        }
        bool ok = false;
        const int rows = parser.value(rowsOption).toInt(&ok);
        if (!ok || rows < 0) {
            err << "qinghe-setup: --rows needs a number\n";
            return 2;
        }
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
    if (demoSize == QLatin1String("large")) {
        options.demoSize = InstallOptions::DemoSize::Large;
    } else if (demoSize != QLatin1String("small")) {
        err << "qinghe-setup: --demo-size is small or large\n";
        return 2;
    }
    // One line that keeps being rewritten on a terminal; a line per stage otherwise.
    const bool terminal = isatty(fileno(stdout)) != 0;
    QString lastStage;
    options.progress = [&](const QString& stage, int percent) {
        if (terminal) {
            out << "\r生成演示数据：" << stage << " " << percent << "%\x1b[K";
            if (percent >= 100)
                out << "\n";
        } else if (stage != lastStage) {
            out << "生成演示数据：" << stage << " " << percent << "%\n";
        }
        lastStage = stage;
        out.flush();
    };
    options.joinExisting = parser.isSet(joinOption);
    options.adminPassword = parser.value(adminOption);
    QTextStream in(stdin);
    if (parser.isSet(passwordStdinOption))
        options.databasePassword = in.readLine();
    if (parser.isSet(smsPasswordOption))
        options.smsPassword = in.readLine();

    SecretStore secrets(SecretStore::defaultKeyFilePath());
    // An installed folder only takes the SMS password.
    if (options.smsPassword && !parser.isSet(databaseOption) && !options.demo &&
        QFileInfo::exists(ProgramFolder(options.folder).installationIni())) {
        try {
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
        if (!result.adminPassword.isEmpty())
            out << "初始登录：登录名称 sa，初始密码 " << result.adminPassword << "\n";
        if (options.demo)
            out << "演示员工：登录名称 zhang、li、wang，密码与 sa 的初始密码相同\n";
        return 0;
    } catch (const InstallError& e) {
        err << "qinghe-setup: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "qinghe-setup: " << e.what() << "\n";
        return 1;
    }
}
