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

/// The title of the running program (the edition's, once the main window
/// knows it; `defaultTitle()` before), which the error box carries. Kept
/// apart from Qt's application display name on purpose: Qt appends that
/// name to every window's title.
QString runningTitle();
void setRunningTitle(const QString& title);

} // namespace program
