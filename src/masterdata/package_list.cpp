#include "masterdata/package_list.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"
#include "masterdata/list_saving.h"

PackageList::PackageList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs)
{
    const QString t = QStringLiteral("BM_TXLB");
    m_rows = std::make_unique<RowTableModel>(
        dataModule.store(),
        QList<GridColumn>{GridColumn::of(t, QStringLiteral("BM")).withWidth(120),
                          GridColumn::of(t, QStringLiteral("MC")).withWidth(260)});
    m_rows->setTable(t, QStringLiteral("BM"), RowTableModel::EditMode::WriteOnLeave);
    m_shown = std::make_unique<RowFilterModel>(m_rows.get());
}

PackageList::~PackageList() = default;

void PackageList::open()
{
    // The packages in the order they were entered, as the studio made them up.
    m_rows->load(QStringLiteral("SELECT BM, MC FROM BM_TXLB"));
}

int PackageList::insertPackage()
{
    const int row = m_rows->appendRow();
    if (row < 0)
        m_dialogs.error(m_rows->lastError());
    return row;
}

bool PackageList::deleteCurrent()
{
    const int row = m_rows->currentRow();
    if (row < 0)
        return false;
    if (!m_rows->removeRows(row, 1)) {
        m_dialogs.error(m_rows->lastError());
        return false;
    }
    return true;
}

bool PackageList::save()
{
    return listsaving::save(*m_rows, m_dialogs);
}

bool PackageList::confirmClose()
{
    return listsaving::settle(*m_rows, m_dialogs, false);
}
