/*
 * Makes Japanese the default QLocale and installs Qt's own Japanese translation once per process;
 * PreferJapaneseLocale only sets environment variables.
 */
#include "platform/ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

void PreferJapaneseLocale()
{
    // LC_ALL wins over every other locale variable a user may have set.
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANGUAGE", "ja");
}

bool UseJapanese()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    static QTranslator* translator = nullptr;
    // A failed load leaves this pointer null, so a later call tries again instead of reporting
    // success.
    if (translator) return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(japanese, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

}  // namespace ui
