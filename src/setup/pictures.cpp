/*
 * Paints two pictures in memory with QPainter and saves them as JPEG files, one 340 by 460 pixels
 * for the login and one 1600 by 1000 as a background. Both take the same path: a gradient fill,
 * plain shapes, the shared camera drawing, then the studio's name and a fixed caption. Nothing is
 * kept between calls, and the returned bool is the result of the save.
 */
#include "setup/pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QFont chineseFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A stylised camera: body, lens rings and flash.
void drawCamera(QPainter& p, const QRectF& body, const QColor& colour)
{
    // The pen and brush set here stay on the painter after the call, so callers choose their own
    // pen before they draw text.
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 10, 10);
    // The hump stands directly on the body, because its height is also its offset above the body's
    // top. On the login camera, 150 by 100, it is 54 wide and 18 high.
    const QRectF hump(body.center().x() - body.width() * 0.18, body.top() - body.height() * 0.18,
                      body.width() * 0.36, body.height() * 0.18);
    p.drawRoundedRect(hump, 4, 4);
    const qreal r = body.height() * 0.34;
    p.drawEllipse(body.center(), r, r);
    p.drawEllipse(body.center(), r * 0.6, r * 0.6);
    p.setBrush(colour);
    p.drawEllipse(QPointF(body.right() - body.width() * 0.12, body.top() + body.height() * 0.18), 4,
                  4);
}

} // namespace

bool writeLoginPicture(const QString& path, const QString& studioName)
{
    QImage image(340, 460, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0x2f, 0x6b, 0x4f));
    sky.setColorAt(1, QColor(0xa8, 0xd5, 0xb0));
    p.fillRect(image.rect(), sky);

    // Rice-green hills.
    QPainterPath hills;
    hills.moveTo(0, 360);
    hills.cubicTo(90, 300, 190, 400, 340, 320);
    hills.lineTo(340, 460);
    hills.lineTo(0, 460);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x1f, 0x4d, 0x38, 200));

    drawCamera(p, QRectF(95, 110, 150, 100), QColor(255, 255, 255, 230));

    p.setPen(Qt::white);
    p.setFont(chineseFont(34, true));
    p.drawText(QRectF(0, 250, image.width(), 50), Qt::AlignCenter, studioName);
    p.setFont(chineseFont(18));
    p.drawText(QRectF(0, 300, image.width(), 30), Qt::AlignCenter, QStringLiteral("收费管理系统"));
    // Painting has to be finished before the image is saved.
    p.end();
    return image.save(path, "JPG", 92);
}

bool writeBackgroundPicture(const QString& path, const QString& studioName)
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(image.width() * 0.7, image.height() * 0.35, image.width() * 0.9);
    glow.setColorAt(0, QColor(0xf4, 0xf8, 0xf3));
    glow.setColorAt(1, QColor(0xc9, 0xdd, 0xcf));
    p.fillRect(image.rect(), glow);

    // Soft film-strip band across the lower third.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6b, 0x4f, 40));
    p.drawRect(QRectF(0, 640, image.width(), 150));
    p.setBrush(QColor(255, 255, 255, 90));
    // The holes repeat every 60 pixels from 20 to 1580, and both rows keep 12 pixels from the
    // band's edges at 640 and 790.
    for (int x = 20; x < image.width(); x += 60) {
        p.drawRoundedRect(QRectF(x, 652, 30, 18), 4, 4);
        p.drawRoundedRect(QRectF(x, 760, 30, 18), 4, 4);
    }

    drawCamera(p, QRectF(1080, 230, 300, 200), QColor(0x2f, 0x6b, 0x4f, 90));

    p.setPen(QColor(0x2f, 0x6b, 0x4f, 150));
    p.setFont(chineseFont(72, true));
    p.drawText(QRectF(120, 250, 900, 110), Qt::AlignLeft | Qt::AlignVCenter, studioName);
    p.setFont(chineseFont(30));
    p.drawText(QRectF(124, 360, 900, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("照相 · 会员 · 收费"));
    p.end();
    return image.save(path, "JPG", 90);
}
