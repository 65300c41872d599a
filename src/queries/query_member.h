#pragma once

#include "foundation/grid_column.h"
#include "foundation/row_filter_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

/// One item of a condition box and the condition it adds to the query (empty
/// for "全部"). Every value of the condition is bound.
struct QueryChoice
{
    QString text;
    QString condition;
    QVariantList values;
};

/// A condition box of a query window ("审核状态：" …).
struct QueryBox
{
    QString name;  ///< the box's object name
    QString label; ///< the caption in front of it
    QList<QueryChoice> choices;
    int initial = 0;
    /// The report variable that holds the box's text while a print runs ("kdSH").
    QString variable;
    /// The box only counts with this date basis (its index); -1 with any.
    int onlyWithBasis = -1;
};

/// A column the dates of the condition bar are compared with.
struct DateBasis
{
    QString text;   ///< the item of the date-basis box ("按开单日期")
    QString column; ///< the SQL column ("Z.RQ")
};

/// An item of the filter's field choice: the columns the typed text is looked for in.
struct FilterChoice
{
    QString text;
    QStringList fields;
    RowFilterModel::Match match = RowFilterModel::Match::Contains;
};

/// One window of the document query family: where its rows come from, its
/// boxes, its filter, its grid, the document a double click opens and the
/// template it prints with. The windows differ only in these.
struct QueryMember
{
    QString command;   ///< the menu command that opens it
    QString className; ///< the window's object name ("Tbbrkd")
    QString title;
    QString templateCode;
    QString dataset; ///< the rows' dataset name in a template ("RKD_ZB")
    /// FROM clause; the columns come from `alias` unless `expressions` says otherwise.
    QString from;
    QString alias = QStringLiteral("Z");
    QHash<QString, QString> expressions; ///< field → SQL expression
    /// A condition every row meets (approved lines …), with its bound values.
    QString fixedCondition;
    QVariantList fixedValues;
    QList<DateBasis> dateBases; ///< the first is the default; more than one shows the box
    QList<QueryBox> boxes;
    QList<FilterChoice> filters; ///< more than one shows the field choice
    QList<GridColumn> columns;
    QString orderBy;
    QString documentCommand; ///< the document window a double click opens
    /// kdrq1 and kdrq2 are given to the template.
    bool datesAsVariables = false;

    int fieldIndex(const QString& field) const;
    /// The SQL of a field of the rows.
    QString expression(const QString& field) const;
};

namespace querymembers {

/// The eighteen members, in the order of the menu.
const QList<QueryMember>& all();
/// The member opened by the command, or nullptr.
const QueryMember* byCommand(const QString& command);

/// The photo order query's grid, filter and boxes, the base of the reminders
/// and the progress query.
const QueryMember& photoOrders();

/// Flag columns as words: "T" is `yes`, anything else `no`.
std::function<QString(const QVariant&)> flagWords(const QString& yes, const QString& no);

} // namespace querymembers
