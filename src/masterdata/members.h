#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>
#include <QStringList>
#include <optional>

class Progress;
class Store;
class TDM_CS;
class UserDialogs;

/// The logic of the member window "会员资料": every member but the walk-in
/// customer in code order, edited in a cache until save, the "过滤：" filter
/// over the rows read, the member count box and its list per level, the
/// recent-members query, the code rules of new and changed rows, pinyin
/// initials for the rows shown, export, and the way to the points adjustment.
class Members : public QObject
{
    Q_OBJECT
public:
    /// The walk-in customer's code; never listed here, but counted.
    static inline const QString WalkInCode = QStringLiteral("999");
    static inline const QString Title = QStringLiteral("会员资料");

    Members(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }
    /// The grid's columns in their order, with the level names read when
    /// the window was made as the choices of "会员级别".
    static QList<GridColumn> columns(const QStringList& levelNames);
    /// The columns the filter text is looked for in.
    static QStringList filterFields();
    /// The choices of "适用价格", "原价" to "售价五".
    static QStringList priceTiers();
    /// The names of the member levels in code order, the choices of "会员级别";
    /// none when the store cannot be read.
    static QStringList levelNames(Store& store);

    /// Reads every member but the walk-in customer and fills the count box.
    /// Store errors go to the standard error box.
    void open();

    /// The count box: its text (every member, the walk-in customer
    /// included) and its list, one entry per level ("有12个金卡").
    QString memberCountText() const { return m_countText; }
    QStringList levelCounts() const { return m_levelCounts; }

    void setFilterText(const QString& text) { m_shown.setFilterText(text); }

    /// "查询": a whole number of days N lists the members who joined in the
    /// last N days, today included (the walk-in customer too); a text that
    /// is no number lists every member but the walk-in customer again; a
    /// number that is not whole is an error and the list stays. Pending
    /// changes are settled first (saved, dropped, or the query is cancelled).
    bool queryRecent(const QString& daysText);

    /// The navigator's insert: a new row at the end with the proposed code
    /// (after the code of the last row shown), price tier "原价" and
    /// multiplier 1. Returns the new row.
    int appendMember();
    /// The navigator's delete of the current row, without asking; kept
    /// until save.
    bool deleteCurrent();

    /// "保存[&S]": every pending change in one transaction (see listsaving::save);
    /// refills the count box after a success.
    bool save();
    /// The close question; true when the window may close.
    bool confirmClose();

    /// "简拼[&J]": after a Yes, the pinyin initials of the name into `JP`
    /// for every row shown, reporting to the progress window. Pending until saved.
    bool makeInitials(Progress& progress);

    /// "导出[&O]": the rows shown into a workbook.
    bool exportRows();

    /// "积分修改": the member of the current row when the employee holds the
    /// right to change points ("15") and the current row is stored (pending
    /// changes are settled first); nullopt after telling why not.
    std::optional<QString> pointsAdjustmentMember();
    /// After an adjustment: reads the list again and puts the cursor back on
    /// the member.
    void reloadAt(const QString& memberCode);

    bool hasPendingChanges() const { return m_rows.hasPendingChanges(); }

signals:
    void countsChanged();

private:
    static QString listSql(const QString& condition);
    void refreshCounts();
    /// The counts once open()'s list is read.
    void countListedLevels();
    bool checkEdit(int row, int column, const QVariant& value);
    void codeChanged(int row);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
    QString m_countText;
    QStringList m_levelCounts;
    bool m_countsDue = false; ///< counted when the list opened by open() is read
};
