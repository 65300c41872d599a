#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>
#include <QVariantMap>

class TDM_CS;
class UserDialogs;

/// The logic of a picker of master rows (supplier, points product, item):
/// the caller sets its caller tag, the picker reads its rows afresh each
/// time it is shown, and the chosen row goes to the caller registered for
/// that tag in the data module's PickerCallers, as a map from each column's
/// field name ("BM", "MC" …) to its value.
class MasterPicker : public QObject
{
    Q_OBJECT
public:
    MasterPicker(TDM_CS& dataModule, UserDialogs& dialogs, const QList<GridColumn>& columns,
                 const QStringList& filterFields, QObject* parent = nullptr);

    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }

    void setCallerTag(const QString& tag) { m_tag = tag; }
    /// The picker's own name when its tags are also another picker's
    /// ("TXSD" of the supplier picker is not the member picker's "TXSD").
    void setPickerName(const QString& name) { m_name = name; }
    const QString& pickerName() const { return m_name; }
    const QString& callerTag() const { return m_tag; }

    /// Showing: empties the filter and reads the rows afresh, the first one
    /// current. Rows that cannot be read give the standard error box and an
    /// empty list.
    bool open();
    void setFilterText(const QString& text);

    /// The row as it is delivered.
    QVariantMap rowValues(int row) const;
    /// Hands the row to the caller with the tag; false when there is no row
    /// or no such caller is open.
    bool choose(int row);

protected:
    /// The statement and parameters of the rows, in code order.
    virtual QString selectStatement(QVariantList& params) const = 0;

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
    QString m_tag;
    QString m_name;
};
