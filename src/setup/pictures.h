#pragma once

#include <QString>

/// The pictures an installation starts with: the login picture "log.jpg"
/// and the main window's background. Drawn here rather than shipped, so the
/// repository holds no binary files. Need a running QGuiApplication.
bool writeLoginPicture(const QString& path, const QString& studioName);
bool writeBackgroundPicture(const QString& path, const QString& studioName);
