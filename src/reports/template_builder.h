#pragma once

#include "reports/engine/report_template.h"

#include <QList>
#include <QString>
#include <QStringList>

/// Pieces the default templates are made of: texts, grids of "label：value"
/// cells, ruled tables that wrap onto more lines when the page is too
/// narrow for their columns, and the usual page footer.
namespace templatebuilder {

FontSpec font(const QString& family, double size, bool bold = false);
ReportItem text(const QRectF& rect, const QString& content, const FontSpec& font,
                HAlign align = HAlign::Left);

/// What a column holds; sets its natural width, alignment and format.
enum class Kind {
    Number,
    Id,
    Code,
    Name,
    Short,
    Text,
    Remark,
    Date,
    Money,
    Quantity,
    Points,
    Approved,
    PickedUp,
    Completed,
    Method
};

struct Column
{
    QString field; ///< column name in the dataset
    QString title;
    Kind kind = Kind::Text;
    bool sum = false;
};

/// The cell text that shows the column's value in the dataset.
QString cellText(const QString& dataset, const Column& column);

/// Fills the band with rows of cells, `perRow` to a row, from y on; returns
/// the y below the last row.
double addGrid(ReportBand& band, const QStringList& cells, int perRow, double x, double y,
               double width, double rowHeight, const FontSpec& font, bool ruled = false);

/// A ruled table of the dataset's columns: the titles in the column header,
/// one master data band per row and, when a column sums or `footerLabel`
/// is given, a ruled total row at the top of the master footer (the label
/// under the first column; "[COUNT]" in it stands for the number of rows).
/// Returns the master footer (added to the template) so that more can follow.
ReportBand& addTable(ReportTemplate& report, const QString& dataset, const QList<Column>& columns,
                     const FontSpec& font, double rowHeight, const QString& footerLabel);

/// "第[PAGE#]页 共[TOTALPAGES#]页" with the time of printing.
ReportBand pageFooter(double width, bool printedAt = true);

/// "label：[expression]" with the format: the label escaped.
QString labelled(const QString& label, const QString& expression, const QString& format = {});

} // namespace templatebuilder
