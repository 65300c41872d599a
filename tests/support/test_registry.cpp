/*
 * Keeps the tests in a function-local static, so registrations made during static initialization
 * find the list already constructed.
 */
#include "support/test_registry.h"

namespace testsupport {

std::vector<RegisteredTest>& registeredTests()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

bool registerTest(const QString& name, std::function<QObject*()> create)
{
    registeredTests().push_back({name, std::move(create)});
    return true;
}

} // namespace testsupport
