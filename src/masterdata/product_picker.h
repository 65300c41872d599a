#pragma once

#include "masterdata/product_list.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The logic of the product picker "商品选择" (`TXZSP`), which a document
/// window opens modally from the ellipsis of a line's product code:
///
///     picker.setCallerTag("trkd");   // before it is shown
///     picker.prepare();              // when it is shown
///     ...the user chooses a row: choose(row) delivers it and the picker closes
///
/// The choice goes to dm.pickerCallers() under the caller tag, as a
/// ProductChoice with "LINE" = "current" (see product_choice.h for the tags
/// and fields). Everyone may choose; only the administrator ("000") may
/// edit, add, delete, save and export the products listed.
class ProductPicker : public QObject
{
    Q_OBJECT
public:
    ProductPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    ProductList& list() { return m_list; }

    void setCallerTag(const QString& tag) { m_callerTag = tag; }
    const QString& callerTag() const { return m_callerTag; }

    bool isAdministrator() const;
    /// Showing the picker: the filter emptied, the tree read, the root
    /// selected; the rows editable for the administrator only.
    void prepare();
    /// Hands the product of the row to the caller; true when the picker
    /// closes (false when an edited row could not be written first).
    bool choose(int row);

    /// "保存[&S]" as in the product window (administrator).
    bool save();
    /// "导出[&O]" (administrator): saves, asks for a file ("商品资料.xlsx"),
    /// writes a row of column titles and then one row per product shown.
    /// "导出成功!" or "文件导出失败！".
    bool exportRows();
    bool confirmClose();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    ProductList m_list;
    QString m_callerTag;
};
