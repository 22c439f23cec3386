#include "LeftView/Colors.h"

#include <QCoreApplication>

QColor getColor(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), float(alpha));
}

QColor getListSelectionColor() { return getColor(226, 228, 235, 1.0); }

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
