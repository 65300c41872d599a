#pragma once

#include "reports/engine/report_template.h"

#include <QFont>
#include <QFontMetricsF>

/// The font a report item asks for. Chinese names ("黑体", "宋体") resolve
/// to the installed CJK font; hinting is off, so that text takes the same
/// room at every resolution (screen preview, PDF, printer).
QFont reportFont(const FontSpec& spec);

/// Metrics at the resolution reports are laid out at; lengths from them
/// divided by reportMetricsDotsPerMm() are millimetres.
QFontMetricsF reportMetrics(const QFont& font);
double reportMetricsDotsPerMm();
