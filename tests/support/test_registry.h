#pragma once
// Self-registration of test classes, so that one executable per subsystem
// folder can hold many QtTest classes and CTest can run each on its own.

#include "support/test_engine.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace testsupport {

struct RegisteredTest
{
    QString name;
    std::function<QObject*()> create;
};

std::vector<RegisteredTest>& registeredTests();
bool registerTest(const QString& name, std::function<QObject*()> create);

} // namespace testsupport

/// A test class with a default constructor.
#define QINGHE_TEST(Class)                                                                         \
    static const bool qinghe_registered_##Class =                                                  \
        ::testsupport::registerTest(QStringLiteral(#Class), [] { return new Class; });

/// A test class constructed with a store engine; it runs once per engine.
#define QINGHE_STORE_TEST(Class)                                                                   \
    static const bool qinghe_registered_##Class##_sqlite =                                         \
        ::testsupport::registerTest(QStringLiteral(#Class ".sqlite"),                              \
                                    [] { return new Class(::testsupport::Engine::Sqlite); });      \
    static const bool qinghe_registered_##Class##_pg =                                             \
        ::testsupport::registerTest(QStringLiteral(#Class ".postgresql"),                          \
                                    [] { return new Class(::testsupport::Engine::Postgresql); });
