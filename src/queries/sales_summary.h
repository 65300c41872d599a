#pragma once

#include "foundation/decimal.h"
#include "foundation/row_filter_model.h"
#include "foundation/row_table_model.h"
#include "reports/engine/report_data.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class TDM_CS;
class UserDialogs;

/// The performance summary "照相取件业绩汇总表": the photo orders of a date
/// range totalled per customer or per member of staff (quantity, amount,
/// arrears), and the bars of its chart. Reads only.
class SalesSummary : public QObject
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("照相取件业绩汇总表");
    static inline const QString TemplateCode = QStringLiteral("bb_xsd_HZ");

    /// "汇总方式：" and the order column of each choice.
    static const QStringList& groupings();
    static QString groupingColumn(const QString& grouping);
    /// "汇总哪些单据：".
    static const QStringList& documentChoices();

    SalesSummary(TDM_CS& dataModule, UserDialogs& dialogs, QObject* parent = nullptr);

    RowTableModel& rows() { return m_rows; }
    RowFilterModel& shown() { return m_shown; }

    /// The grouping choice; the group column's title follows it at once.
    void setGrouping(const QString& grouping);
    const QString& grouping() const { return m_grouping; }
    void setDocuments(const QString& choice) { m_documents = choice; }

    /// "汇总[&H]": one row per group value, orders without one forming a
    /// group of their own. A store error is shown and the rows stay.
    bool query(QDate from, QDate to);

    /// The chart: a bar per group, its label and its amount.
    QList<QPair<QString, Decimal>> bars() const;
    QString chartTitle() const;

    /// The day the date boxes start at.
    QDate today() const;

    bool exportRows();
    /// The rows as the dataset "XSD_HZ", the grouping as kdHZ, the dates.
    ReportData reportData() const;
    /// "打印[&P]": the template of bb_xsd_HZ, or the plain table without one.
    void print();

signals:
    void groupingChanged();

private:
    TDM_CS& m_dm;
    UserDialogs& m_dialogs;
    RowTableModel m_rows;
    RowFilterModel m_shown;
    QString m_grouping;
    QString m_documents;
    QDate m_from;
    QDate m_to;
};
