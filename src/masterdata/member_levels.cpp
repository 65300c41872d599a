/*
 * Edits the level table BM_KHJB through a cached model, so changes wait there until save(). Saving
 * and the question at closing are left to the listsaving functions, with their messages. One rule
 * is added here: editing a level's code resets its ZK to 1.
 */
#include "masterdata/member_levels.h"

#include "foundation/data_module.h"
#include "foundation/user_dialogs.h"
#include "masterdata/list_saving.h"

MemberLevels::MemberLevels(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs), m_rows(dataModule.store(), columns()),
      m_shown(&m_rows)
{
    m_rows.setTable(QStringLiteral("BM_KHJB"), QStringLiteral("BM"),
                    RowTableModel::EditMode::Cached);
    const int code = m_rows.fieldIndex(QStringLiteral("BM"));
    // The reset overwrites a ZK entered earlier, so the code has to be typed first. It writes a
    // different column from the one tested, so it cannot trigger itself again.
    connect(&m_rows, &RowTableModel::cellEdited, this, [this, code](int row, int column) {
        if (column == code)
            m_rows.setValue(row, QStringLiteral("ZK"), 1);
    });
}

QList<GridColumn> MemberLevels::columns()
{
    const QString t = QStringLiteral("BM_KHJB");
    const QString range = QStringLiteral("积分区间");
    // QJF and ZJF carry the same group text, which ties the two bounds together under one heading.
    return {GridColumn::of(t, QStringLiteral("BM")).withWidth(70),
            GridColumn::of(t, QStringLiteral("MC")).withWidth(110),
            GridColumn::of(t, QStringLiteral("ZK")).withWidth(90),
            GridColumn::of(t, QStringLiteral("QJF")).withGroup(range).withWidth(90),
            GridColumn::of(t, QStringLiteral("ZJF")).withGroup(range).withWidth(90)};
}

void MemberLevels::open()
{
    try {
        m_rows.load(QStringLiteral("SELECT BM, MC, ZK, QJF, ZJF FROM BM_KHJB ORDER BY BM"));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
    }
}

int MemberLevels::appendLevel()
{
    return m_rows.appendRow();
}

bool MemberLevels::deleteCurrent()
{
    const int row = m_rows.currentRow();
    // A negative current row means none is selected; the test comes first so that removeRows() is
    // not called with it.
    return row >= 0 && m_rows.removeRows(row, 1);
}

bool MemberLevels::save()
{
    return listsaving::save(m_rows, m_dialogs);
}

bool MemberLevels::confirmClose()
{
    // With false, a No leaves the edits in the model unread and still lets the window close;
    // hasPendingChanges() can then remain true.
    return listsaving::settle(m_rows, m_dialogs, false);
}

bool MemberLevels::exportRows()
{
    return m_dm.ExportToSpreadsheet(m_shown, Title, QStringLiteral("黑体"), 18, m_dialogs);
}
