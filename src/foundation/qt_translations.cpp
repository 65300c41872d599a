/*
 * Finds Qt's installed translation files and loads the Chinese base texts into a translator that
 * the caller owns.
 */
#include "foundation/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qt_translations {

QString folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

std::unique_ptr<QTranslator> chinese()
{
    auto translator = std::make_unique<QTranslator>();
    // Tries file names built from the locale, such as qtbase_zh_CN.qm.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder()))
        return nullptr;
    return translator;
}

} // namespace qt_translations
