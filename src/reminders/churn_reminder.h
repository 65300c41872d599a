#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "reminders/day_range.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The logic of "客户流失提醒": the members whose last purchase does not lie
/// within the last N days. A member who never bought is not listed (there is
/// nothing to win back); one whose last purchase is dated after today is. The
/// rows are written to the member table when the cursor leaves an edited one.
class ChurnReminder : public QObject
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("客户流失提醒");
    static constexpr int MaxDays = 1000;
    static inline const QString InitialDays = QStringLiteral("365");

    ChurnReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    static QList<GridColumn> columns();
    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }

    /// The day box's rule, on every change of its text.
    dayrange::Check checkDays(const QString& text);

    /// "查询[&H]" over the day box's text. Store errors go to the standard error box.
    bool query(const QString& daysText);
    /// The count box: the members found, counted on their own.
    QString countText() const { return m_count; }

    /// Closing the window: the list is emptied (a pending row is written first).
    void closeList();

signals:
    void counted();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
    QString m_count;
};
