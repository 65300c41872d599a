#pragma once

#include "reminders/birthday_ranges.h"
#include "reminders/day_range.h"
#include "reminders/member_reminder_list.h"

class Store;
class TDM_CS;
class UserDialogs;

/// The logic of "生日提醒": the members whose solar or lunar birthday, or
/// whose wedding anniversary, falls within the next N days (today the first),
/// over the new year too. Edited rows are written to the member table when
/// the cursor leaves them.
class BirthdayReminder : public MemberReminderList
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("生日提醒");
    static constexpr int MaxDays = 180;
    enum class Mode { Birthday, Wedding };

    BirthdayReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    static QList<GridColumn> columns();

    /// The range box at the start: the stored range (default "30").
    QString storedDays() const;
    /// The range box's rule on every change; the text it shows afterwards is
    /// stored in every case.
    dayrange::Check daysChanged(const QString& text);

    /// "查询[&H]" (and a click on either mode). Store errors go to the
    /// standard error box and the window stays.
    /// The count box shows the rows found.
    bool query(Mode mode, const QString& daysText);

    /// The greeting check of "自动短信" and of closing: true when the day's
    /// greeting has not gone out yet today, some member has a birthday on the
    /// greeting day (T_SRTS − 1 days ahead), automatic sending is on and no
    /// other workstation of the installation has claimed today's greeting
    /// (then today is recorded here too). The grid is left alone.
    bool greetingDue();

    /// The SQL condition (with its values) of members whose birthday, solar
    /// `SR` or lunar `SRBAK`, lies in the ranges of the next `days` days.
    static QString birthdayCondition(QDate today, int days, QVariantList& values);
    /// Members whose solar birthday has the month-day of `day`, or whose lunar
    /// birthday that of the lunar day of `day`: the greeting's choice.
    static QString greetingCondition(QDate day, QVariantList& values);
    /// The same for the wedding anniversary `HQ` (solar only).
    static QString weddingCondition(QDate today, int days, QVariantList& values);
};
