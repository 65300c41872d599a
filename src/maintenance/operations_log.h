#pragma once

#include "foundation/audit_trail.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QDate>
#include <memory>

class TDM_CS;
class UserDialogs;

/// The logic of "操作日志": the log's rows of a date range, one employee and
/// one kind of event, the filter over what was fetched, export, print and
/// the check of the chain. Administrators only.
class OperationsLog
{
public:
    static QString caption() { return QStringLiteral("操作日志"); }
    /// The kind box's entry for every kind.
    static QString allKinds() { return QStringLiteral("全部"); }

    OperationsLog(TDM_CS& dataModule, UserDialogs& dialogs);

    /// Only the administrator (employee "000") reads the log; anyone else is
    /// told so.
    static bool mayOpen(TDM_CS& dataModule, UserDialogs& dialogs);

    RowTableModel& rows() { return *m_rows; }
    RowFilterModel& shown() { return *m_shown; }
    /// Employee names found in the log, for the employee box.
    QStringList employees();

    /// "查询[&H]": both dates inclusive; an empty employee or allKinds() for
    /// all. A store error is shown and the previous rows stay.
    bool query(const QDate& from, const QDate& to, const QString& employee, const QString& kind);
    void setFilterText(const QString& text) { m_shown->setFilterText(text); }

    bool exportRows();
    void print();
    /// "校验[&V]": walks the whole chain and says whether it is whole or
    /// which row was altered or removed first.
    audit_trail::ChainCheck check();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    std::unique_ptr<RowTableModel> m_rows;
    std::unique_ptr<RowFilterModel> m_shown;
};
