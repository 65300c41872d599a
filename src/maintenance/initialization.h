#pragma once

#include "maintenance/statement_list.h"

#include <QList>
#include <QString>

class TDM_CS;
class UserDialogs;

/// "帐套初始化": empties a studio's business data so that it can start
/// afresh. Either the documents alone (members and products stay, with
/// zero balances and stock) or the documents and the master lists (only
/// the walk-in customer "999" and the general supplier "001" come back).
/// Employees, levels, points products, packages, items, counters, points
/// adjustments, templates and the company are never touched.
class AccountSetInitialization
{
public:
    enum class Scope {
        Documents,  ///< "初 始 化 业 务 单 据"
        Everything, ///< "初始化所有数据（包括业务单据和基础资料）"
    };

    explicit AccountSetInitialization(TDM_CS& dataModule);

    /// The fixed statements of a scope, in the order they run.
    static QList<ListedStatement> statements(Scope scope);
    /// What the confirmation names as deleted.
    static QString confirmationText(Scope scope);

    /// Asks for a confirmation (No is the default), offers the dated copy
    /// of the backups first (Yes the default; a copy that fails stops the
    /// run), then runs the statements one by one and reports the outcome.
    /// Returns the statements with their ticks; empty when nothing ran.
    QList<ListedStatement> run(Scope scope, UserDialogs& dialogs);

    /// The dated copy "yyyyMMdd.bak" in the backup folder (the fallback
    /// folder when the company names none); its path. Throws StoreError.
    QString writeDatedCopy();

private:
    TDM_CS& m_dm;
};
