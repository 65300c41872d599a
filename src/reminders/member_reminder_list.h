#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The list a member reminder shows: members in code order, an edited row
/// written to the member table when the cursor leaves it, and the count box.
class MemberReminderList : public QObject
{
    Q_OBJECT
public:
    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }

    /// The count box: the members found.
    QString countText() const { return m_count; }

    /// Closing the window: the list is emptied (a row left edited is written first).
    void closeList();

signals:
    void counted();

protected:
    MemberReminderList(TDM_CS& dataModule, UserDialogs& dialogs, const QList<GridColumn>& columns,
                       QObject* parent);

    /// Reads the members meeting `condition` (with its values) into the list,
    /// a row left edited written first. Store errors propagate.
    void load(const QString& condition, const QVariantList& values);
    /// Fills the count box.
    void setCount(const QString& count);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;

private:
    RowTableModel m_rows;
    RowFilterModel m_shown;
    QString m_count;
};
