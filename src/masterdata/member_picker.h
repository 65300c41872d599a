#pragma once

#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"

#include <QObject>

class TDM_CS;
class UserDialogs;

/// The logic of the member picker "客户选择" (`Txzkh`): every member, the
/// walk-in customer included, in code order, read afresh at each showing;
/// the "过滤：" filter; the chosen member delivered to the caller whose tag
/// was set before the picker was shown (PickerCallers).
///
/// The row delivered holds "BM" (code), "MC" (name), "ZHYE" (stored value)
/// and "SYJF" (remaining points); the two figures are Decimal values. The
/// callers and what they take from it:
///
/// | tag       | caller                        | fields it fills |
/// |-----------|-------------------------------|---------------------------------------------------|
/// | "TXSD"    | photo order `Txsd`            | KHBM := BM, KHMC := MC | | "TXTD"    | sales
/// return `Txtd`           | KHBM := BM, KHMC := MC                            | | "TSKD"    |
/// receipt voucher `Tskd`        | KHBM, KHMC; balance box := ZHYE; lines refilled   | | "TCZD" |
/// member top-up `TCZD`          | KHBM, KHMC; balance := ZHYE; remaining := SYJF    | | "TDXD" |
/// points redemption             | KHBM, KHMC; redeemable points := SYJF             | | "TTJKH" |
/// quick add member `TTJKH`      | referrer code := BM, referrer name := MC          | | "TGSXX" |
/// company information `TBM_GSXX`| default customer code := BM, name := MC           |
///
/// A caller registers its receiver with `dm.pickerCallers().connect(tag,
/// window, receiver)` while it is open, then shows the picker:
/// `main.shared().get<Txzkh>()->choose(tag)` (or `choose(tag, typedText)` to
/// start with a search text, as the document windows do when a typed code
/// matches several members).
class MemberPicker : public QObject
{
    Q_OBJECT
public:
    MemberPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }
    static QList<GridColumn> columns();
    static QStringList filterFields();

    void setCallerTag(const QString& tag) { m_tag = tag; }
    QString callerTag() const { return m_tag; }

    /// Reads the members afresh and starts with the search text in the filter.
    void open(const QString& searchText = {});
    void setFilterText(const QString& text) { m_shown.setFilterText(text); }

    /// The fields handed to the caller for a row of rows().
    QVariantMap choice(int row) const;
    /// Delivers the row to the caller named by the tag; false when there is
    /// no such row or no open caller with that tag.
    bool choose(int row);
    /// The picker closed: the filter is emptied for the next showing.
    void closed();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
    QString m_tag;
};
