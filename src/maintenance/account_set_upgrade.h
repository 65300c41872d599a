#pragma once

#include "foundation/store.h"
#include "maintenance/statement_list.h"

#include <QList>
#include <QString>

class TDM_CS;
class UserDialogs;

/// "账套升级": brings a data file made by an older release up to the
/// current tables. The script is one statement per line in the store's own
/// dialect, built from the table definitions; "//" lines are remarks and
/// empty lines are skipped. Re-running it is safe: a column, table or index
/// that is there already is left unticked (not run), and the data statements
/// only add template rows that are missing. It ends with every index of the
/// definition.
class AccountSetUpgrade
{
public:
    explicit AccountSetUpgrade(TDM_CS& dataModule);

    /// The upgrade script for an engine, one entry per line.
    static QStringList scriptLines(StoreEngine engine);
    /// The script of the open store, lines joined by line breaks.
    QString script() const;
    /// The entries of a (possibly edited) script, line by line.
    static QList<ListedStatement> entries(const QString& script);

    /// Runs the script line by line, writes the default template files that
    /// the print format folder lacks, and reports "帐套升级成功！" when every
    /// statement ran or found its change there already; otherwise it says
    /// that the upgrade is not complete and which statements failed why.
    /// On a database that workstations share it first asks, saying how many
    /// others are connected (No by default: nothing runs).
    QList<ListedStatement> run(const QString& script, UserDialogs& dialogs);
    /// The question run() asks first on a shared database.
    QString startQuestion() const;

private:
    TDM_CS& m_dm;
};
