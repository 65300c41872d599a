/*
 * Holds the rows, the filter model over them and the count text for the reminders derived from it.
 * A derived query calls load() and then setCount(), whose signal tells the window to read
 * countText() again.
 */
#include "reminders/member_reminder_list.h"

#include "foundation/data_module.h"

namespace {

const QString Table = QStringLiteral("BM_KH");

} // namespace

MemberReminderList::MemberReminderList(TDM_CS& dataModule, UserDialogs& dialogs,
                                       const QList<GridColumn>& columns, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_rows(dataModule.store(), columns),
      m_shown(&m_rows)
{
    m_rows.setTable(Table, QStringLiteral("BM"), RowTableModel::EditMode::WriteOnLeave);
}

void MemberReminderList::load(const QString& condition, const QVariantList& values)
{
    QStringList fields;
    for (const GridColumn& col : m_rows.columns())
        fields << col.field;
    // Must come before the load, which replaces the rows and with them an edit not yet written.
    m_rows.postCurrentRow();
    // Both texts go in through one arg() call, so a "%1" inside the condition would stay as it is.
    m_rows.load(QStringLiteral("SELECT %1 FROM BM_KH WHERE %2 ORDER BY BM")
                    .arg(fields.join(QStringLiteral(", ")), condition),
                values);
}

void MemberReminderList::setCount(const QString& count)
{
    // Stored before the signal goes out, because the windows read countText() while handling it.
    m_count = count;
    emit counted();
}

void MemberReminderList::closeList()
{
    m_rows.postCurrentRow();
    m_rows.clear();
    setCount({});
}
