#pragma once

#include "foundation/schema.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

/// What a grid cell holds. It decides the cell's editor, its display text
/// and its number format in a spreadsheet.
enum class CellType { Text, Decimal, Integer, YesNo, Date, DateTime, Time, Other };

/// The cell type of a stored column.
CellType cellTypeOf(ColumnType type);

/// How a cell is edited; Default follows the cell type (a check box for
/// yes/no, a date box for dates, a line edit otherwise).
enum class CellEditor { Default, CheckBox, DropDown, Date };

/// What the footer row shows under a column.
struct GridFooter
{
    enum class Kind { None, Text, Sum, Count };
    Kind kind = Kind::None;
    QString text;   ///< the fixed text, or what comes before a count
    QString suffix; ///< what comes after a count
    /// Over every row read instead of over the rows the filter lets through.
    bool allRows = false;

    static GridFooter fixed(const QString& text);
    static GridFooter sum(bool allRows = false);
    static GridFooter count(const QString& prefix, const QString& suffix, bool allRows = false);
};

/// One column of a list: where its values come from, how it is titled,
/// shown and edited, and what its footer says. Windows declare their grids
/// as lists of these; the row model, the grid and the spreadsheet export
/// all read the same list.
struct GridColumn
{
    QString field; ///< the column name in the rows read (letter case ignored)
    QString title;
    QString group; ///< upper title shared by neighbouring columns ("生日（只能输入任意一个）")
    CellType type = CellType::Text;
    int length = 0; ///< most characters a text may have; 0 for no limit
    /// Most digits before the point a number may have (its stored column's);
    /// 0 for the value type's own range.
    int wholeDigits = 0;
    int width = 0;  ///< pixels; 0 fits the title
    bool hidden = false;
    /// The right an employee must hold to see the column ("10" for the
    /// average cost); empty for everyone. Without it the column is withheld.
    QString right;
    /// Withheld from the logged-in employee (RowTableModel::applyRights):
    /// hidden, and left out of everything the window prints or exports.
    bool withheld = false;
    bool readOnly = false;
    QString format; ///< display pattern of numbers ("#0.00", "0.00")
    CellEditor editor = CellEditor::Default;
    QStringList choices;     ///< the drop-down's items
    bool choicesOnly = true; ///< a drop-down list rather than a box that also takes other text
    /// Words for stored values (a flag "T" shown as "已审核"); empty for the plain text.
    std::function<QString(const QVariant&)> displayText;
    GridFooter footer;
    /// The cell's editor carries a "..." button (a picker for the value).
    bool ellipsis = false;
    /// The column's own text and cell colours; invalid for the grid's.
    QColor textColor;
    QColor fillColor;

    /// A column of a program table, with its label as title and its type
    /// and length; throws std::invalid_argument for an unknown table or column.
    static GridColumn of(const QString& table, const QString& field);
    /// A column that no table describes (a computed or joined value).
    static GridColumn computed(const QString& field, const QString& title, CellType type,
                               int length = 0);

    GridColumn& withTitle(const QString& text);
    GridColumn& withGroup(const QString& text);
    GridColumn& withFormat(const QString& pattern);
    GridColumn& withWidth(int pixels);
    GridColumn& withDropDown(const QStringList& items, bool onlyTheseItems = true);
    GridColumn& withCheckBox();
    GridColumn& withDisplay(std::function<QString(const QVariant&)> text);
    GridColumn& withFooter(const GridFooter& spec);
    GridColumn& asReadOnly(bool on = true);
    GridColumn& asHidden(bool on = true);
    GridColumn& withRight(const QString& token);
    GridColumn& withEllipsis(bool on = true);
    GridColumn& withColors(const QColor& text, const QColor& fill = QColor());

    /// The editor this column really uses.
    CellEditor effectiveEditor() const;
    bool isNumeric() const { return type == CellType::Decimal || type == CellType::Integer; }
};

/// Columns of one program table in the given order, titled by the schema.
QList<GridColumn> gridColumns(const QString& table, const QStringList& fields);

/// The text a cell shows for a value held in the column's type: numbers
/// in the column's format, dates as "yyyy-MM-dd", nothing for no value.
QString cellDisplayText(const GridColumn& column, const QVariant& value);

/// Display width of a text in a fixed-width world: Chinese, Japanese and
/// Korean characters and full-width forms count two, others one.
int textDisplayWidth(const QString& text);
