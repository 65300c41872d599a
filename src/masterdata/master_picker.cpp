/*
 * Loads rows with the SQL a subclass supplies and delivers a chosen one, as a map, to the receiver
 * registered in the data module. The picker name and caller tag must be set before choose(), since
 * open() leaves both as they are. Row numbers count in m_rows, not in the filtered view.
 */
#include "masterdata/master_picker.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"

MasterPicker::MasterPicker(TDM_CS& dataModule, UserDialogs& dialogs,
                           const QList<GridColumn>& columns, const QStringList& filterFields,
                           QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_rows(dataModule.store(), columns),
      m_shown(&m_rows)
{
    if (!filterFields.isEmpty())
        m_shown.setFilterFields(filterFields);
    // A load can also fail by signal instead of by exception; clearing first leaves no partial
    // list to choose from.
    connect(&m_rows, &RowTableModel::loadFailed, this, [this](const QString& message) {
        m_rows.clear();
        m_dialogs.error(message);
    });
}

bool MasterPicker::open()
{
    m_shown.setFilterText(QString());
    QVariantList params;
    const QString sql = selectStatement(params);
    try {
        m_rows.load(sql, params);
    } catch (const StoreError& e) {
        m_rows.clear();
        m_dialogs.error(e.message());
        return false;
    }
    if (m_rows.rowCount() > 0)
        m_rows.setCurrentRow(0);
    return true;
}

void MasterPicker::setFilterText(const QString& text)
{
    m_shown.setFilterText(text);
}

// A row of shown() must be mapped to its source row before it comes here. A number out of range
// gives an empty map.
QVariantMap MasterPicker::rowValues(int row) const
{
    QVariantMap values;
    if (row < 0 || row >= m_rows.rowCount())
        return values;
    for (int c = 0; c < m_rows.columnCount(); ++c)
        values.insert(m_rows.column(c).field, m_rows.value(row, c));
    return values;
}

bool MasterPicker::choose(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return false;
    return m_dm.pickerCallers().deliver(m_name, m_tag, rowValues(row));
}
