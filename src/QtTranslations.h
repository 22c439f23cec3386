#pragma once

class QTranslator;

// Qt's own texts (the standard buttons of dialogs, the file panels, the menus of text fields) in
// the program's language, Simplified Chinese, as the rest of its windows are: the translations
// that come with Qt ("qtbase_zh_CN.qm" in Qt's translations folder).
class QtTranslations
{
public:
    // The program's language, as Qt names its translation files.
    static const char* const programLanguage; // "zh_CN"

    // Loads Qt's translations for the program's language and installs them in the application
    // object (which must exist). Answers the installed translator, owned by the application
    // (deleting it takes the texts out again), or nullptr when Qt's translations are not there;
    // Qt's texts then stay in English.
    static QTranslator* install();
};
