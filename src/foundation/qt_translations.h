#pragma once

#include <QString>
#include <memory>

class QTranslator;

/// Qt's own texts (the file choosers' "Look in:", "Save", "Cancel", the
/// question before replacing a file, the standard buttons) in Chinese.
namespace qt_translations {

/// The folder Qt's translation files are installed in.
QString folder();

/// The translator of Qt's base module for Chinese (China), loaded from
/// `folder()`; nullptr when the file is missing or unreadable, in which
/// case Qt's texts stay in English.
std::unique_ptr<QTranslator> chinese();

} // namespace qt_translations
