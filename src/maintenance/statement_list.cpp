/*
 * Runs a list of maintenance statements one after another and writes the outcome into each entry,
 * so that one failure does not stop the rest.
 */
#include "maintenance/statement_list.h"

#include "foundation/store.h"

int runStatements(Store& store, QList<ListedStatement>& statements,
                  const std::function<bool(const ListedStatement&)>& alreadyThere)
{
    const auto there = [&](const ListedStatement& s) {
        try {
            return alreadyThere && alreadyThere(s);
        } catch (const StoreError&) {
            return false; // not known: the statement's own outcome counts
        }
    };
    int failed = 0;
    for (ListedStatement& s : statements) {
        // Clears the outcome of an earlier run, for remarks and empty lines too.
        s.ticked = false;
        s.alreadyThere = false;
        s.error.clear();
        if (s.isEmpty() || s.isRemark())
            continue;
        if (there(s)) {
            s.alreadyThere = true;
            continue;
        }
        try {
            store.exec(s.sql, s.params);
            s.ticked = true;
        } catch (const StoreError& e) {
            // Asked again because the first check may itself have failed, or the change may have
            // arrived since.
            if (there(s)) {
                s.alreadyThere = true;
                continue;
            }
            s.error = e.isLockTimeout() ? QStringLiteral("数据正被其他工作站使用，请稍后再试")
                                        : e.message();
            ++failed;
        }
    }
    return failed;
}
