/*
 * Draws the emblem as vector shapes and renders it into an icon at several sizes, so small icons
 * are not scaled down from a large one.
 */
#include "foundation/ui/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void paintProgramEmblem(QPainter& p, const QRectF& square)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(square.topLeft());
    // The shapes below use a 44 by 44 square; a 16-pixel icon scales them by about 0.36.
    p.scale(square.width() / 44.0, square.height() / 44.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6b, 0x4f));
    p.drawEllipse(QRectF(0, 0, 44, 44));
    p.setBrush(QColor(0xa8, 0xd5, 0xb0));
    QPainterPath leaf;
    leaf.moveTo(22, 37);
    leaf.cubicTo(8, 27, 12, 11, 28, 7);
    leaf.cubicTo(32, 21, 30, 31, 22, 37);
    p.drawPath(leaf);
    p.restore();
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintProgramEmblem(p, QRectF(0, 0, size, size));
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
