#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>
#include <QVariantMap>

class TDM_CS;
class UserDialogs;

/// The columns with the widths the master-data grids give them unless set:
/// codes narrow, names, addresses and remarks wide, numbers and dates by type.
QList<GridColumn> withListWidths(QList<GridColumn> columns);

/// The logic behind a plain list window of one master table (employees,
/// suppliers, points products, income and expense items): its rows in code
/// order, the "过滤：" filter, the navigator's insert and delete, "保存[&S]"
/// with its messages, the close question and "导出[&O]". Each list says how
/// its edits reach the store (held until saved, or written per row).
class MasterTableList : public QObject
{
    Q_OBJECT
public:
    struct Definition
    {
        QString table;
        QList<GridColumn> columns;
        RowTableModel::EditMode mode = RowTableModel::EditMode::Cached;
        RowTableModel::SaveScope scope = RowTableModel::SaveScope::OneTransaction;
        /// The rows, in code order; result columns named like the fields.
        QString select;
        QVariantList params;
        /// The columns the filter text is looked for in; none: no filter.
        QStringList filterFields;
        /// Values every inserted row starts with.
        QVariantMap newRow;
    };

    static QString savedText() { return QStringLiteral("保存成功！"); }
    static QString duplicateText()
    {
        return QStringLiteral("编码存在重复无法保存，请删除重复后重试");
    }
    static QString closeQuestion() { return QStringLiteral("当前还没有保存，是否现在保存？"); }

    MasterTableList(TDM_CS& dataModule, UserDialogs& dialogs, Definition definition,
                    QObject* parent = nullptr);

    TDM_CS& dataModule() { return m_dm; }
    UserDialogs& dialogs() { return m_dialogs; }
    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }

    /// Reads the rows (afresh). A store error goes to the standard error box
    /// and leaves the list empty; false then.
    virtual bool open();
    void setFilterText(const QString& text);

    /// Navigator insert: a new row at the end, made current. -1 when the row
    /// being left could not be written (the standard error box says why).
    int insertRow();
    /// Navigator delete of the current row, without asking. Lists that write
    /// per row delete the stored row at once.
    bool deleteCurrentRow();

    /// "保存[&S]": writes what is pending; "保存成功！", or why it failed (the
    /// duplicate-code message for a refused duplicate key) with the failing
    /// changes still pending.
    bool save();
    /// Whether the window may close: with pending changes, asks whether to
    /// save them first (Yes/No/Cancel). A save that fails on Yes keeps the
    /// window open with its message, so that no edit is lost unseen.
    bool confirmClose();
    /// "导出[&O]": the rows shown into a workbook headed by the window title.
    bool exportRows(const QString& heading);

signals:
    void saved();

protected:
    /// After a successful save, before its message.
    virtual void afterSave() {}

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    Definition m_def;
    RowTableModel m_rows;
    RowFilterModel m_shown;
};
