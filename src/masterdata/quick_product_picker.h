#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class RowFilterModel;
class RowTableModel;
class Store;
class TDM_CS;
class UserDialogs;

/// The logic of the match list "商品选择" (`Txspx`) that a document window's
/// quick-select box opens, without blocking, when what was typed matches
/// several products:
///
///     const QStringList codes = QuickProductPicker::matchingCodes(store, text, onlyInStock);
///     // one code: the window adds the line itself; none: "您输入的编码不存！"
///     picker.setCallerTag("txsd");
///     picker.showMatches(text, onlyInStock);   // the list's rows
///     ...double click, "+" or Enter: choose(row) delivers it and the list closes
///
/// The choice goes to dm.pickerCallers() under the caller tag, as a
/// ProductChoice with "LINE" = "new": the caller inserts a new line with
/// that product, posts it, empties its quick-select box and focuses it
/// (see product_choice.h for the tags and fields).
class QuickProductPicker : public QObject
{
    Q_OBJECT
public:
    QuickProductPicker(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);
    ~QuickProductPicker() override;

    RowTableModel& rows() { return *m_rows; }
    RowFilterModel& shown() { return *m_shown; }

    void setCallerTag(const QString& tag) { m_callerTag = tag; }
    const QString& callerTag() const { return m_callerTag; }

    /// The codes of the products that quick select finds for a typed text:
    /// pinyin initials that contain it, a code equal to it, or a barcode that
    /// contains it (letter case ignored); only products with stock on hand
    /// when asked (the purchase return). In code order. Throws StoreError.
    static QStringList matchingCodes(Store& store, const QString& typed, bool onlyInStock);

    /// Lists the products matchingCodes() finds; false (with the store's
    /// message) when they cannot be read.
    bool showMatches(const QString& typed, bool onlyInStock);
    /// Hands the product of the row to the caller; true when the list closes.
    bool choose(int row);

private:
    static QString matchCondition(bool onlyInStock);
    static QVariantList matchParameters(const QString& typed);

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    std::unique_ptr<RowTableModel> m_rows;
    std::unique_ptr<RowFilterModel> m_shown;
    QString m_callerTag;
};
