#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class RowTableModel;

/// What the two product pickers hand to their caller through
/// PickerCallers::deliver(tag, row). The document windows that open them
/// connect a receiver for their tag while they are open:
///
/// | tag    | caller                     |
/// |--------|----------------------------|
/// | "txsd" | photo order `Txsd`         |
/// | "txtd" | sales return `Txtd`        |
/// | "trkd" | purchase receipt `Trkd`    |
/// | "tthd" | purchase return `Tthd`     |
/// | "tpdd" | stock-take `Tpdd`          |
///
/// (The member picker's tags are upper case, "TXSD" …: the two never meet.)
///
/// The row carries the product's columns by name as the picker lists them
/// ("BM", "MC", "MJ", "LSJ" …), "SPBM" the chosen code, and "LINE", which
/// says what the caller does with it:
/// - "current" (the product picker `TXZSP`, opened from the ellipsis of a
///   line's product code): put the code into the current line's `SPBM` and
///   post it, which fills the line from the product;
/// - "new" (the match list `Txspx`, opened by the quick-select box): insert
///   a new line with that `SPBM`, post it, then empty the quick-select box
///   and give it the focus.
class ProductChoice
{
public:
    static QString codeField() { return QStringLiteral("SPBM"); }
    static QString lineField() { return QStringLiteral("LINE"); }
    static QString currentLine() { return QStringLiteral("current"); }
    static QString newLine() { return QStringLiteral("new"); }

    /// The caller tags of the document windows, in the order above.
    static QStringList callerTags();

    /// The row to deliver for a row of a product list.
    static QVariantMap fromRow(const RowTableModel& rows, int row, bool asNewLine);

    static QString code(const QVariantMap& choice) { return choice.value(codeField()).toString(); }
    static bool isNewLine(const QVariantMap& choice)
    {
        return choice.value(lineField()).toString() == newLine();
    }
};
