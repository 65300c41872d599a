#pragma once

#include "foundation/decimal.h"

#include <QDate>
#include <QObject>
#include <QString>

class ReportData;
class TDM_CS;
class UserDialogs;

/// The one-row documents of money not tied to an order or to goods: other
/// income ("其它收入单") and expense ("费用支出单"). A number, a date, an item,
/// an amount and a remark; numbering, load by number, save, delete, print
/// and the close question as the other documents, no lines, no approval.
class IncomeExpenseDocument : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Income, Expense };
    struct Parameters
    {
        QString windowClass;  ///< "TSRD"
        QString caption;      ///< "其它收入单"
        QString typeCode;     ///< "SRD"
        QString templateCode; ///< "srd"
        QString table;        ///< "SRD_ZB"
    };
    static Parameters parameters(Kind kind);

    IncomeExpenseDocument(TDM_CS& dataModule, UserDialogs& dialogs, Kind kind,
                          QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    const Parameters& parameters() const { return m_parameters; }

    QString number() const { return m_number; }
    /// The number box: every change loads (nothing happens for an empty text).
    void setNumber(const QString& number);
    bool isNewDocument() const { return m_newDocument; }
    bool isUnsaved() const { return m_unsaved; }

    QDate date() const { return m_date; }
    QString item() const { return m_item; }
    /// Empty when no amount is given.
    std::optional<Decimal> amount() const { return m_amount; }
    QString remark() const { return m_remark; }
    /// A negative amount is shown in red.
    bool amountIsNegative() const { return m_amount && m_amount->isNegative(); }

    void setDate(const QDate& day);
    /// Leaving the item box (or the picker's choice).
    void setItem(const QString& item);
    /// Leaving the amount box: false, with the reason shown, for a text
    /// that is no amount (the amount stays as it was).
    bool setAmount(const QString& text);
    void setRemark(const QString& remark);

    /// "新增[&A]": the next number, which loads.
    void newDocument();
    /// "保存[&S]": "请输入项目名称!" without an item; the row in one
    /// transaction, the number recorded once; "保存成功！" or "保存失败！".
    bool save();
    /// "删除[&D]": the row of the number box, without asking; "删除成功!".
    bool deleteDocument();
    /// The row for the template.
    ReportData reportData() const;
    /// "打印[&P]": the save, the template in the preview, "打印成功" once printed.
    bool print();
    /// The close question; true lets the window close.
    bool canClose();

Q_SIGNALS:
    void documentChanged();

private:
    void load();
    void clear();

    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    Kind m_kind;
    Parameters m_parameters;

    QString m_number;
    QDate m_date;
    QString m_item;
    std::optional<Decimal> m_amount;
    QString m_remark;
    bool m_newDocument = false;
    bool m_unsaved = false;
};
