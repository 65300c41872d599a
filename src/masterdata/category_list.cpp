#include "masterdata/category_list.h"

#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/user_dialogs.h"
#include "masterdata/list_saving.h"

CategoryList::CategoryList(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs)
{
    const QString t = QStringLiteral("BM_SPLB");
    m_rows = std::make_unique<RowTableModel>(
        m_dm.store(), QList<GridColumn>{GridColumn::of(t, QStringLiteral("BM")).withWidth(100),
                                        GridColumn::of(t, QStringLiteral("MC")).withWidth(200),
                                        GridColumn::of(t, QStringLiteral("JFGZ")).withWidth(130)});
    m_rows->setTable(t, QStringLiteral("BM"), RowTableModel::EditMode::WriteOnLeave);
    m_shown = std::make_unique<RowFilterModel>(m_rows.get());
}

CategoryList::~CategoryList() = default;

void CategoryList::open()
{
    m_rows->load(QStringLiteral("SELECT BM, MC, JFGZ FROM BM_SPLB ORDER BY BM"));
}

int CategoryList::insertCategory()
{
    const int row = m_rows->appendRow();
    if (row < 0)
        m_dialogs.error(m_rows->lastError());
    return row;
}

bool CategoryList::deleteCurrent()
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

bool CategoryList::save()
{
    return listsaving::save(*m_rows, m_dialogs);
}

bool CategoryList::confirmClose()
{
    return listsaving::settle(*m_rows, m_dialogs, false);
}

bool CategoryList::applyPointsRules()
{
    // A rule just typed counts: the edited rows are written first.
    if (m_rows->hasPendingChanges() && !m_rows->save()) {
        m_dialogs.error(m_rows->lastError());
        return false;
    }
    try {
        m_dm.store().execute(QStringLiteral(
            "UPDATE BM_SP SET JFGZ = (SELECT C.JFGZ FROM BM_SPLB C WHERE C.BM = BM_SP.LB) "
            "WHERE EXISTS (SELECT 1 FROM BM_SPLB C WHERE C.BM = BM_SP.LB)"));
    } catch (const StoreError& e) {
        m_dialogs.error(e.message());
        return false;
    }
    m_dialogs.inform(QStringLiteral("修改成功！"), QStringLiteral("提示"));
    return true;
}
