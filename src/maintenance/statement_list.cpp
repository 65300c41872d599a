#include "maintenance/statement_list.h"

#include "foundation/store.h"

int runStatements(Store& store, QList<ListedStatement>& statements)
{
    int failed = 0;
    for (ListedStatement& s : statements) {
        s.ticked = false;
        s.error.clear();
        if (s.isEmpty() || s.isRemark())
            continue;
        try {
            store.exec(s.sql, s.params);
            s.ticked = true;
        } catch (const StoreError& e) {
            s.error = e.message();
            ++failed;
        }
    }
    return failed;
}
