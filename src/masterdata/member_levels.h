#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The logic of the level window "会员级别": every level in code order,
/// edited in a cache until save; a level whose code is set gets the
/// multiplier 1.
class MemberLevels : public QObject
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("会员级别");

    MemberLevels(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }
    static QList<GridColumn> columns();

    /// Reads every level; store errors go to the standard error box.
    void open();
    /// The navigator's insert: an empty row at the end.
    int appendLevel();
    bool deleteCurrent();
    bool save();
    bool confirmClose();
    bool exportRows();

    bool hasPendingChanges() const { return m_rows.hasPendingChanges(); }

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
};
