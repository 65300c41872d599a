#pragma once

#include <QString>

/// Whether an entry field holds a plain number: ASCII digits with at most one
/// ".", and at most one "0" digit before the point when there is one.
bool IsNumberText(const QString& text);

/// Whether the text is non-empty and holds only ASCII digits and points.
bool IsDigitsText(const QString& text);

/// Columns the text takes on a receipt printer: one for ASCII, two for any
/// other character (a surrogate pair is one character).
int printerColumns(const QString& text);

/// Fits the text into exactly `width` printer columns. "L" pads with spaces
/// on the right and keeps the start; any other alignment pads on the left and
/// keeps the end. A wide character split by the cut becomes a space. A width
/// of 0 or less returns the text unchanged.
QString PadText(const QString& text, int width, const QString& align);
