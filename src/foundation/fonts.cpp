/*
 * Registers substitutes with Qt so that requests for Windows font names resolve to CJK fonts
 * present on this machine. It needs a running QGuiApplication, since it queries QFontDatabase.
 */
#include "foundation/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void installChineseFontSubstitutes()
{
    const QStringList installed = QFontDatabase::families();
    const QStringList candidates{
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Noto Sans CJK SC"),    QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("AR PL UMing CN"),      QStringLiteral("Droid Sans Fallback")};
    // Keeps the candidates' order, which is also the order Qt tries substitutes in: with both Noto
    // fonts installed, the Sans one comes first.
    QStringList available;
    for (const QString& family : candidates)
        if (installed.contains(family, Qt::CaseInsensitive))
            available << family;
    if (available.isEmpty())
        return;
    const QStringList names{QStringLiteral("黑体"),           QStringLiteral("宋体"),
                            QStringLiteral("仿宋"),           QStringLiteral("微软雅黑"),
                            QStringLiteral("SimHei"),         QStringLiteral("SimSun"),
                            QStringLiteral("Microsoft YaHei")};
    for (const QString& name : names)
        QFont::insertSubstitutions(name, available);

    // The calligraphic faces look best in a brush-written font where there is one.
    QStringList brush;
    for (const QString& family :
         {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB")})
        if (installed.contains(family, Qt::CaseInsensitive))
            brush << family;
    // The general fonts follow the brush ones, so these names still resolve where neither Kai font
    // is installed.
    brush << available;
    for (const QString& name : {QStringLiteral("隶书"), QStringLiteral("楷体"),
                                QStringLiteral("LiSu"), QStringLiteral("KaiTi")})
        QFont::insertSubstitutions(name, brush);
}
