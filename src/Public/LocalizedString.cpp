#include "Public/LocalizedString.h"

#include <QCoreApplication>

QString getLocalizedString(const QString& key)
{
    if (key.isNull())
        return QString::fromLatin1("");
    // The default table is the translation context "Localizable"; an untranslated key comes back
    // unchanged, which means the table does not hold it.
    const QByteArray utf8 = key.toUtf8();
    const QString translated = QCoreApplication::translate("Localizable", utf8.constData());
    return translated == key ? QString::fromLatin1("") : translated;
}
