#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class Store;

/// One entry of a maintenance list: a statement, or a remark ("//...") or
/// an empty line that is shown but never run. After a run `ticked` tells
/// whether it ran without error and `error` holds the store's text when not.
struct ListedStatement
{
    QString sql;
    QVariantList params;
    bool ticked = false;
    /// Not run, or failed, only because what it adds is there already.
    bool alreadyThere = false;
    QString error;

    static ListedStatement of(QString sql, QVariantList params = {})
    {
        ListedStatement s;
        s.sql = std::move(sql);
        s.params = std::move(params);
        return s;
    }
    bool isRemark() const { return sql.trimmed().startsWith(QLatin1String("//")); }
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

/// Runs the entries in order, each once and on its own: a failing one is
/// left unticked with its error and the run goes on with the next.
/// `alreadyThere`, when given, tells an entry whose change the store has
/// already: it is not run (or its failure is no failure) and marked so.
/// Returns how many failed.
int runStatements(Store& store, QList<ListedStatement>& statements,
                  const std::function<bool(const ListedStatement&)>& alreadyThere = {});
