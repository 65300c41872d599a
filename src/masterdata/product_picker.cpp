/*
 * Lets the user pick one product from a list and hands it to the window that asked, with editing,
 * saving and export kept for one employee code. prepare() comes first, since it loads the rows
 * that choose() reads. Both choose() and exportRows() write edited rows to the store before they
 * go on, and stop when that fails.
 */
#include "masterdata/product_picker.h"

#include "foundation/busy_cursor.h"
#include "foundation/data_module.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "foundation/save_failure.h"
#include "foundation/spreadsheet_export.h"
#include "foundation/user_dialogs.h"
#include "masterdata/product_choice.h"

#include <QFileInfo>

ProductPicker::ProductPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_dm(dataModule), m_dialogs(dialogs),
      m_list(dataModule, dialogs, ProductList::Layout::Picker)
{
}

bool ProductPicker::isAdministrator() const
{
    return m_dm.login().employeeCode == QLatin1String("000");
}

void ProductPicker::prepare()
{
    // Must come before open(), which is when the list takes up the flag.
    m_list.setEditable(isAdministrator());
    m_list.open();
}

bool ProductPicker::choose(int row)
{
    // The row number counts in the full model, not in the filtered shown(), so a caller working
    // from the filtered view has to map its row first.
    RowTableModel& rows = m_list.rows();
    if (row < 0 || row >= rows.rowCount())
        return false;
    // The caller reads the product from the store: an edited row goes there first.
    if (rows.hasPendingChanges() && !rows.save()) {
        m_dialogs.error(rows.lastError());
        return false;
    }
    m_dm.pickerCallers().deliver(m_callerTag, ProductChoice::fromRow(rows, row, false));
    return true;
}

bool ProductPicker::save()
{
    if (!isAdministrator())
        return false;
    return m_list.save();
}

bool ProductPicker::exportRows()
{
    if (!isAdministrator()) {
        m_dialogs.warn(QStringLiteral("您没有导出权！"), QStringLiteral("提示"));
        return false;
    }
    RowTableModel& rows = m_list.rows();
    if (!rows.save()) {
        reportSaveFailure(rows, m_dialogs);
        return false;
    }
    QString file =
        m_dialogs.chooseSaveFile(QStringLiteral("另存为"), QStringLiteral("商品资料.xlsx"),
                                 QStringLiteral("Microsoft Excel 文件 (*.xlsx)"));
    if (file.isEmpty())
        return false;
    // For example "list" becomes "list.xlsx" and "list.xls" becomes "list.xls.xlsx", while
    // "LIST.XLSX" stays as it is.
    if (QFileInfo(file).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        file += QStringLiteral(".xlsx");

    BusyCursor busy;
    rows.fetchAll();
    TCovExcel writer;
    writer.setFileName(file);
    writer.setHeadingRow(false);
    writer.setRows(&m_list.shown());
    try {
        writer.run();
    } catch (const SpreadsheetError&) {
        // The busy cursor ends before the message opens, or it would still show while the user has
        // to answer.
        busy.release();
        m_dialogs.warn(QStringLiteral("文件导出失败！"), QStringLiteral("提示"));
        return false;
    }
    busy.release();
    m_dialogs.inform(QStringLiteral("导出成功!"), QStringLiteral("提示"));
    return true;
}

bool ProductPicker::confirmClose()
{
    return m_list.confirmClose();
}
