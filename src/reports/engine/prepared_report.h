#pragma once

#include "reports/engine/report_template.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

/// Space between a text's frame and its letters, mm.
inline constexpr double TextPaddingX = 0.8;
inline constexpr double TextPaddingY = 0.3;

/// One thing drawn on a page; positions in mm from the sheet's top-left corner.
struct PreparedElement
{
    enum class Kind { Text, Line, Rect, Image, Barcode };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    QFont font; ///< point size; hinting off so that every resolution lays out alike
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wordWrap = true;
    /// The text does not fit its box: the renderer cuts it at the box.
    bool clip = false;
    Frame frame;
    double lineWidth = 0.2;
    QImage image;
    bool keepAspect = true;
    /// Barcode bars in mm relative to rect's top-left corner.
    QPainterPath bars;
    /// Where the barcode's own text goes (rect-relative); empty when none.
    QRectF barcodeTextRect;
};

struct PreparedPage
{
    QSizeF size; ///< mm, as the sheet lies
    QList<PreparedElement> elements;
};

/// A report laid out on pages, ready for the preview, a PDF or the printer.
struct PreparedReport
{
    QString title;
    QList<PreparedPage> pages;

    bool isEmpty() const { return pages.isEmpty(); }
    /// Every text of every page in drawing order, for checks and searches.
    QStringList texts() const;
};
