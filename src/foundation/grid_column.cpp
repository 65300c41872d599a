/*
 * Builds the column descriptions that grids are declared with, and turns cell values into text. A
 * column starts from GridColumn::of(), which fills it from the schema, or from computed(), which
 * takes the caller's values as they are; chained calls then adjust it. The editor and display text
 * are worked out from the finished description: an explicit setting wins, otherwise the cell type
 * decides. textDisplayWidth() stands apart and measures plain text.
 */
#include "foundation/grid_column.h"

#include "foundation/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <stdexcept>

CellType cellTypeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
        return CellType::Text;
    case ColumnType::Decimal:
    case ColumnType::Numeric:
        return CellType::Decimal;
    case ColumnType::Long:
        return CellType::Integer;
    case ColumnType::YesNo:
        return CellType::YesNo;
    case ColumnType::Date:
        return CellType::Date;
    }
    return CellType::Other;
}

GridFooter GridFooter::fixed(const QString& text)
{
    GridFooter f;
    f.kind = Kind::Text;
    f.text = text;
    return f;
}

GridFooter GridFooter::sum(bool allRows)
{
    GridFooter f;
    f.kind = Kind::Sum;
    f.allRows = allRows;
    return f;
}

GridFooter GridFooter::count(const QString& prefix, const QString& suffix, bool allRows)
{
    GridFooter f;
    f.kind = Kind::Count;
    f.text = prefix;
    f.suffix = suffix;
    f.allRows = allRows;
    return f;
}

GridColumn GridColumn::of(const QString& table, const QString& field)
{
    const TableDef* def = schema::table(table);
    if (!def)
        throw std::invalid_argument("unknown table " + table.toStdString());
    GridColumn c;
    // The line key is answered before the column lookup, and only for tables that keep their
    // order. On other tables the name goes through the ordinary lookup and throws if no such
    // column is defined.
    if (field.compare(schema::lineKey, Qt::CaseInsensitive) == 0 && def->keepsOrder) {
        c.field = schema::lineKey;
        c.title = schema::lineKey;
        c.type = CellType::Integer;
        c.hidden = true;
        c.readOnly = true;
        return c;
    }
    const ColumnDef* column = def->column(field);
    if (!column)
        throw std::invalid_argument("unknown column " + table.toStdString() + "." +
                                    field.toStdString());
    c.field = column->name;
    c.title = column->label.isEmpty() ? column->name : column->label;
    c.type = cellTypeOf(column->type);
    // Only text takes its length from the schema; for other types it is 0, no limit, and numbers
    // are bounded by wholeDigits instead.
    c.length = column->type == ColumnType::Text ? column->length : 0;
    c.wholeDigits = schema::wholeDigits(column->type);
    return c;
}

GridColumn GridColumn::computed(const QString& field, const QString& title, CellType type,
                                int length)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.type = type;
    c.length = length;
    return c;
}

// Like the other chained calls, this changes the column in place and returns a reference to it.
// After of() or computed() that column is a temporary, so copy the result within the same
// statement instead of binding a reference to it.
GridColumn& GridColumn::withTitle(const QString& text)
{
    title = text;
    return *this;
}

GridColumn& GridColumn::withGroup(const QString& text)
{
    group = text;
    return *this;
}

GridColumn& GridColumn::withFormat(const QString& pattern)
{
    format = pattern;
    return *this;
}

GridColumn& GridColumn::withWidth(int pixels)
{
    width = pixels;
    return *this;
}

GridColumn& GridColumn::withDropDown(const QStringList& items, bool onlyTheseItems)
{
    editor = CellEditor::DropDown;
    choices = items;
    choicesOnly = onlyTheseItems;
    return *this;
}

GridColumn& GridColumn::withCheckBox()
{
    editor = CellEditor::CheckBox;
    return *this;
}

GridColumn& GridColumn::withDisplay(std::function<QString(const QVariant&)> text)
{
    displayText = std::move(text);
    return *this;
}

GridColumn& GridColumn::withFooter(const GridFooter& spec)
{
    footer = spec;
    return *this;
}

GridColumn& GridColumn::asReadOnly(bool on)
{
    readOnly = on;
    return *this;
}

GridColumn& GridColumn::asHidden(bool on)
{
    hidden = on;
    return *this;
}

GridColumn& GridColumn::withRight(const QString& token)
{
    right = token;
    return *this;
}

GridColumn& GridColumn::withEllipsis(bool on)
{
    ellipsis = on;
    return *this;
}

GridColumn& GridColumn::withColors(const QColor& text, const QColor& fill)
{
    textColor = text;
    fillColor = fill;
    return *this;
}

// A yes/no column given a drop-down yields DropDown, while one left at Default yields CheckBox.
// DateTime and Time have no case here and stay at Default.
CellEditor GridColumn::effectiveEditor() const
{
    if (editor != CellEditor::Default)
        return editor;
    switch (type) {
    case CellType::YesNo:
        return CellEditor::CheckBox;
    case CellType::Date:
        return CellEditor::Date;
    default:
        return CellEditor::Default;
    }
}

QList<GridColumn> gridColumns(const QString& table, const QStringList& fields)
{
    QList<GridColumn> list;
    list.reserve(fields.size());
    for (const QString& field : fields)
        list << GridColumn::of(table, field);
    return list;
}

QString cellDisplayText(const GridColumn& column, const QVariant& value)
{
    // Runs before the null check, so a column with its own words can show something for a missing
    // value too. Such a function must cope with null, and it bypasses the format.
    if (column.displayText)
        return column.displayText(value);
    if (value.isNull())
        return {};
    switch (column.type) {
    case CellType::Decimal:
        // A value of another type in a Decimal column skips the pattern and is shown by the plain
        // toString() at the end.
        if (value.metaType() == QMetaType::fromType<Decimal>()) {
            const Decimal d = value.value<Decimal>();
            return column.format.isEmpty() ? d.toString() : d.format(column.format);
        }
        break;
    case CellType::Date:
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case CellType::DateTime:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        break;
    case CellType::Time:
        if (value.metaType().id() == QMetaType::QTime)
            return value.toTime().toString(QStringLiteral("hh:mm:ss"));
        break;
    case CellType::YesNo:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        break;
    }
    return value.toString();
}

// Adds up UTF-16 units: "单价A" gives 2 + 2 + 1 = 5. A character beyond U+FFFF, such as U+20000,
// counts two for its high surrogate and nothing for the low one.
int textDisplayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isLowSurrogate())
            continue; // counted with its high half
        // The full-width range stops at U+FF60, so half-width katakana such as U+FF71 count one.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        width += wide ? 2 : 1;
    }
    return width;
}
