/*
 * Drives a list window from a Definition that names the table, columns, statement and edit mode.
 * open() fills m_rows, the filter model presents them, and edits go back through listsaving. Both
 * ways of saving, the save command and a Yes at closing, end in afterSave() and then saved().
 */
#include "masterdata/master_table_list.h"

#include "masterdata/list_saving.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

// A width already set is kept. Field names are tested before types, so an unset BM gets 80 even
// when it is a text column, which would otherwise get 110.
QList<GridColumn> withListWidths(QList<GridColumn> columns)
{
    for (GridColumn& c : columns) {
        if (c.width > 0)
            continue;
        const QString& f = c.field;
        if (f == QLatin1String("BM"))
            c.width = 80;
        else if (f == QLatin1String("MC"))
            c.width = 160;
        else if (f == QLatin1String("DZ") || f == QLatin1String("BZ"))
            c.width = 220;
        else if (c.type == CellType::Text)
            c.width = 110;
        else if (c.type == CellType::YesNo)
            c.width = 60;
        else
            c.width = 100;
    }
    return columns;
}

// The definition is moved into m_def, and m_rows is built from m_def.columns, so m_def must stay
// declared before m_rows. The body must read m_def as well, not the emptied parameter.
MasterTableList::MasterTableList(TDM_CS& dataModule, UserDialogs& dialogs, Definition definition,
                                 QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_def(std::move(definition)),
      m_rows(dataModule.store(), m_def.columns), m_shown(&m_rows)
{
    m_rows.setTable(m_def.table, QStringLiteral("BM"), m_def.mode);
    m_rows.setSaveScope(m_def.scope);
    if (!m_def.filterFields.isEmpty())
        m_shown.setFilterFields(m_def.filterFields);
    // Rows read from the event loop can still fail on the way.
    connect(&m_rows, &RowTableModel::loadFailed, this,
            [this](const QString& message) { m_dialogs.error(message); });
}

bool MasterTableList::open()
{
    try {
        m_rows.load(m_def.select, m_def.params);
    } catch (const StoreError& e) {
        m_rows.clear();
        m_dialogs.error(e.message());
        return false;
    }
    return true;
}

void MasterTableList::setFilterText(const QString& text)
{
    m_shown.setFilterText(text);
}

int MasterTableList::insertRow()
{
    // The append can fail because of the row being left; the negative result is passed on after
    // the error is shown, so callers must check it before using it as a row.
    const int row = m_rows.appendRow(m_def.newRow);
    if (row < 0)
        m_dialogs.error(m_rows.lastError());
    return row;
}

bool MasterTableList::deleteCurrentRow()
{
    const int row = m_rows.currentRow();
    if (row < 0)
        return false;
    if (!m_rows.removeRows(row, 1)) {
        m_dialogs.error(m_rows.lastError());
        return false;
    }
    return true;
}

bool MasterTableList::save()
{
    if (!listsaving::save(m_rows, m_dialogs))
        return false;
    // Reached only after a successful write. The hook runs before the signal, so receivers of
    // saved() find its work done.
    afterSave();
    emit saved();
    return true;
}

bool MasterTableList::confirmClose()
{
    if (!m_rows.hasPendingChanges())
        return true;
    const bool settled = listsaving::settle(m_rows, m_dialogs, false);
    // After a No the edits are still pending, because settle() is told not to reread. This test
    // therefore lets only a successful Yes run the hook and the signal.
    if (settled && !m_rows.hasPendingChanges()) {
        afterSave();
        emit saved();
    }
    return settled;
}

bool MasterTableList::exportRows(const QString& heading)
{
    return m_dm.ExportToSpreadsheet(m_shown, heading, QStringLiteral("黑体"), 18, m_dialogs);
}
