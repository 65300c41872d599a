#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The logic of "婚期提醒": the members whose wedding day, year included,
/// falls from today through the next N − 1 days, in the member grid with the
/// member window's editing rules; edits wait in the window until they are
/// saved together when it closes.
class WeddingReminder : public QObject
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("婚期提醒");

    WeddingReminder(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    static QList<GridColumn> columns(const QStringList& levelNames);
    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }

    /// The day box at the start: the stored range (default "30").
    QString storedDays() const;
    /// Every change of the day box is stored as typed.
    void daysChanged(const QString& text);

    /// "汇总[&H]". A text that is no whole number, or a store error, leaves
    /// the rows as they were, without a message. Pending edits are settled
    /// first (saved, dropped, or the query does not run).
    bool query(const QString& daysText);

    /// A new row at the end: the code after the last one shown, "原价", 1.
    int appendMember();
    bool deleteCurrent();

    /// "导出[&O]": with the export right, the rows shown into a workbook.
    bool exportRows();

    bool hasPendingChanges() const { return m_rows.hasPendingChanges(); }
    /// The close question "当前还没有保存，是否现在保存？": Yes writes every
    /// pending change in one transaction, No drops them, Cancel keeps the
    /// window. A save that fails says so and keeps the window with its edits.
    bool confirmClose();

private:
    bool settle();

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
};
