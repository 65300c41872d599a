// Runs the registered test classes of one executable: all of them, or the one
// named by the first argument (the remaining arguments go to QtTest).
#include "support/test_registry.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);

    QString only;
    QStringList qtArgs{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (only.isEmpty() && !arg.startsWith(u'-') && i == 1)
            only = arg;
        else
            qtArgs << arg;
    }

    int failures = 0;
    bool found = false;
    for (const auto& test : testsupport::registeredTests()) {
        if (!only.isEmpty() && test.name != only)
            continue;
        found = true;
        std::unique_ptr<QObject> object(test.create());
        object->setObjectName(test.name);
        failures += QTest::qExec(object.get(), qtArgs);
    }
    if (!found) {
        std::fprintf(stderr, "no test named %s\n", qPrintable(only));
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
