/*
 * Sets up the shared master table logic for BM_YG, leaving out the administrator's row, and adds
 * the setting of passwords. MM is declared as a hidden column but not selected, so setPassword can
 * put a new hash into a row while the stored ones stay in the database.
 */
#include "masterdata/employee_list.h"

#include "foundation/password_hash.h"

namespace {

MasterTableList::Definition definition()
{
    MasterTableList::Definition d;
    d.table = QStringLiteral("BM_YG");
    d.columns = EmployeeList::gridColumns();
    d.mode = RowTableModel::EditMode::WriteOnLeave;
    d.scope = RowTableModel::SaveScope::OneTransaction;
    // MM is left out on purpose: the hashes never sit in the window's rows.
    d.select = QStringLiteral("SELECT BM, MC, DLMC, ZW, DH, DZ, SR, SRBZ, BZ FROM BM_YG "
                              "WHERE BM <> ? ORDER BY BM");
    // Fills the "?" in the WHERE above.
    d.params = {EmployeeList::administratorCode()};
    return d;
}

} // namespace

QList<GridColumn> EmployeeList::gridColumns()
{
    const QString t = QStringLiteral("BM_YG");
    const QString birthday = QStringLiteral("生日（只能输入任意一个）");
    return withListWidths(
        {GridColumn::of(t, "BM"), GridColumn::of(t, "MC"), GridColumn::of(t, "DLMC"),
         GridColumn::of(t, "MM").asHidden(), GridColumn::of(t, "ZW"), GridColumn::of(t, "DH"),
         GridColumn::of(t, "DZ"),
         GridColumn::of(t, "SR").withGroup(birthday).withTitle(QStringLiteral("公历生日")),
         GridColumn::of(t, "SRBZ").withGroup(birthday).withTitle(QStringLiteral("农历生日")),
         GridColumn::of(t, "BZ")});
}

EmployeeList::EmployeeList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : MasterTableList(dataModule, dialogs, definition(), parent)
{
}

bool EmployeeList::setPassword(int row, const QString& password)
{
    if (row < 0 || row >= rows().rowCount())
        return false;
    // An empty password is kept as an empty value, not as the hash of an empty text. Otherwise
    // only the hash enters the row, never the password itself.
    return rows().setValue(row, QStringLiteral("MM"),
                           password.isEmpty() ? QString() : PasswordHash::hash(password));
}
