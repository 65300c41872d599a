/*
 * Turns two settings into an edition, and the edition into the title and caption shown to the
 * user. The running title is separate state: one string that setRunningTitle() fills and
 * runningTitle() reads.
 */
#include "foundation/program_title.h"

#include "foundation/settings.h"

namespace program {

QString defaultTitle()
{
    return QStringLiteral("青禾影楼收费管理系统(专业版)");
}

QString versionText()
{
    return QStringLiteral("v24.1118");
}

Edition edition(const Settings& settings)
{
    Edition chosen = Edition::Studio;
    if (settings.value(keys::DlEditionName) == QStringLiteral("彩"))
        chosen = Edition::ColourPrinting;
    if (settings.value(keys::DlBrand) == QLatin1String("TQ")) // applied last, so it wins
        chosen = Edition::SecondBrand;
    return chosen;
}

QString title(Edition edition)
{
    switch (edition) {
    case Edition::ColourPrinting:
        return QStringLiteral("青禾彩扩管理系统（专业版）");
    case Edition::SecondBrand:
        return QStringLiteral("映川影楼收费管理系统（专业版）");
    case Edition::Studio:
        // Studio leaves the switch and shares the default title below.
        break;
    }
    return defaultTitle();
}

QString mainCaption(Edition edition)
{
    return title(edition) + QStringLiteral("  ") + versionText();
}

namespace {
// Made on the first call, so it exists however early the title is asked for.
QString& running()
{
    static QString title;
    return title;
}
} // namespace

QString runningTitle()
{
    // Setting an empty title brings the default back.
    return running().isEmpty() ? defaultTitle() : running();
}

void setRunningTitle(const QString& title)
{
    running() = title;
}

} // namespace program
