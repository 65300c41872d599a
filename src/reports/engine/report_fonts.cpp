/*
 * Builds the fonts of report items and measures them against one shared off-screen image of 720
 * dpi, so lengths do not depend on the output device.
 */
#include "reports/engine/report_fonts.h"

#include "foundation/fonts.h"

#include <QImage>
#include <mutex>

namespace {

constexpr double MeasureDpi = 720.0;

const QImage& measuringDevice()
{
    // Built on first use, then shared; 720 / 0.0254 rounds to 28346 dots per metre.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(MeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

} // namespace

QFont reportFont(const FontSpec& spec)
{
    static std::once_flag substitutes;
    // The substitutes must be in place before the first font is built.
    std::call_once(substitutes, [] { installChineseFontSubstitutes(); });
    QFont font(spec.family);
    font.setPointSizeF(spec.size);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

QFontMetricsF reportMetrics(const QFont& font)
{
    return QFontMetricsF(font, &measuringDevice());
}

double reportMetricsDotsPerMm()
{
    return MeasureDpi / 25.4;
}
