#pragma once

#include <QString>

class Settings;

/// The edition of the program, chosen once at start-up from Default.ini [DL].
enum class Edition { Studio, ColourPrinting, SecondBrand };

namespace program {

/// The default title; the single-instance lock is named after it whatever
/// the edition.
QString defaultTitle();
QString versionText();

Edition edition(const Settings& settings);
QString title(Edition edition);

/// The main window's caption: the title, two spaces and the version.
QString mainCaption(Edition edition);

} // namespace program
