#pragma once

#include "reminders/day_range.h"
#include "reminders/member_reminder_list.h"

class TDM_CS;
class UserDialogs;

/// The logic of "客户流失提醒": the members whose last purchase does not lie
/// within the last N days. A member who never bought is not listed (there is
/// nothing to win back); one whose last purchase is dated after today is. The
/// rows are written to the member table when the cursor leaves an edited one.
class ChurnReminder : public MemberReminderList
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("客户流失提醒");
    static constexpr int MaxDays = 1000;
    static inline const QString InitialDays = QStringLiteral("365");

    ChurnReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    static QList<GridColumn> columns();

    /// The day box's rule, on every change of its text.
    dayrange::Check checkDays(const QString& text);

    /// "查询[&H]" over the day box's text. Store errors go to the standard error box.
    /// The count box shows the members found, counted on their own.
    bool query(const QString& daysText);
};
