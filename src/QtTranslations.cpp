/*
 * Loads Qt's own message catalogue and installs it, handing back the translator only if both steps
 * succeed.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

const char* const QtTranslations::programLanguage = "zh_CN";

QTranslator* QtTranslations::install()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qtbase_zh_CN.qm" holds the Qt modules the program uses (Core, Gui, Widgets, Network).
    if (!translator->load(QLocale(QString::fromLatin1(programLanguage)), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        // Loading or installing failed; without the delete the translator would linger as a child
        // of the application.
        delete translator;
        return nullptr;
    }
    return translator;
}
