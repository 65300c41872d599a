#pragma once

#include "masterdata/master_table_list.h"

/// The logic of the employee window "员工资料": every employee but the
/// administrator "000", in code order. A row is written when it is left,
/// a deletion at once; "保存[&S]" writes the row still being edited in one
/// transaction. The password column is part of the rows but is never read
/// into them nor shown; a password set here is stored only as its hash.
class EmployeeList : public MasterTableList
{
    Q_OBJECT
public:
    /// The administrator's code: never listed here.
    static QString administratorCode() { return QStringLiteral("000"); }
    static QList<GridColumn> gridColumns();

    EmployeeList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    /// Gives the employee of the row a new password, kept as a salted hash
    /// (empty for no password); written with the row.
    bool setPassword(int row, const QString& password);
};
