/*
 * Encodes text with zint and copies the rectangles of its vector output into a QPainterPath. A
 * unique_ptr owns the zint symbol, so each early return frees it. Failures give nullopt without a
 * reason.
 */
#include "reports/engine/barcode.h"

#include <memory>
#include <zint.h>

std::optional<BarcodeShape> encodeBarcode(BarcodeType type, const QString& data)
{
    if (data.isEmpty())
        return std::nullopt;
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    if (!symbol)
        return std::nullopt;
    switch (type) {
    case BarcodeType::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case BarcodeType::Ean13:
        symbol->symbology = BARCODE_EANX;
        break;
    case BarcodeType::QrCode:
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = 2; // error correction M
        break;
    }
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the report draws the text itself, in the item's font
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    if (type == BarcodeType::Ean13) {
        // EAN-13 takes its twelve digits (or thirteen with the check digit) and nothing else.
        if (data.size() < 12 || data.size() > 13)
            return std::nullopt;
        // isDigit() also accepts digits of other scripts, so the limit of 127 narrows it to 0 to
        // 9.
        for (const QChar c : data)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
    }
    const QByteArray bytes = data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<int>(bytes.size()), 0);
    // zint's warnings rank below ZINT_ERROR, so a symbol made with a warning is still used.
    if (status >= ZINT_ERROR || !symbol->vector)
        return std::nullopt;

    BarcodeShape shape;
    shape.square = type == BarcodeType::QrCode;
    shape.size = QSizeF(symbol->vector->width, symbol->vector->height);
    // Under the default odd-even rule, overlapping rectangles would cancel out and leave gaps.
    shape.bars.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        if (r->colour != 8) // 8 is white: background, not a bar
            shape.bars.addRect(QRectF(r->x, r->y, r->width, r->height));
    // Callers can therefore scale by the size without dividing by zero.
    if (shape.bars.isEmpty() || shape.size.isEmpty())
        return std::nullopt;
    return shape;
}
