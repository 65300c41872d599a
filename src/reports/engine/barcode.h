#pragma once

#include "reports/engine/report_template.h"

#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <optional>

/// The bars of a symbol, drawn through libzint's vector output.
struct BarcodeShape
{
    QPainterPath bars;   ///< in the symbol's own units, from (0, 0)
    QSizeF size;         ///< the symbol's extent in those units
    bool square = false; ///< two-dimensional symbols keep their proportions
};

/// Encodes the data; nullopt when the symbology cannot encode it (the caller
/// prints the text instead).
std::optional<BarcodeShape> encodeBarcode(BarcodeType type, const QString& data);
